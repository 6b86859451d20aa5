#pragma once

// The rules of a game file patched in place by a script (inside src/install only).

#include "StepRules.h"

namespace install {

// By a block script (vorna.dat).
const StepRules& BlockPatchRules();
// By a guarded script (vornam.exe, qorgen.dat).
const StepRules& GuardedPatchRules();

}  // namespace install
