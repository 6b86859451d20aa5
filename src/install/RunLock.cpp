#include "RunLock.h"

#include <optional>
#include <utility>

#include "InOutError.h"

namespace install {

const char* RunLockName() {
    // Beside the backup folder, not in it: a restore removes that folder while it holds the lock.
    return "cestina-zaloha.lock";
}

os::FolderLock LockGameFolder(const std::string& gameFolder, os::FolderLock::Mode mode) {
    std::optional<os::FolderLock> lock = os::FolderLock::TryTake(gameFolder, RunLockName(), mode);
    if (!lock) {
        throw EInOutError(EInOutError::kFolderBusy);
    }
    return std::move(*lock);
}

}  // namespace install
