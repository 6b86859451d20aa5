#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Backup.h"
#include "BackupFolder.h"
#include "ChecksumList.h"
#include "InOutError.h"
#include "InstallSteps.h"
#include "Installer.h"
#include "Os.h"
#include "Payload.h"
#include "Plan.h"
#include "ReadAhead.h"
#include "RunLock.h"
#include "ScriptChoice.h"
#include "StepKind.h"

namespace install {
namespace {

// The int folder beside the program at `programPath` (its name matched without regard to case).
std::string IntFolderBeside(const std::string& programPath) {
    return os::ResolveIgnoringCase(os::FolderOf(programPath), "int");
}

}  // namespace

Folders FoldersOfThisProgram(const std::string& gameFolder) {
    return FoldersOfProgram(gameFolder, os::ExecutablePath());
}

Folders FoldersOfProgram(const std::string& gameFolder, const std::string& programPath) {
    // A folder that lists two names of a game file, or of the backup folder, differing only in
    // case leaves no way to tell which is meant: refused here, before the note, naming both.
    const std::string game = os::WithSeparator(gameFolder);
    for (const Step& step : Steps()) {
        os::ResolveIgnoringCase(game, step.gameFile);
    }
    os::ResolveIgnoringCase(game, BackupFolderName());
    // While the translation checks itself, the game files' originals are hashed (not for an int
    // folder without lists of originals, which chooses nothing) and the scripts are read, all
    // only reading: the scripts of the int folder beside the program, or once the program is
    // found to carry its translation, those it carries. The run takes what was read
    // (ReadAhead.h).
    Folders beside;
    beside.game = gameFolder;
    beside.scripts = os::WithSeparator(IntFolderBeside(programPath));
    const bool lists = !os::FolderExists(beside.scripts) || ListsOriginals(beside);
    std::future<HashedOriginals> hashing;
    if (lists) {
        hashing = std::async(std::launch::async | std::launch::deferred, HashOriginals, gameFolder);
    }
    const auto readAheadOf = [](const Folders& from) {
        return std::async(std::launch::async | std::launch::deferred,
                          [from] { return std::make_shared<ReadAhead>(from); });
    };
    std::future<std::shared_ptr<ReadAhead>> reading = readAheadOf(beside);
    Folders folders = TranslationOfProgram(gameFolder, programPath);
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

Folders TranslationOfThisProgram(const std::string& gameFolder) {
    return TranslationOfProgram(gameFolder, os::ExecutablePath());
}

Folders TranslationOfProgram(const std::string& gameFolder, const std::string& programPath) {
    Folders folders;
    folders.game = gameFolder;
    folders.program = programPath;
    if (std::optional<Payload> payload = ReadProgramPayload(folders.program)) {
        // An int folder beside it (an older one left in the downloads) is not looked at.
        folders.payload = std::make_shared<const Payload>(std::move(*payload));
        return folders;
    }
    const std::string scripts = IntFolderBeside(programPath);
    if (!os::FolderExists(scripts)) {
        throw EInOutError(EInOutError::kMissingScripts);
    }
    folders.scripts = scripts + os::PathSeparator();
    const ListVerdict verdict = CheckScriptsFolder(folders.scripts).verdict;
    if (verdict == ListVerdict::DoesNotFit || verdict == ListVerdict::Unreadable) {
        throw EInOutError(EInOutError::kDamagedInstaller);
    }
    return folders;
}

bool IsGameFolder(const std::string& gameFolder) {
    return os::FileExists(os::ResolveIgnoringCase(os::WithSeparator(gameFolder), "vorna.dat"));
}

void Install(const Folders& given, Observer& observer) {
    Folders folders = given;
    folders.game = os::WithSeparator(folders.game);
    folders.scripts = os::WithSeparator(folders.scripts);
    const os::FolderLock lock = LockGameFolder(folders.game, os::FolderLock::Mode::Exclusive);

    // Everything the backup needs is worked out first, from the scripts and one pass over each
    // file, writing nothing. A step whose plan fails (a missing script) ends the plan: the run
    // stops there with that failure, as the routine would have stopped, and no later file is
    // changed.
    const std::optional<Backup> saved =
        folders.readAhead ? folders.readAhead->TakeBackup(folders.game) : ReadBackup(folders.game);
    InstallationPlan planned = PlanInstallation(folders, saved);
    std::vector<FilePlan>& plans = planned.files;
    const std::optional<EInOutError>& planFailure = planned.failure;
    const auto steps = Steps();
    Backup next = saved.value_or(Backup{});
    std::vector<UnreadRanges> unread;
    for (FilePlan& plan : plans) {
        next.Put(std::move(plan.backup));
        if (plan.unread) {
            unread.push_back(std::move(*plan.unread));
            plan.unread.reset();
        }
    }

    // A run whose first step cannot even be planned changes nothing and makes nothing.
    if (plans.empty()) {
        observer.StepStarted(steps.front().status);
        throw *planFailure;
    }

    // The backup is on disk before the first game file changes; a backup that cannot be
    // written stops the run here, leaving the folder as it was found.
    BackupFolderMade made(folders);
    if (!saved || next != *saved || !unread.empty()) {
        WriteBackup(folders.game, next, unread);
    }
    made.Keep();
    unread.clear();  // the files it read are closed before they change

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        observer.StepStarted(step.status);
        if (i == plans.size()) {
            throw *planFailure;
        }
        step.kind().Apply(plans[i], *next.Find(step.gameFile), observer);
    }
}

}  // namespace install
