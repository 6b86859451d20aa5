#pragma once

// The rules of a game file replaced whole by a file of the int folder (inside src/install only).

#include "StepRules.h"

namespace install {

const StepRules& CopyRules();

}  // namespace install
