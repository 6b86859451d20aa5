#pragma once

// What a run tells the user in its own words, the same in the window and on the command line
// (plain ASCII; lines of a notice end in carriage returns).

#include <string>

#include "Steps.h"

namespace install {

// The translator's note, shown before the installation begins; it ends with the contact address
// the build sets.
std::string TranslatorNote();

// The status line while `step` runs: "Upravuji soubor VORNA.DAT".
std::string StepStatus(const translation::Step& step);
// The status line while a restore gives the step's file back: "Obnovuji soubor VORNA.DAT".
std::string RestoreStatus(const translation::Step& step);

// The folder is not the game's (IsGameFolder fails).
extern const char* const kNotGameFolderNotice;

// A restore found no backup in the game folder.
extern const char* const kNoBackupNotice;

// Which run speaks of a held file, and when: before it changed anything, or once it has.
enum class RunKind { Install, Restore, Uninstall };
enum class HeldWhen { BeforeChanges, DuringRun };

// Another program holds the game file `name` (as the run lists it: "vornam.exe").
std::string HeldFileText(const std::string& name, RunKind run, HeldWhen when);

// The status line while an operation waits for the held file `name`.
std::string WaitingForFileText(const std::string& name);

// The file system refuses the path of `gameFolder` (deeper than it takes).
std::string RefusedPathText(const std::string& gameFolder);

}  // namespace install
