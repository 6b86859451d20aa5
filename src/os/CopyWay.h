#pragma once

// Inside the OS layer and its tests only: the two ways File::CopyTo copies.

#include <cstdint>

#include "Os.h"

namespace os {

// Through the program's own buffer, in large reads and writes: where the system has no copy of
// its own, and where its copy gives up part way (the rest follows this way).
std::int64_t CopyThroughBuffer(File& input, File& output, std::int64_t count);

// Tests only: false makes every File::CopyTo take the buffer, so that both ways can be compared.
// True (the default) lets the system copy where it can.
void AllowCopyInsideSystem(bool allow);
bool CopyInsideSystemAllowed();

}  // namespace os
