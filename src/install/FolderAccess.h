#pragma once

// Whether a run may write the game folder, checked before the translator's note: what is done
// about a folder the program may not create files in. Windows asks the system for an
// administrator's rights only where that may help and only once; everywhere else the run stops
// with an error that names the folder, before anything has changed.

#include <string>
#include <vector>

namespace install {

enum class FolderVerdict {
    Proceed,
    // Ask whether to start the program again as an administrator (on XP, whose elevation is
    // unknown, whenever the folder refuses this user).
    AskToElevate,
    // The run stops with an error naming the folder: the user needs an administrator's rights.
    RefuseNeedsAdministrator,
    // ... the folder refuses even an administrator.
    RefuseEvenAsAdministrator,
    // ... the folder lies on a medium nobody may write.
    RefuseReadOnlyMedium,
};

// The check: the folder's access and the process's elevation asked of the system, and the
// verdict (FolderDecision.h). A refusal is raised (kFolderNotWritable, its text naming the
// folder); otherwise Proceed or, only with `mayAsk` (the window; the command line never asks),
// AskToElevate. `startedElevated`: this program was started so (kElevatedWindowOption), and never
// asks again.
FolderVerdict CheckGameFolderAccess(const std::string& gameFolder, bool startedElevated,
                                    bool mayAsk);

// The question the window asks for AskToElevate.
std::string ElevationQuestion(const std::string& gameFolder);

// The window option that the program started again as an administrator gets, with the game
// folder: it opens the main window on that folder and marks it as started so.
inline constexpr const char* kElevatedWindowOption = "--elevated";

// The arguments of that start for `gameFolder`. The program started is the running program's own
// file, so it finds the same translation: the one it carries, or the int folder beside it.
std::vector<std::string> ElevatedWindowArguments(const std::string& gameFolder);

// Starts the running program again as an administrator with ElevatedWindowArguments, as the user
// confirms it in the system's prompt; false when the user refused. Other failures are raised.
bool StartElevatedWindow(const std::string& gameFolder);

}  // namespace install
