// Volumes on Windows: the drive roots.

#include "WindowsApi.h"

#include <string>

#include "Os.h"
#include "Win32Error.h"
#include "Win32Path.h"

namespace os {

std::string FromWindowsPath(const std::string& windowsPath) {
    return windowsPath;
}

std::vector<std::string> Volumes() {
    std::wstring buffer(256, L'\0');
    for (;;) {
        // A system without a drive letter fails here without an error number (Wine whose mount
        // manager is not running): cleared first, so that no earlier call's number is read.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            throw LastError("GetLogicalDriveStringsW", EInOutError::kFileNotFound);
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length + 1);
    }
    // "A:\", "C:\", ... each ended by a zero byte.
    std::vector<std::string> volumes;
    std::size_t start = 0;
    while (start < buffer.size()) {
        const std::size_t end = buffer.find(L'\0', start);
        const std::size_t stop = end == std::string::npos ? buffer.size() : end;
        if (stop > start) {
            volumes.push_back(Utf8Of(buffer.substr(start, stop - start)));
        }
        start = stop + 1;
    }
    return volumes;
}

}  // namespace os
