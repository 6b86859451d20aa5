#pragma once

#include <functional>
#include <string>

#include "BatchedFile.h"
#include "PatchReporter.h"
#include "PatchScript.h"
#include "ProgressGauge.h"

// What both patch routines do around their records: open the game file and then the script, set
// the progress maximum, read the expected size and show the notice when the file's size differs,
// then let `applyRecords` work through the script; finally write out what is queued, show the last
// byte handled, make the changes durable and close both files.
using RecordLoop = std::function<void(PatchScriptReader&, BatchedFile&, ProgressGauge&)>;

void RunPatch(const std::string& gameFilePath, const std::string& scriptPath,
              PatchReporter& reporter, const RecordLoop& applyRecords);
