#include "FileHolds.h"

#include <vector>

#include "BackupFolder.h"
#include "PathInText.h"
#include "Steps.h"

namespace install {
namespace {

std::string NameOf(const std::string& path) {
    return path.substr(os::FolderOf(path).size());
}

}  // namespace

WaitsShown::WaitsShown(Observer& observer) : observer_(observer) {
    os::WatchHeldFiles(this);
}

WaitsShown::~WaitsShown() {
    os::WatchHeldFiles(nullptr);
}

void WaitsShown::StepStarted(const std::string& status) {
    status_ = status;
    observer_.StepStarted(status);
}

void WaitsShown::Waiting(const std::string& path) {
    observer_.StepStarted(WaitingForFileText(NameOf(path)));
}

void WaitsShown::WaitOver(const std::string&) {
    if (!status_.empty()) {
        observer_.StepStarted(status_);
    }
}

std::optional<EInOutError> HeldFileErrorOf(const EInOutError& error, const std::string& name,
                                           RunKind run, HeldWhen when) {
    if (!os::IsHeldFileError(error)) {
        return std::nullopt;
    }
    return EInOutError(EInOutError::kFileHeld, HeldFileText(name, run, when));
}

void RefuseHeldFiles(const std::string& gameFolder, RunKind run, Observer& observer) {
    const WaitsShown shown(observer);
    const std::string game = os::WithSeparator(gameFolder);
    std::vector<std::string> names;
    for (const translation::Step& step : translation::Steps()) {
        names.push_back(step.gameFile);
    }
    // The backup folder's files are replaced or removed too.
    const std::string backup = game + BackupFolderName() + os::PathSeparator();
    if (os::FolderExists(backup)) {
        for (const std::string& file : os::FilesIn(backup)) {
            names.push_back(std::string(BackupFolderName()) + os::PathSeparator() + file);
        }
    }
    // The uninstaller run in place (--restore by cestina-zaloha's own copy) holds its own file;
    // the run leaves that file alone.
    // Its path may name the folder otherwise than the game folder's (another drive letter for
    // the same folder), so it is known by being a file of the backup folder with its name.
    const std::string running = os::ExecutablePath();
    const std::string runningName = running.substr(running.find_last_of("\\/") + 1);
    for (const std::string& name : names) {
        const std::string path = os::ResolveIgnoringCase(game, name);
        const bool inBackupFolder =
            name.size() > runningName.size() && name.rfind(BackupFolderName(), 0) == 0;
        if (os::SameNameIgnoringCase(path, running) ||
            (inBackupFolder && os::SameNameIgnoringCase(
                                   name.substr(name.size() - runningName.size()), runningName))) {
            continue;
        }
        if (os::FileExists(path) && os::IsHeldByAnotherProgram(path)) {
            throw EInOutError(EInOutError::kFileHeld,
                              HeldFileText(name, run, HeldWhen::BeforeChanges));
        }
    }
}

}  // namespace install
