#include "BlockPatch.h"

#include <algorithm>
#include <cstdint>

#include "BatchedFile.h"
#include "PatchRun.h"
#include "PatchScript.h"
#include "ProgressGauge.h"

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

// Works through the records of the script, one after the other, until its end. Nothing of a
// record is written before it is known to be whole.
void ApplyBlockRecords(PatchScriptReader& script, BatchedFile& batched, ProgressGauge& gauge) {
    BlockRecord record;
    while (script.NextBlock(record)) {
        WriteInPieces(batched, gauge, record.offset, record.text.data(), record.text.size());
        WritePadding(batched, gauge, record.offset + static_cast<std::int64_t>(record.text.size()),
                     record.padding);
    }
}

}  // namespace

void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     PatchReporter& reporter) {
    RunPatch(gameFilePath, scriptPath, reporter, ApplyBlockRecords);
}
