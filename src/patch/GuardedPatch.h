#pragma once

#include <string>

#include "PatchReporter.h"
#include "PatchScript.h"

namespace patch {

// Changes `gameFilePath` in place by the guarded patch script at `scriptPath`.
//
// The script's first line is the size the game file should have (a mismatch shows a notice and
// the patch goes on); then come records of three lines: an offset, the bytes expected there, and
// their replacement. Each byte is replaced only where the file holds the expected byte.
// Failures raise EInOutError; bytes written before the failure stay written.
void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       PatchReporter& reporter);

// The same with the script read already (from a file or from bytes in memory), as the installation
// runs it: its faults and failures are raised where the routine above raises them.
void ApplyGuardedPatch(const std::string& gameFilePath, const GuardedScript& script,
                       PatchReporter& reporter);

}  // namespace patch
