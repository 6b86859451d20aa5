#pragma once

#include <string>

#include "HeldScript.h"
#include "PatchReporter.h"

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

// The same with the script read ahead (ReadBlockScriptAhead): its failures are raised where
// this routine reading it itself would raise them.
void ApplyBlockPatchReadAhead(const std::string& gameFilePath, const BlockScriptReadAhead& script,
                              PatchReporter& reporter);
