// POSIX implementation of the rights part of Os.h: whether the process may create files in a
// folder, and whether it runs with the administrator's (root's) rights. No system here starts a
// program with more rights on the user's word, so none is offered.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Os.h"
#include "PosixError.h"

namespace os {

CreateAccess MayCreateFilesIn(const std::string& folder) {
    const std::string stem =
        WithSeparator(folder) + ".vorna-zkouska-zapisu-" + std::to_string(::getpid()) + '-';
    // Another process's probe of the same name (another pid namespace) is stepped around.
    for (int attempt = 0;; ++attempt) {
        const std::string probe = stem + std::to_string(attempt);
        const int descriptor =
            ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor >= 0) {
            ::close(descriptor);
            if (::unlink(probe.c_str()) != 0) {
                throw ErrnoError("unlink", EInOutError::kAccessDenied);
            }
            return CreateAccess::Allowed;
        }
        switch (errno) {
            case EEXIST:
                if (attempt < 100) {
                    continue;
                }
                break;
            case EACCES:
            case EPERM:
                return CreateAccess::Denied;
            case EROFS:
                return CreateAccess::ReadOnlyMedium;
            default:
                break;
        }
        throw ErrnoError("open", EInOutError::kAccessDenied);
    }
}

Elevation ProcessElevation() {
    return ::geteuid() == 0 ? Elevation::Elevated : Elevation::NotElevated;
}

bool CanStartElevated() {
    return false;
}

bool StartProgramElevated(const std::string&, const std::vector<std::string>&) {
    // CanStartElevated() says no: nobody asks.
    throw EInOutError(EInOutError::kAccessDenied);
}

}  // namespace os
