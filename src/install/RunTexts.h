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

}  // namespace install
