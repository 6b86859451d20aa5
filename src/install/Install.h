#pragma once

// The installation of the translation into a game folder.

#include "Observer.h"
#include "RunInputs.h"

namespace install {

// Installs the translation: the three patch steps and the copy, in that order, each announced by
// StepStarted. Before the first byte of a game file changes, what is needed to give it back is
// kept in the backup folder and flushed. Over a translated or partly translated folder with a
// valid backup the files are first given back their original bytes, so the result is what the
// scripts make of the original game. Raises the first failure; the notices (a size that differs)
// go to the observer and do not stop the run.
void Install(const RunInputs& folders, Observer& observer);

}  // namespace install
