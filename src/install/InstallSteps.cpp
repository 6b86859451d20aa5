/*
 * Holds the fixed table of steps in the order they run; Steps hands it out whole and the two
 * lookups scan it from the start, returning the first match or null.
 */
#include "InstallSteps.h"

#include "Os.h"

namespace install {
namespace {

// Order matters: the first entry must be vorna.dat's, since callers take Steps().front() as the
// game's data file and the first step.
constexpr Step kSteps[] = {
    {"Upravuji soubor VORNA.DAT", "Obnovuji soubor VORNA.DAT", "vorna.int", "vorna.dat",
     BlockPatchKind},
    {"Upravuji soubor VORNAM.EXE", "Obnovuji soubor VORNAM.EXE", "vornam.int", "vornam.exe",
     GuardedPatchKind},
    {"Upravuji soubor QORGEN.DAT", "Obnovuji soubor QORGEN.DAT", "qorgen.int", "qorgen.dat",
     GuardedPatchKind},
    {"Upravuji soubor SOUND.LTX", "Obnovuji soubor SOUND.LTX", "sound.int", "sound.ltx", CopyKind},
};

}  // namespace

std::span<const Step> Steps() {
    return kSteps;
}

// Compared exactly, as the backup stores the names from this table; scripts below are matched
// without regard to case instead.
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

}  // namespace install
