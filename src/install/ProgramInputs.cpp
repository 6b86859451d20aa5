#include "ProgramInputs.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ChecksumList.h"
#include "InOutError.h"
#include "Os.h"
#include "Payload.h"
#include "ReadAhead.h"
#include "ScriptChoice.h"

namespace install {
namespace {

// The int folder beside the program at `programPath` (its name matched without regard to case).
std::string IntFolderBeside(const std::string& programPath) {
    return os::ResolveIgnoringCase(os::FolderOf(programPath), "int");
}

}  // namespace

RunInputs InputsOfThisProgram(const std::string& gameFolder) {
    return InputsOfProgram(gameFolder, os::ExecutablePath());
}

RunInputs InputsOfProgram(const std::string& gameFolder, const std::string& programPath) {
    // While the translation checks itself, the game files' originals are hashed (not for an int
    // folder without lists of originals, which chooses nothing) and the scripts are read, all
    // only reading: the scripts of the int folder beside the program, or once the program is
    // found to carry its translation, those it carries. The run takes what was read
    // (ReadAhead.h).
    RunInputs beside;
    // The game folder enters here: every folder of a run ends in a separator from now on.
    beside.game = os::WithSeparator(gameFolder);
    beside.scripts = IntFolderBeside(programPath) + os::PathSeparator();
    const bool lists = !os::FolderExists(beside.scripts) || ListsOriginals(beside);
    std::future<HashedOriginals> hashing;
    if (lists) {
        hashing =
            std::async(std::launch::async | std::launch::deferred, HashOriginals, beside.game);
    }
    const auto readAheadOf = [](const RunInputs& from) {
        return std::async(std::launch::async | std::launch::deferred,
                          [from] { return std::make_shared<ReadAhead>(from); });
    };
    std::future<std::shared_ptr<ReadAhead>> reading = readAheadOf(beside);
    RunInputs folders = TranslationOfProgram(gameFolder, programPath);
    if (folders.payload) {
        reading = readAheadOf(folders);
    }
    std::shared_ptr<ReadAhead> readAhead = reading.get();
    if (hashing.valid()) {
        HashedOriginals hashed = hashing.get();
        ChooseScripts(folders, hashed);
        if (hashed.backup) {
            readAhead->KeepBackup(std::move(*hashed.backup));
        }
    } else if (folders.payload) {
        // A program carrying its translation beside an int folder of something else.
        ChooseScripts(folders);
    }
    folders.readAhead = std::move(readAhead);
    return folders;
}
RunInputs TranslationOfThisProgram(const std::string& gameFolder) {
    return TranslationOfProgram(gameFolder, os::ExecutablePath());
}

RunInputs TranslationOfProgram(const std::string& gameFolder, const std::string& programPath) {
    RunInputs folders;
    folders.game = os::WithSeparator(gameFolder);
    folders.program = programPath;
    if (std::optional<translation::Payload> payload =
            translation::ReadProgramPayload(folders.program)) {
        // An int folder beside it (an older one left in the downloads) is not looked at.
        folders.payload = std::make_shared<const translation::Payload>(std::move(*payload));
        return folders;
    }
    const std::string scripts = IntFolderBeside(programPath);
    if (!os::FolderExists(scripts)) {
        throw EInOutError(EInOutError::kMissingScripts);
    }
    folders.scripts = scripts + os::PathSeparator();
    const translation::ListVerdict verdict =
        translation::CheckScriptsFolder(folders.scripts).verdict;
    if (verdict == translation::ListVerdict::DoesNotFit ||
        verdict == translation::ListVerdict::Unreadable) {
        throw EInOutError(EInOutError::kDamagedInstaller);
    }
    return folders;
}

}  // namespace install
