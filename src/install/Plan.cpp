#include "Plan.h"

#include <future>
#include <iterator>
#include <span>

#include "ReadAhead.h"

namespace install {

InstallationPlan PlanInstallation(const RunInputs& folders, const std::optional<Backup>& saved) {
    const auto steps = translation::Steps();
    const auto planOf = [&folders, &saved](const translation::Step& step) {
        Paths paths = PathsOf(folders, step);
        if (folders.readAhead) {
            paths.readAhead = folders.readAhead->TakeScript(step, paths);
        }
        const BackupEntry* entry = saved ? saved->Find(step.gameFile) : nullptr;
        return RulesOf(step.kind).Plan(step, paths, entry);
    };
    // Reading the scripts (those not read ahead) is most of the plan's time: the first step's,
    // the block script, is read on a second thread while this one reads the others, the guarded
    // ones taking more time a byte. Planning only reads. Without a thread to be had, the first is
    // planned when it is asked for; its failure still comes first.
    const auto planSteps = [&planOf](std::span<const translation::Step> some) {
        InstallationPlan planned;
        for (const translation::Step& step : some) {
            try {
                planned.files.push_back(planOf(step));
            } catch (const EInOutError& error) {
                planned.failure = error;
                break;
            }
        }
        return planned;
    };
    std::future<InstallationPlan> first =
        std::async(std::launch::async | std::launch::deferred, planSteps, steps.first(1));
    InstallationPlan rest = planSteps(steps.subspan(1));
    InstallationPlan plan = first.get();
    if (!plan.failure) {
        std::move(rest.files.begin(), rest.files.end(), std::back_inserter(plan.files));
        plan.failure = rest.failure;
    }
    return plan;
}

}  // namespace install
