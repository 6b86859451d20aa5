#pragma once

// Inside the installation and its tests: the decision behind CheckGameFolderAccess
// (FolderAccess.h), over what the OS layer tells, and the refusals' texts.

#include <string>

#include "FolderAccess.h"
#include "Os.h"

namespace install {

// What is known when the check runs.
struct FolderFacts {
    os::CreateAccess access = os::CreateAccess::Allowed;
    os::Elevation elevation = os::Elevation::Unknown;
    // The system can start the program again as an administrator (Windows).
    bool canStartElevated = false;
    // This program was started so (kElevatedWindowOption): it never asks again.
    bool startedElevated = false;
    // The window may ask; the command line never does.
    bool mayAsk = false;
};

FolderVerdict DecideOnFolder(const FolderFacts& facts);

// The refusal's text for `gameFolder` (code page 1250 bytes, plain ASCII).
std::string FolderRefusalText(FolderVerdict verdict, const std::string& gameFolder);

}  // namespace install
