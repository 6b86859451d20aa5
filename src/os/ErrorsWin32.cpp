// The Windows system's errors in the installer's numbering.

#include "WindowsApi.h"

#include "Os.h"
#include "Win32Error.h"

namespace os {

EInOutError LastError(const char* call, int code) {
    return ErrorOfFailedCall(call, static_cast<int>(::GetLastError()), code);
}

EInOutError ErrorFromSystem(int systemError) {
    switch (systemError) {
        // The system's numbers of these four are the table's own.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_TOO_MANY_OPEN_FILES:
        case ERROR_ACCESS_DENIED:
            return EInOutError::Mapped(systemError, systemError);
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BAD_PATHNAME:
            return EInOutError::Mapped(EInOutError::kInvalidFilename, systemError);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return EInOutError::Mapped(EInOutError::kDiskFull, systemError);
        default:
            // A sharing violation reads "I/O error 32", a negative seek "I/O error 131". A number
            // that happens to be one of the table's own (100, 101, 106) still means the system's
            // error, so its message must not come from the table.
            return EInOutError::Unmapped(systemError);
    }
}

}  // namespace os
