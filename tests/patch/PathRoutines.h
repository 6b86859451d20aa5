#pragma once

#include <string>

#include "BlockPatch.h"
#include "GuardedPatch.h"

// The two routines as they read their script from a path. Each has an overload that takes a
// script already read, so a pointer to them has to say which one it means.
using PathRoutine = void (*)(const std::string&, const std::string&, patch::PatchReporter&);
inline constexpr PathRoutine kApplyGuardedPatch = &patch::ApplyGuardedPatch;
inline constexpr PathRoutine kApplyBlockPatch = &patch::ApplyBlockPatch;
