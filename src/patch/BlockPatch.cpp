#include "BlockPatch.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BatchedFile.h"
#include "HeldScript.h"
#include "InOutError.h"
#include "PatchRun.h"
#include "PatchScript.h"
#include "ProgressGauge.h"
#include "WritePlan.h"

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
    const auto textLength = static_cast<std::int64_t>(record.textLength);
    if (from < textLength) {
        const std::int64_t inText = std::min(count, textLength - from);
        WriteInPieces(game, gauge, record.offset + from, record.text + from,
                      static_cast<std::size_t>(inText));
        from += inText;
        count -= inText;
    }
    WritePadding(game, gauge, record.offset + from, count);
}

// How many records from the first the system can be asked to write: the one after them starts
// before the file does and fails.
std::size_t RecordsFromTheStart(const HeldBlockScript& held) {
    std::size_t count = 0;
    while (count < held.records.size() && held.records[count].offset >= 0) {
        ++count;
    }
    return count;
}

// Writes what the first `count` records leave in the file, in the order of its offsets, each
// byte once. The space the file grows into is reserved first; false, with nothing written, when
// it cannot be: the caller then writes the records one after the other, which fail where the
// disk fills up.
bool WriteInOffsetOrder(const HeldBlockScript& held, std::size_t count, BatchedFile& game,
                        ProgressGauge& gauge) {
    try {
        for (const PlannedRange& growth : GrowthRanges(held.records, count, game.FileSize())) {
            game.Reserve(growth.offset, growth.length);
        }
    } catch (const EInOutError&) {
        return false;
    }
    ForEachFinalPiece(held.records, count,
                      [&](std::int64_t offset, std::int64_t length, std::size_t r) {
                          const HeldBlockRecord& record = held.records[r];
                          WriteBlockPart(game, gauge, record, offset - record.offset, length);
                      });
    return true;
}

// Writes what the records of the script, read whole, that start inside the file's range leave
// there in the order of its offsets, and the rest one after the other: the first of those fails,
// ending the routine.
void ApplyBlockRecords(const HeldBlockScript& held, BatchedFile& batched, ProgressGauge& gauge) {
    const std::size_t planned = RecordsFromTheStart(held);
    std::size_t next = 0;
    if (WriteInOffsetOrder(held, planned, batched, gauge)) {
        if (planned > 0) {
            // The last byte the records handle in the script's order, as the user sees it.
            gauge.Reach(held.records[planned - 1].End() - 1);
        }
        next = planned;
    }
    for (; next < held.records.size(); ++next) {
        const HeldBlockRecord& record = held.records[next];
        WriteBlockPart(batched, gauge, record, 0, record.length);
    }
    if (held.fault) {
        std::rethrow_exception(held.fault);
    }
}

}  // namespace

void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     PatchReporter& reporter) {
    // The game file first: when both are missing, the user hears of the game file.
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    PatchScriptReader script(scriptPath);
    RunPatch(
        game, reporter, [&script] { return script.ReadExpectedSize(); },
        [&script](BatchedFile& batched, ProgressGauge& gauge) {
            // The script is read whole before the first write.
            HeldBlockScript held;
            HoldBlockScript(script, held);
            ApplyBlockRecords(held, batched, gauge);
        });
    script.Close();
}

void ApplyBlockPatchReadAhead(const std::string& gameFilePath, const BlockScriptReadAhead& script,
                              PatchReporter& reporter) {
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    RunPatch(
        game, reporter, [&script] { return script.ExpectedSize(); },
        [&script](BatchedFile& batched, ProgressGauge& gauge) {
            ApplyBlockRecords(script.held, batched, gauge);
        });
}
