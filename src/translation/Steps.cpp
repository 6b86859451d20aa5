/*
 * Holds the table of steps and answers questions about it: the lookup by game file compares names
 * exactly, and the lookup by script ignores case. Each lookup scans the table in order and returns
 * a pointer into the static table, or null when no row matches.
 */
#include "Steps.h"

#include "Os.h"

namespace translation {
namespace {

constexpr Step kSteps[] = {
    {"vorna.int", "vorna.dat", StepKind::BlockPatch},
    {"vornam.int", "vornam.exe", StepKind::GuardedPatch},
    {"qorgen.int", "qorgen.dat", StepKind::GuardedPatch},
    {"sound.int", "sound.ltx", StepKind::Copy},
};

}  // namespace

bool PatchesInPlace(StepKind kind) {
    switch (kind) {
        case StepKind::BlockPatch:
        case StepKind::GuardedPatch:
            return true;
        case StepKind::Copy:
            return false;
    }
    return false;
}

std::span<const Step> Steps() {
    return kSteps;
}

// Exact comparison: "VORNA.DAT" finds no step, although "vorna.dat" does.
const Step* StepOfFile(std::string_view gameFile) {
    for (const Step& step : kSteps) {
        if (gameFile == step.gameFile) {
            return &step;
        }
    }
    return nullptr;
}

const Step* StepOfScript(std::string_view script) {
    for (const Step& step : kSteps) {
        if (os::SameNameIgnoringCase(script, step.script)) {
            return &step;
        }
    }
    return nullptr;
}

}  // namespace translation
