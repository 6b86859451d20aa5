#pragma once

// The script of a patch step as the plan reads it (inside src/install only).

#include <variant>

#include "PatchScript.h"

namespace install {

// A patch step's script, read once by the plan: for the ranges the backup keeps, then by the
// routine.
using StepScript = std::variant<patch::BlockScript, patch::GuardedScript>;

}  // namespace install
