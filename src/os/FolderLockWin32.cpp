// Windows implementation of FolderLock.h: a lock file in the folder, opened with
// FILE_FLAG_DELETE_ON_CLOSE so that the system removes it with its last handle, a killed
// process's too. A folder itself cannot be locked there.
//
// The share mode is what excludes: an exclusive holder shares nothing, a shared one shares
// reading (and the deletion every opener of a delete-on-close file must allow), so shared
// holders open beside each other and any open against the other mode fails at once with a
// sharing violation, before it has a handle; a refused run thus never touches the file. The byte
// lock (LockFileEx) is taken besides in the same mode, so that the lock does not rest on share
// modes alone (Wine hands byte locks on to the Unix file). A file left by a power cut holds no
// lock: it is opened and locked as a new one, and goes with this handle.
//
// Only functions that Windows XP has.

#include "WindowsApi.h"

#include "FolderLock.h"
#include "Os.h"
#include "Win32Path.h"

namespace os {
namespace {

// Whether the lock file is there although it could not be opened: after the first holder of
// several closes it, Windows refuses new opens ("delete pending") until the last one does.
bool LockFileIsThere(const std::wstring& path) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

std::optional<FolderLock> FolderLock::TryTake(const std::string& folder,
                                              const std::string& lockName, Mode mode) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    const std::wstring lockPath = SystemPath(path + lockName);
    const bool exclusive = mode == Mode::Exclusive;
    const DWORD access = exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD share = exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_DELETE;
    // Not inherited (no security attributes): a program started meanwhile does not keep it.
    const HANDLE handle = ::CreateFileW(lockPath.c_str(), access, share, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION ||
            (error == ERROR_ACCESS_DENIED && LockFileIsThere(lockPath))) {
            return std::nullopt;
        }
        // A reader where this user may create nothing (a read-only medium, a folder of another
        // user's) goes on without the file: this user could not change the folder anyway.
        if (!exclusive && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)) {
            return FolderLock(kNoHandle);
        }
        throw ErrorOfFailedCall("CreateFileW", static_cast<int>(error), EInOutError::kAccessDenied);
    }
    FolderLock lock(reinterpret_cast<std::intptr_t>(handle));
    OVERLAPPED first = {};
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? static_cast<DWORD>(LOCKFILE_EXCLUSIVE_LOCK) : 0);
    if (!::LockFileEx(handle, flags, 0, 1, 0, &first)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION) {
            return std::nullopt;
        }
        throw ErrorOfFailedCall("LockFileEx", static_cast<int>(error), EInOutError::kAccessDenied);
    }
    return lock;
}

void FolderLock::Release(std::intptr_t handle) noexcept {
    // Closing the last handle gives up the byte lock and removes the file.
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace os
