#pragma once

// The inputs of a run of the running program (or of another installer program): its translation,
// checked, and each patched file's script chosen by its original.

#include <string>

#include "RunInputs.h"

namespace install {

// The files of the running program's own run on `gameFolder`: the translation the program
// carries, or else the scripts in the "int" folder beside it (its name matched without regard to
// case); and the program itself, which the installation leaves in the backup folder as the
// uninstaller. Checks the translation first, reading nothing else and changing nothing: raises
// kDamagedInstaller when the program's payload, or the int folder's checksums, do not fit their
// bytes, and kMissingScripts when there is neither a payload nor an int folder. An int folder
// without kontrola.sha256 is taken as it is (ChecksumList.h). Then chooses each patched file's
// script by its original (ChooseScripts, ScriptChoice.h), raising kOtherRelease or
// kReleaseNotServed, naming the file, for a file that no list of the translation serves.
RunInputs InputsOfThisProgram(const std::string& gameFolder);
// The same for the program at `programPath`, with its int folder beside it.
RunInputs InputsOfProgram(const std::string& gameFolder, const std::string& programPath);

// The same checks of the translation without choosing the scripts: for the state of a folder,
// which names a file that no script fits instead of refusing it.
RunInputs TranslationOfThisProgram(const std::string& gameFolder);
RunInputs TranslationOfProgram(const std::string& gameFolder, const std::string& programPath);

}  // namespace install
