#include "ReadAhead.h"

#include <utility>

#include "BackupReader.h"
#include "InOutError.h"

namespace install {

ReadAhead::ReadAhead(const RunInputs& folders) {
    // One after another on the caller's thread: the hashing of the originals keeps the other
    // processors busy, and the three scripts take less time than the largest file's hash.
    for (const translation::Step& step : translation::Steps()) {
        Read one{&step, PathsOf(folders, step, std::string()), nullptr};
        try {
            one.script = RulesOf(step.kind).ReadScript(one.from);
        } catch (const EInOutError&) {
            // Left to the plan, which raises it when it comes to the step.
        }
        scripts_.push_back(std::move(one));
    }
}

std::shared_ptr<const StepScript> ReadAhead::TakeScript(const translation::Step& step,
                                                        const Paths& paths) {
    const std::lock_guard<std::mutex> hold(mutex_);
    for (Read& one : scripts_) {
        if (one.step == &step && one.from.script == paths.script &&
            one.from.carried == paths.carried) {
            return std::move(one.script);
        }
    }
    return nullptr;
}

void ReadAhead::KeepBackup(BackupAsRead read) {
    const std::lock_guard<std::mutex> hold(mutex_);
    backup_ = std::move(read);
}

std::optional<Backup> ReadAhead::TakeBackup(const std::string& gameFolder) {
    std::optional<BackupAsRead> earlier;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        earlier.swap(backup_);
    }
    return earlier ? ReadBackupAgain(gameFolder, std::move(*earlier)) : ReadBackup(gameFolder);
}

}  // namespace install
