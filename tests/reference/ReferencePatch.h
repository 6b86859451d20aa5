#pragma once

#include <string>

#include "PatchReporter.h"

// The patch routines exactly as the installer first worked, one byte at a time: two seeks, one
// read and at most one write per guarded byte, one seek and one write per block byte, each going
// straight to the file, and a progress update per byte. The engine's routines must give the same
// files, notices and errors; the tests hold them to it.
namespace reference {

void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       patch::PatchReporter& reporter);
void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     patch::PatchReporter& reporter);

}  // namespace reference
