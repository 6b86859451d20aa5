#pragma once

#include <cstdint>
#include <functional>

#include "Os.h"

#include "BatchedFile.h"
#include "PatchReporter.h"
#include "ProgressGauge.h"

namespace patch {

// What both patch routines do around their records, with the game file open (before the script,
// so that when both are missing the user hears of the game file): set the progress maximum, take
// the expected size (`expectedSize` raises the first line's fault) and show the notice when the
// file's size differs, then let `applyRecords` work through the script; finally write out what is
// queued, show the last byte handled, make the changes durable and close the game file.
using ExpectedSize = std::function<std::int32_t()>;
using RecordLoop = std::function<void(BatchedFile&, ProgressGauge&)>;

void RunPatch(os::File& game, PatchReporter& reporter, const ExpectedSize& expectedSize,
              const RecordLoop& applyRecords);

}  // namespace patch
