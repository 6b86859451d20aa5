// The POSIX system's errors in the installer's numbering.

#include <cerrno>

#include "Os.h"
#include "PosixError.h"

namespace os {

EInOutError ErrnoError(const char* call, int code) {
    return ErrorOfFailedCall(call, errno, code);
}

EInOutError ErrorFromSystem(int systemError) {
    switch (systemError) {
        case ENOENT:
            return EInOutError::Mapped(EInOutError::kFileNotFound, systemError);
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return EInOutError::Mapped(EInOutError::kInvalidFilename, systemError);
        case EMFILE:
        case ENFILE:
            return EInOutError::Mapped(EInOutError::kTooManyOpenFiles, systemError);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return EInOutError::Mapped(EInOutError::kAccessDenied, systemError);
        case ENOSPC:
        case EDQUOT:
            return EInOutError::Mapped(EInOutError::kDiskFull, systemError);
        default:
            // The number is the system's own; it may collide with a code of the table (EIO is 5),
            // so the message must not come from the table.
            return EInOutError::Unmapped(systemError);
    }
}

// A POSIX system lets every program open a file beside another: nothing is held, nothing waits.

void WatchHeldFiles(HeldFileWatcher*) {}

bool IsHeldByAnotherProgram(const std::string&) {
    return false;
}

bool IsHeldFileError(const EInOutError&) {
    return false;
}

}  // namespace os
