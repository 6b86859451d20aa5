#pragma once

#include <string>

#include "PatchReporter.h"
#include "PatchScript.h"

namespace patch {

// Overwrites blocks of `gameFilePath` with the text blocks of the block patch script at
// `scriptPath`.
//
// The script's first line is the size the game file should have (a mismatch shows a notice and
// the patch goes on); then come records: an offset, a length, and as many text lines as it takes
// to make up that length when joined by single carriage returns. Each block is written whole at
// its offset, growing the file when it reaches past the end. Failures raise EInOutError; bytes
// written before the failure stay written.
void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     PatchReporter& reporter);

// The same with the script read already (from a file or from bytes in memory), as the installation
// runs it: its faults and failures are raised where the routine above raises them.
void ApplyBlockPatch(const std::string& gameFilePath, const BlockScript& script,
                     PatchReporter& reporter);

}  // namespace patch
