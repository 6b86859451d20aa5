#include "PatchRun.h"

#include <cstdint>

#include "Os.h"

namespace patch {

void RunPatch(os::File& game, PatchReporter& reporter, const ExpectedSize& expectedSize,
              const RecordLoop& applyRecords) {
    const std::int32_t maximum = ToProgressValue(game.Size());
    reporter.SetProgressMax(maximum);
    if (game.Size() != expectedSize()) {
        reporter.ShowNotice(kSizeMismatchNotice);
    }

    ProgressGauge gauge(reporter, maximum);
    BatchedFile batched(game, gauge);
    try {
        applyRecords(batched, gauge);
        batched.Flush();
    } catch (...) {
        // What was asked for before the failure reaches the file first; failing to write it is
        // the earlier failure, and replaces this one.
        batched.Flush();
        gauge.Finish();
        throw;
    }
    gauge.Finish();
    // "Hotovo" promises the bytes are on disk; a file this run did not change needs nothing.
    if (batched.Wrote()) {
        game.Flush();
    }
    game.Close();
}

}  // namespace patch
