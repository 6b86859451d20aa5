#include "Plan.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <memory>
#include <span>

#include "OriginalFile.h"
#include "Update.h"

namespace install {
namespace {

// `count` bytes of `file` at `offset`, zero past its end.
void ReadFully(const os::File& file, std::int64_t offset, char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got =
            file.ReadAt(offset + static_cast<std::int64_t>(done), out + done, count - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    std::fill(out + done, out + count, '\0');
}

FilePlan PlanPatch(const Step& step, const Paths& paths, const FileBackup* saved) {
    // The routine's own first failure, before anything is written: it opens the game file for
    // writing, then reads the script.
    os::File::Open(paths.game, os::File::Access::Update).Close();
    FilePlan plan{FileBackup{}, false, ReadStepScript(step, paths), std::nullopt};
    if (saved != nullptr && PlanUpdate(paths, *saved, plan)) {
        return plan;
    }
    // First changed by this run, or changed elsewhere since the backup: the file as it stands is
    // the original from now on. It is read as the backup is written, for its hash and the
    // original bytes of its ranges, before any run changes it.
    plan.backup.name = step.gameFile;
    auto file =
        std::make_shared<os::File>(os::File::Open(paths.game, os::File::Access::ReadShared));
    plan.backup.original.size = file->Size();
    UnreadRanges unread;
    unread.name = step.gameFile;
    unread.spans = SpansOf(plan.script, plan.backup.original.size);
    unread.read = [file](std::int64_t offset, char* out, std::size_t count) {
        ReadFully(*file, offset, out, count);
    };
    plan.unread = std::move(unread);
    return plan;
}

FilePlan PlanCopy(const Step& step, const Paths& paths, const FileBackup* saved) {
    const bool exists = os::FileExists(paths.game);
    const std::string current = exists ? os::ReadWholeFile(paths.game) : std::string();
    const Fingerprint now = FingerprintOfBytes(current);
    // The backup still holds the original when the file is missing, is the original, or is a
    // sound file this program put there.
    const bool keep =
        saved != nullptr && saved->whole &&
        (!exists || (saved->existed && now == saved->original) || Holds(saved->installed, now));
    FilePlan plan;
    if (keep) {
        plan.backup = *saved;
    } else {
        plan.backup.name = step.gameFile;
        plan.backup.existed = exists;
        plan.backup.whole = true;
        plan.backup.original = now;
        if (!current.empty()) {
            plan.backup.ranges.push_back({0, current});
        }
    }
    // The copy is recognised as this program's later, after a newer int folder has come.
    if (const std::optional<Fingerprint> copied = FingerprintOfScript(paths)) {
        if (!Holds(plan.backup.installed, *copied)) {
            plan.backup.installed.push_back(*copied);
        }
    }
    return plan;
}

}  // namespace

InstallationPlan PlanInstallation(const Folders& folders, const std::optional<Backup>& saved) {
    const auto steps = Steps();
    const auto planOf = [&folders, &saved](const Step& step) {
        const Paths paths = PathsOf(folders, step);
        const FileBackup* entry = saved ? saved->Find(step.gameFile) : nullptr;
        return step.action == Action::Copy ? PlanCopy(step, paths, entry)
                                           : PlanPatch(step, paths, entry);
    };
    // Reading the scripts is most of the plan's time: the first step's, the block script, is
    // read on a second thread while this one reads the others, the guarded ones taking more
    // time a byte. Planning only reads. Without a thread to be had, the first is planned when
    // it is asked for; its failure still comes first.
    const auto planSteps = [&planOf](std::span<const Step> some) {
        InstallationPlan planned;
        for (const Step& step : some) {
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
