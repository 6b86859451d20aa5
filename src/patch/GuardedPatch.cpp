#include "GuardedPatch.h"

#include <cstdint>

#include "InOutError.h"
#include "Os.h"
#include "ScriptReader.h"

void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       PatchReporter& reporter) {
    // The game file first: when both are missing, the user hears of the game file.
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
        const std::string expected = script.ReadText();
        script.NextLine();
        const std::string replacement = script.ReadText();
        script.NextLine();
        if (replacement.size() < expected.size()) {
            throw EInOutError(EInOutError::kInvalidGuardedRecord,
                              "Invalid patch record at offset " + std::to_string(offset) +
                                  ": the replacement is shorter than the expected bytes");
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::int64_t position = offset + static_cast<std::int64_t>(i);
            reporter.SetProgressPosition(ToProgressValue(position));
            unsigned char found = 0;
            if (game.ReadAt(position, &found, 1) != 1) {
                throw EInOutError(EInOutError::kReadBeyondEnd);
            }
            if (found == static_cast<unsigned char>(expected[i]) &&
                game.WriteAt(position, &replacement[i], 1) != 1) {
                throw EInOutError(EInOutError::kDiskFull);
            }
        }
    } while (!script.AtEnd());

    game.Close();
    script.Close();
}
