#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Backup.h"
#include "BlockPatch.h"
#include "ChecksumList.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "InstallSteps.h"
#include "Installer.h"
#include "OriginalFile.h"
#include "Os.h"
#include "Payload.h"
#include "Plan.h"
#include "RunLock.h"
#include "StepFiles.h"
#include "Update.h"

namespace install {
namespace {

// Puts the uninstaller into the backup folder; true when there was none before. The translation
// a program carries stays out of it: the uninstaller needs none, and an earlier run's copy is the
// same program whatever translation it carried.
bool CopyUninstaller(const Folders& folders) {
    const std::string target = BackupFolderPath(folders.game) + UninstallerName(folders.program);
    const bool existed = os::FileExists(target);
    if (target == folders.program) {
        return !existed;
    }
    // The program's own bytes: up to its payload, when it carries one, else the whole file.
    const std::int64_t size =
        folders.payload ? folders.payload->programSize : std::numeric_limits<std::int64_t>::max();
    // A copy that is already there (a second run of the same program) is left as it is.
    // Not flushed: the Linux program carries its libraries (tens of megabytes), whose flush
    // would cost more than the whole run. Nothing depends on it surviving a crash: the backup is
    // flushed, any copy of the installer restores from it, and a damaged copy (its fingerprint
    // differs) is copied anew by the next run.
    if (!existed || FingerprintOf(target) != FingerprintOfStart(folders.program, size)) {
        os::CopyFileOver(folders.program, target, size, os::CopyFlush::kBySystem);
    }
    return !existed;
}

// What a run put into the backup folder before the first game file changed, taken back when the
// run stops there.
struct BackupFolderMade {
    bool folder = false;
    std::string uninstaller;

    void TakeBack(const std::string& game) const noexcept {
        try {
            if (!uninstaller.empty()) {
                os::RemoveFile(uninstaller);
            }
            if (folder) {
                os::RemoveFolder(BackupFolderPath(game));
                os::FlushFolder(game);
            }
        } catch (const EInOutError&) {
            // The failure that stopped the run is the one to report.
        }
    }
};

void ApplyPatch(const std::string& game, const BlockScript& script, Observer& observer) {
    ApplyBlockPatch(game, script, observer);
}

void ApplyPatch(const std::string& game, const GuardedScript& script, Observer& observer) {
    ApplyGuardedPatch(game, script, observer);
}

}  // namespace

Folders FoldersOfThisProgram(const std::string& gameFolder) {
    return FoldersOfProgram(gameFolder, os::ExecutablePath());
}

Folders FoldersOfProgram(const std::string& gameFolder, const std::string& programPath) {
    Folders folders;
    folders.game = gameFolder;
    folders.program = programPath;
    if (std::optional<Payload> payload = ReadProgramPayload(folders.program)) {
        // An int folder beside it (an older one left in the downloads) is not looked at.
        folders.payload = std::make_shared<const Payload>(std::move(*payload));
        return folders;
    }
    const std::string scripts = os::ResolveIgnoringCase(os::FolderOf(programPath), "int");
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

std::string UninstallerName(const std::string& programPath) {
    const std::string suffix = ".exe";
    const bool exe =
        programPath.size() >= suffix.size() &&
        os::SameNameIgnoringCase(
            std::string_view(programPath).substr(programPath.size() - suffix.size()), suffix);
    return kUninstallerNames[exe ? 1 : 0];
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
    const std::optional<Backup> saved = ReadBackup(folders.game);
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
    // A new folder is created before the uninstaller goes in; both entries are flushed by
    // WriteBackup, which always runs when there was no backup.
    BackupFolderMade made;
    try {
        made.folder = CreateBackupFolder(folders.game);
        if (!folders.program.empty() && CopyUninstaller(folders)) {
            made.uninstaller = BackupFolderPath(folders.game) + UninstallerName(folders.program);
        }
        if (!saved || next != *saved || !unread.empty()) {
            WriteBackup(folders.game, next, unread);
        }
    } catch (...) {
        made.TakeBack(folders.game);
        throw;
    }
    unread.clear();  // the files it read are closed before they change

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        observer.StepStarted(step.status);
        if (i == plans.size()) {
            throw *planFailure;
        }
        const Paths paths = PathsOf(folders, step);
        switch (step.action) {
            case Action::BlockPatch:
            case Action::GuardedPatch:
                if (plans[i].update) {
                    UndoEarlierRun(paths.game, *next.Find(step.gameFile));
                }
                {
                    // Moved out, so that its memory goes once the routine is done.
                    const StepScript script = std::move(plans[i].script);
                    std::visit([&](const auto& held) { ApplyPatch(paths.game, held, observer); },
                               script);
                }
                break;
            case Action::Copy:
                // A failed copy is reported like any failed step, not taken for success.
                if (paths.carried != nullptr) {
                    os::WriteFileOver(paths.carried->bytes, paths.game);
                } else {
                    os::CopyFileOver(paths.script, paths.game);
                }
                break;
        }
    }
}

}  // namespace install
