#include "GuardedPatch.h"

#include <cstdint>

#include "BatchedFile.h"
#include "InOutError.h"
#include "PatchRun.h"
#include "PatchScript.h"
#include "ProgressGauge.h"

namespace {

// One byte at a time, straight to the file: for the record whose range the system would not read
// in one piece, so that the byte it fails on is found.
void ApplyRecordByteByByte(BatchedFile& game, ProgressGauge& gauge, std::int64_t offset,
                           const std::string& expected, const std::string& replacement) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::int64_t position = offset + static_cast<std::int64_t>(i);
        if (game.ReadByte(position) == static_cast<unsigned char>(expected[i])) {
            game.WriteByte(position, static_cast<unsigned char>(replacement[i]));
        }
        gauge.Reach(position);
    }
}

// Replaces the bytes of the record's range that hold their expected value, writing each run of
// them as one piece; a range that reaches past the end of the file is handled up to the end.
void ApplyRecord(BatchedFile& game, ProgressGauge& gauge, std::int64_t offset,
                 const std::string& expected, const std::string& replacement) {
    const auto found = game.Read(offset, expected.size());
    if (!found) {
        ApplyRecordByteByByte(game, gauge, offset, expected, replacement);
        return;
    }
    // A copy: writing may move the window that `found` points into.
    const std::string current(*found);
    std::size_t i = 0;
    while (i < current.size()) {
        while (i < current.size() && current[i] != expected[i]) {
            ++i;
        }
        const std::size_t runStart = i;
        while (i < current.size() && current[i] == expected[i]) {
            ++i;
        }
        if (i > runStart) {
            game.Write(offset + static_cast<std::int64_t>(runStart), replacement.data() + runStart,
                       i - runStart);
        }
    }
    if (current.size() < expected.size()) {
        game.Flush();
        gauge.Stop(offset + static_cast<std::int64_t>(current.size()));
        throw EInOutError(EInOutError::kReadBeyondEnd);
    }
    gauge.Reach(offset + static_cast<std::int64_t>(expected.size()) - 1);
}

// Works through the records of the script, one after the other, until its end.
void ApplyGuardedRecords(PatchScriptReader& script, BatchedFile& batched, ProgressGauge& gauge) {
    GuardedRecord record;
    while (script.NextGuarded(record)) {
        if (!record.expected.empty()) {
            ApplyRecord(batched, gauge, record.offset, record.expected, record.replacement);
        }
    }
}

}  // namespace

void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       PatchReporter& reporter) {
    RunPatch(gameFilePath, scriptPath, reporter, ApplyGuardedRecords);
}
