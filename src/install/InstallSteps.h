#pragma once

// The installation's steps, in the order they run: which script of the int folder does what to
// which file of the game folder.

#include <span>
#include <string_view>

namespace install {

// What the installation does to a game file, by the kind of its step: every rule of a kind is
// in one file of its own (StepKind.h, inside src/install). The translators' tool tells the kinds
// apart by these.
class StepKind;
const StepKind& BlockPatchKind();
const StepKind& GuardedPatchKind();
const StepKind& CopyKind();

struct Step {
    // The status line while the step runs (plain ASCII).
    const char* status;
    // The status line while a restore gives the file back.
    const char* restoreStatus;
    // In the int folder; matched without regard to case.
    const char* script;
    // In the game folder; matched without regard to case. Also the file's name in the backup.
    const char* gameFile;
    // The step's kind: one of the above.
    const StepKind& (*kind)();
};

std::span<const Step> Steps();

// The step that changes the game file named exactly `gameFile` (as the backup names it); null for
// any other name.
const Step* StepOfFile(std::string_view gameFile);
// The step whose script is named `script` without regard to case; null for any other name.
const Step* StepOfScript(std::string_view script);

}  // namespace install
