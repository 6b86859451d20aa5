#include "Install.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Backup.h"
#include "BackupFolder.h"
#include "BackupReader.h"
#include "BackupWriter.h"
#include "InOutError.h"
#include "Os.h"
#include "Plan.h"
#include "ReadAhead.h"
#include "RunLock.h"
#include "RunTexts.h"
#include "StepRules.h"
#include "Steps.h"

namespace install {

void Install(const RunInputs& folders, Observer& observer) {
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
    const auto steps = translation::Steps();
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
        observer.StepStarted(StepStatus(steps.front()));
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
        const translation::Step& step = steps[i];
        observer.StepStarted(StepStatus(step));
        if (i == plans.size()) {
            throw *planFailure;
        }
        RulesOf(step.kind).Apply(plans[i], *next.Find(step.gameFile), observer);
    }
}

}  // namespace install
