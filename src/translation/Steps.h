#pragma once

// The installation's steps, in the order they run: which script of the int folder does what to
// which file of the game folder. The table is data; what a kind of step does lies with the
// installation (src/install/steps/), and a kind's questions are answered here, by a `switch`
// without `default`, so that the compiler names every place a new kind must answer.

#include <span>
#include <string_view>

namespace translation {

// What the installation does to a game file.
enum class StepKind {
    // Patched in place by a block script (vorna.dat).
    BlockPatch,
    // Patched in place by a guarded script (vornam.exe, qorgen.dat).
    GuardedPatch,
    // Replaced whole by the script, a file of the int folder (sound.ltx by sound.int).
    Copy,
};

// Whether a step of `kind` changes its game file in place, record by record, so that each
// release of the game has its own original of it and a translation lists those originals
// (puvodni.sha256). False for a file replaced whole, which serves every release.
bool PatchesInPlace(StepKind kind);

struct Step {
    // In the int folder; matched without regard to case.
    const char* script;
    // In the game folder; matched without regard to case. Also the file's name in the backup.
    const char* gameFile;
    StepKind kind;
};

std::span<const Step> Steps();

// The step that changes the game file named exactly `gameFile` (as the backup names it); null for
// any other name.
const Step* StepOfFile(std::string_view gameFile);
// The step whose script is named `script` without regard to case; null for any other name.
const Step* StepOfScript(std::string_view script);

}  // namespace translation
