#include "PatchRun.h"

#include <cstdint>

#include "Os.h"

void RunPatch(const std::string& gameFilePath, const std::string& scriptPath,
              PatchReporter& reporter, const RecordLoop& applyRecords) {
    // The game file first: when both are missing, the user hears of the game file.
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    PatchScriptReader script(scriptPath);

    const std::int32_t maximum = ToProgressValue(game.Size());
    reporter.SetProgressMax(maximum);
    const std::int32_t expectedSize = script.ReadExpectedSize();
    if (game.Size() != expectedSize) {
        reporter.ShowNotice(kSizeMismatchNotice);
    }

    ProgressGauge gauge(reporter, maximum);
    BatchedFile batched(game, gauge);
    try {
        applyRecords(script, batched, gauge);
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
    script.Close();
}
