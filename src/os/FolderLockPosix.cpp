// POSIX implementation of FolderLock.h: flock on a descriptor of the folder itself, so that no
// file is made for the lock. flock belongs to the open descriptor, not to the process: a second
// lock of the same process is refused like another process's, and the kernel drops the lock
// with the descriptor's last close, a killed process's included. The descriptor is not inherited
// by programs started meanwhile (the uninstaller's copy), which would keep the lock after us.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "FolderLock.h"
#include "Os.h"

namespace os {

std::optional<FolderLock> FolderLock::TryTake(const std::string& folder, const std::string&,
                                              Mode mode) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw ErrorOfFailedCall("open", errno, EInOutError::kFileNotFound);
    }
    FolderLock lock(descriptor);
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(descriptor, operation) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            return std::nullopt;
        }
        if (error != EINTR) {
            throw ErrorOfFailedCall("flock", error, EInOutError::kAccessDenied);
        }
    }
    return lock;
}

void FolderLock::Release(std::intptr_t handle) noexcept {
    // Closing the descriptor gives the lock up.
    ::close(static_cast<int>(handle));
}

}  // namespace os
