#include "BlockPatch.h"

#include <cstdint>

#include "InOutError.h"
#include "Os.h"
#include "ScriptReader.h"

namespace {

[[noreturn]] void UnreachableLength(std::int64_t offset, std::int64_t length) {
    throw EInOutError(EInOutError::kInvalidBlockRecord,
                      "Invalid block record at offset " + std::to_string(offset) +
                          ": its lines do not add up to the length " + std::to_string(length));
}

}  // namespace

void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     PatchReporter& reporter) {
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    ScriptReader script(scriptPath);

    reporter.SetProgressMax(ToProgressValue(game.Size()));
    const std::int32_t expectedSize = script.ReadNumber();
    script.NextLine();
    if (game.Size() != expectedSize) {
        reporter.ShowNotice(kSizeMismatchNotice);
    }

    do {
        const std::int64_t offset = script.ReadNumber();
        script.NextLine();
        const std::int64_t length = script.ReadNumber();
        script.NextLine();
        std::string block = script.ReadText();
        script.NextLine();
        // Lines are joined by single carriage returns until the block has its length; a length
        // that no number of lines can make would never be reached.
        while (static_cast<std::int64_t>(block.size()) != length) {
            if (static_cast<std::int64_t>(block.size()) > length) {
                UnreachableLength(offset, length);
            }
            if (script.AtEnd()) {
                // Every further line reads empty: the block is padded with carriage returns.
                block.append(static_cast<std::size_t>(length) - block.size(), '\r');
                break;
            }
            block += '\r';
            block += script.ReadText();
            script.NextLine();
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            const std::int64_t position = offset + static_cast<std::int64_t>(i);
            reporter.SetProgressPosition(ToProgressValue(position));
            if (game.WriteAt(position, &block[i], 1) != 1) {
                throw EInOutError(EInOutError::kDiskFull);
            }
        }
    } while (!script.AtEnd());

    game.Close();
    script.Close();
}
