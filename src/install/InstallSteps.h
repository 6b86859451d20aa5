#pragma once

// The installation's steps, in the order they run: which script of the int folder does what to
// which file of the game folder.

#include <span>

namespace install {

enum class Action { BlockPatch, GuardedPatch, Copy };

struct Step {
    // The status line while the step runs (plain ASCII).
    const char* status;
    // The status line while a restore gives the file back.
    const char* restoreStatus;
    // In the int folder; matched without regard to case.
    const char* script;
    // In the game folder; matched without regard to case. Also the file's name in the backup.
    const char* gameFile;
    Action action;
};

std::span<const Step> Steps();

}  // namespace install
