/*
 * Applies guarded and block patch scripts to a game file through GameFile, seeking before every
 * byte and reporting each byte's offset as progress. Both routines read a size header, show a
 * notice when the file's size differs but carry on, then read records until the script ends. A
 * guarded record writes a replacement byte only where the file still holds the expected one. A
 * block record writes every byte of a block rebuilt from script lines.
 */
#include "ReferencePatch.h"

#include <cstdint>

#include "GameFile.h"
#include "InOutError.h"
#include "ScriptLineReader.h"

namespace reference {

void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       patch::PatchReporter& reporter) {
    // The game file first: when both are missing, the user hears of the game file.
    GameFile game(gameFilePath);
    patch::ScriptLineReader script(scriptPath);

    // The bar's maximum is the file's size; the header's size only decides the notice below.
    reporter.SetProgressMax(patch::ToProgressValue(game.Size()));
    const std::int32_t expectedSize = script.ReadNumber();
    script.NextLine();
    if (game.Size() != expectedSize) {
        reporter.ShowNotice(patch::kSizeMismatchNotice);
    }

    // A do-while: the body runs once even when the header is the script's last line.
    do {
        const std::int64_t offset = script.ReadNumber();
        script.NextLine();
        const std::string expected = script.ReadText();
        script.NextLine();
        const std::string replacement = script.ReadText();
        script.NextLine();
        // A longer replacement is accepted, but only its first expected.size() bytes are written:
        // expected "cd" with replacement "CDE" writes C and D.
        if (replacement.size() < expected.size()) {
            throw EInOutError(EInOutError::kInvalidGuardedRecord,
                              "Invalid patch record at offset " + std::to_string(offset) +
                                  ": the replacement is shorter than the expected bytes");
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::int64_t position = offset + static_cast<std::int64_t>(i);
            reporter.SetProgressPosition(patch::ToProgressValue(position));
            // ReadByte moves past the byte, so the second Seek returns to it before writing. A
            // position at or past the end throws "Read beyond end of file".
            game.Seek(position);
            const unsigned char found = game.ReadByte();
            game.Seek(position);
            // Bytes are judged one by one, so a record can end half applied when only some of them
            // still match.
            if (found == static_cast<unsigned char>(expected[i])) {
                game.WriteByte(static_cast<unsigned char>(replacement[i]));
            }
        }
    } while (!script.AtEnd());

    game.Close();
    script.Close();
}

namespace {

[[noreturn]] void UnreachableLength(std::int64_t offset, std::int64_t length) {
    throw EInOutError(EInOutError::kInvalidBlockRecord,
                      "Invalid block record at offset " + std::to_string(offset) +
                          ": its lines do not add up to the length " + std::to_string(length));
}

}  // namespace

void ApplyBlockPatch(const std::string& gameFilePath, const std::string& scriptPath,
                     patch::PatchReporter& reporter) {
    GameFile game(gameFilePath);
    patch::ScriptLineReader script(scriptPath);

    reporter.SetProgressMax(patch::ToProgressValue(game.Size()));
    const std::int32_t expectedSize = script.ReadNumber();
    script.NextLine();
    if (game.Size() != expectedSize) {
        reporter.ShowNotice(patch::kSizeMismatchNotice);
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
            // Each further line only adds bytes, so once the block is longer nothing can shrink
            // it: length 2 with a first line "abc" fails at once.
            if (static_cast<std::int64_t>(block.size()) > length) {
                UnreachableLength(offset, length);
            }
            if (script.AtEnd()) {
                // Every further line reads empty: the block is padded with carriage returns.
                block.append(static_cast<std::size_t>(length) - block.size(), '\r');
                break;
            }
            // Lines "ab" and "cd" join as "ab\rcd", five bytes.
            block += '\r';
            block += script.ReadText();
            script.NextLine();
        }
        // No comparison here: every block byte is written, and a position past the end grows the
        // file.
        for (std::size_t i = 0; i < block.size(); ++i) {
            const std::int64_t position = offset + static_cast<std::int64_t>(i);
            reporter.SetProgressPosition(patch::ToProgressValue(position));
            game.Seek(position);
            game.WriteByte(static_cast<unsigned char>(block[i]));
        }
    } while (!script.AtEnd());

    game.Close();
    script.Close();
}

}  // namespace reference
