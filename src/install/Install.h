#pragma once

// The installation of the translation into a game folder.

#include "Observer.h"
#include "RunInputs.h"
#include "RunTexts.h"

namespace install {

// Installs the translation: the three patch steps and the copy, in that order, each announced by
// StepStarted. Before the first byte of a game file changes, what is needed to give it back is
// kept in the backup folder and flushed. Over a translated or partly translated folder with a
// valid backup the files are first given back their original bytes, so the result is what the
// scripts make of the original game. Raises the first failure; the notices (a size that differs)
// go to the observer and do not stop the run.
// A file held by another program is waited for with "Cekam na soubor X..." in the status line;
// held longer, it stops the run with kFileHeld (the callers refuse held files before the note).
void Install(const RunInputs& folders, Observer& observer);

// Refuses a run on `gameFolder` before it changes anything when another program holds a file the
// run would change (a game file, a file of the backup folder but the running program's own), past
// the wait every open makes: raises kFileHeld naming the file in the words of `run`. A file
// refused for another reason (a read-only one) is left to the step that meets it. Where files are
// not held so (POSIX), nothing is refused. The wait shows in `observer`'s status line.
void RefuseHeldFiles(const std::string& gameFolder, RunKind run, Observer& observer);

}  // namespace install
