#include "BlockPatch.h"

#include <algorithm>
#include <cstdint>

#include "BatchedFile.h"
#include "InOutError.h"
#include "PatchRun.h"
#include "ProgressGauge.h"
#include "ScriptReader.h"

namespace {

// Large records go out in pieces of this size, each reported to the gauge when written.
constexpr std::size_t kPieceSize = 1024 * 1024;
// Carriage returns that pad a block whose script ended inside it, written from here a piece at a
// time however long the padding is.
constexpr std::size_t kPaddingPiece = 64 * 1024;

[[noreturn]] void UnreachableLength(std::int64_t offset, std::int64_t length) {
    throw EInOutError(EInOutError::kInvalidBlockRecord,
                      "Invalid block record at offset " + std::to_string(offset) +
                          ": its lines do not add up to the length " + std::to_string(length));
}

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

// Works through the records of the script, one after the other, until its end.
void ApplyBlockRecords(ScriptReader& script, BatchedFile& batched, ProgressGauge& gauge) {
    std::string block;
    do {
        const std::int64_t offset = script.ReadNumber();
        script.NextLine();
        const std::int64_t length = script.ReadNumber();
        script.NextLine();
        block = script.ReadText();
        script.NextLine();
        // Lines are joined by single carriage returns until the block has its length; a length
        // that no number of lines can make would never be reached. Nothing of the record is
        // written before it is known to be whole.
        std::int64_t padding = 0;
        while (static_cast<std::int64_t>(block.size()) != length) {
            if (static_cast<std::int64_t>(block.size()) > length) {
                UnreachableLength(offset, length);
            }
            if (script.AtEnd()) {
                // Every further line reads empty: the block ends in carriage returns.
                padding = length - static_cast<std::int64_t>(block.size());
                break;
            }
            block += '\r';
            block += script.ReadText();
            script.NextLine();
        }
        WriteInPieces(batched, gauge, offset, block.data(), block.size());
        WritePadding(batched, gauge, offset + static_cast<std::int64_t>(block.size()), padding);
    } while (!script.AtEnd());
}

}  // namespace

void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     PatchReporter& reporter) {
    RunPatch(gameFilePath, scriptPath, reporter, ApplyBlockRecords);
}
