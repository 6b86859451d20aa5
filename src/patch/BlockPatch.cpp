#include "BlockPatch.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "InOutError.h"
#include "PatchScript.h"
#include "detail/BatchedFile.h"
#include "detail/PatchRun.h"
#include "detail/ProgressGauge.h"
#include "detail/WritePlan.h"

namespace patch {

namespace {

// Large records go out in pieces of this size, each reported to the gauge when written.
constexpr std::size_t kPieceSize = 1024 * 1024;
// Carriage returns that pad a block whose script ended inside it, written from here a piece at a
// time however long the padding is.
constexpr std::size_t kPaddingPiece = 64 * 1024;

void WriteInPieces(BatchedFile& game, ProgressGauge& gauge, std::int64_t offset, const char* data,
                   std::size_t count) {
    while (count > 0) {
        const std::size_t piece = std::min(count, kPieceSize);
        game.Write(offset, data, piece);
        offset += static_cast<std::int64_t>(piece);
        data += piece;
        count -= piece;
        gauge.Reach(offset - 1);
    }
}

void WritePadding(BatchedFile& game, ProgressGauge& gauge, std::int64_t offset,
                  std::int64_t count) {
    static const std::string padding(kPaddingPiece, '\r');
    while (count > 0) {
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(padding.size())));
        WriteInPieces(game, gauge, offset, padding.data(), piece);
        offset += static_cast<std::int64_t>(piece);
        count -= static_cast<std::int64_t>(piece);
    }
}

// The bytes `from` … `from` + `count` − 1 of the record's block: its text, then carriage returns.
void WriteBlockPart(BatchedFile& game, ProgressGauge& gauge, const HeldBlockRecord& record,
                    std::int64_t from, std::int64_t count) {
    const auto textLength = static_cast<std::int64_t>(record.text.size());
    if (from < textLength) {
        const std::int64_t inText = std::min(count, textLength - from);
        WriteInPieces(game, gauge, record.offset + from, record.text.data() + from,
                      static_cast<std::size_t>(inText));
        from += inText;
        count -= inText;
    }
    WritePadding(game, gauge, record.offset + from, count);
}

// The part of the script the system can be asked to write: the record after it that writes
// starts before the file does and fails.
std::size_t PlannedPart(const BlockScript& script) {
    const auto& records = script.records;
    std::size_t stop = 0;
    while (stop < records.size() && (!records[stop].Writes() || records[stop].offset >= 0)) {
        ++stop;
    }
    return stop;
}

// Writes what the records before `stop` leave in the file, in the order of its offsets, each
// byte once. The space the file grows into is reserved first; false, with nothing written, when
// it cannot be: the caller then writes the records one after the other, which fail where the
// disk fills up.
bool WriteInOffsetOrder(const BlockScript& script, std::size_t stop, BatchedFile& game,
                        ProgressGauge& gauge) {
    try {
        for (const ByteRange& growth : GrowthRanges(script, stop, game.FileSize())) {
            game.Reserve(growth.offset, growth.Length());
        }
    } catch (const EInOutError&) {
        return false;
    }
    ForEachFinalPiece(script, stop, [&](std::int64_t offset, std::int64_t length, std::size_t r) {
        const HeldBlockRecord& record = script.records[r];
        WriteBlockPart(game, gauge, record, offset - record.offset, length);
    });
    return true;
}

// Writes what the records of the script, read whole, that start inside the file's range leave
// there in the order of its offsets, and the rest one after the other: the first of those fails,
// ending the routine.
void ApplyBlockRecords(const BlockScript& script, BatchedFile& batched, ProgressGauge& gauge) {
    const std::size_t planned = PlannedPart(script);
    WriteRecords(
        script, planned, gauge, [&] { return WriteInOffsetOrder(script, planned, batched, gauge); },
        [&](const HeldBlockRecord& record) {
            WriteBlockPart(batched, gauge, record, 0, record.length);
        });
}

void Apply(os::File& game, const BlockScript& script, PatchReporter& reporter) {
    RunPatch(
        game, reporter, [&script] { return script.ExpectedSize(); },
        [&script](BatchedFile& batched, ProgressGauge& gauge) {
            ApplyBlockRecords(script, batched, gauge);
        });
}

}  // namespace

void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     PatchReporter& reporter) {
    // The game file first: when both are missing, the user hears of the game file. The script is
    // read whole before the first write.
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    const BlockScript script = ReadBlockScript(scriptPath);
    Apply(game, script, reporter);
}

void ApplyBlockPatch(const std::string& gameFilePath, const BlockScript& script,
                     PatchReporter& reporter) {
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    Apply(game, script, reporter);
}

}  // namespace patch
