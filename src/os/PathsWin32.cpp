// Paths, folders and their entries on Windows. Paths are UTF-8 and go to the -W functions
// (Win32Path.h); Windows matches names without regard to case by itself. Renames and removals
// wait out a file held for a moment (HeldFiles.h).

#include "WindowsApi.h"

#include <algorithm>
#include <functional>
#include <string>

#include "HeldFiles.h"
#include "Mutation.h"
#include "Os.h"
#include "ReplaceTarget.h"
#include "Win32Error.h"
#include "Win32Path.h"

namespace os {

namespace {

DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesW(SystemPath(path).c_str());
}

bool IsMarkedReadOnly(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The names of the subfolders of `folder`, or of its files, sorted by byte value (of UTF-8).
std::vector<std::string> EntriesOf(const std::string& folder, bool folders) {
    // An empty folder names the root of the current drive here.
    const std::string pattern =
        (folder.empty() ? std::string(1, '\\') : WithSeparator(folder)) + '*';
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW(SystemPath(pattern).c_str(), &entry);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
            return names;  // an empty root has not even "." and ".."
        }
        throw ErrorOfFailedCall("FindFirstFileW", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    do {
        const std::string name = Utf8Of(entry.cFileName);
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder == folders && name != "." && name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(search, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        throw ErrorOfFailedCall("FindNextFileW", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

char PathSeparator() {
    return '\\';
}

std::string ResolveIgnoringCase(const std::string& folder, const std::string& relative) {
    return folder + relative;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void ReplaceTarget(const std::string& target, const std::string&,
                   const std::function<void(File& output)>& fill, CopyFlush) {
    const DWORD attributes = AttributesOf(target);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // As for File::Open: Wine running as root would replace a read-only target.
        if (IsMarkedReadOnly(target) || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw EInOutError(EInOutError::kAccessDenied);
        }
        // A target another program holds (past the wait) is reported before anything is
        // written: opened as the rename over it needs it, for writing and deletion.
        if (IsHeldByAnotherProgram(target)) {
            throw ErrorFromSystem(ERROR_SHARING_VIOLATION);
        }
    }
    WriteDurably(target, fill, nullptr);
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void CreateFolder(const std::string& path) {
    NoteMutation();
    if (!::CreateDirectoryW(SystemPath(path).c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS && FolderExists(path)) {
            return;
        }
        throw ErrorOfFailedCall("CreateDirectoryW", static_cast<int>(error),
                                EInOutError::kAccessDenied);
    }
}

void RemoveFolder(const std::string& path) {
    NoteMutation();
    if (!::RemoveDirectoryW(SystemPath(path).c_str())) {
        throw LastError("RemoveDirectoryW", EInOutError::kAccessDenied);
    }
}

bool RemoveFile(const std::string& path) {
    NoteMutation();
    const std::wstring systemPath = SystemPath(path);
    const DWORD error = RetryWhileHeld(path, [&]() -> DWORD {
        return ::DeleteFileW(systemPath.c_str()) ? ERROR_SUCCESS : ::GetLastError();
    });
    if (error == ERROR_FILE_NOT_FOUND) {
        return false;
    }
    if (error != ERROR_SUCCESS) {
        throw ErrorOfFailedCall("DeleteFileW", static_cast<int>(error), EInOutError::kAccessDenied);
    }
    return true;
}

void RenameOver(const std::string& source, const std::string& target) {
    NoteMutation();
    // Write-through: the call returns once the rename is on disk.
    const std::wstring from = SystemPath(source);
    const std::wstring to = SystemPath(target);
    // A hold on either file counts: the new one a scanner looks at, the old one a program keeps.
    const DWORD error = RetryWhileHeld(source, [&]() -> DWORD {
        return ::MoveFileExW(from.c_str(), to.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? ERROR_SUCCESS
                   : ::GetLastError();
    });
    if (error != ERROR_SUCCESS) {
        throw ErrorOfFailedCall("MoveFileExW", static_cast<int>(error), EInOutError::kAccessDenied);
    }
}

void FlushFolder(const std::string&) {
    // Windows has no flush of a folder for a program without backup rights; RenameOver writes
    // its rename through, and a file's own flush carries its entry.
    NoteMutation();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    return EntriesOf(folder, false);
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw LastError("GetModuleFileNameW", EInOutError::kFileNotFound);
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
    // A program started by a deep path is named in the "\\?\" form.
    return ProgramPath(path);
}

namespace {

// The environment's variable `name`, empty when it is not set.
std::string Environment(const wchar_t* name) {
    const DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) {
        return {};
    }
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), needed);
    if (length == 0 || length >= needed) {
        return {};
    }
    value.resize(length);
    return Utf8Of(value);
}

}  // namespace

std::string HomeFolder() {
    if (std::string profile = Environment(L"USERPROFILE"); !profile.empty()) {
        return profile;
    }
    const std::string drive = Environment(L"HOMEDRIVE");
    const std::string path = Environment(L"HOMEPATH");
    if (!drive.empty() && !path.empty()) {
        return drive + path;
    }
    return "C:\\";
}

std::string CurrentFolder() {
    for (;;) {
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) {
            throw LastError("GetCurrentDirectoryW", EInOutError::kFileNotFound);
        }
        std::wstring path(needed, L'\0');
        const DWORD length = ::GetCurrentDirectoryW(needed, path.data());
        if (length == 0) {
            throw LastError("GetCurrentDirectoryW", EInOutError::kFileNotFound);
        }
        if (length < needed) {
            path.resize(length);
            return Utf8Of(path);
        }
        // The folder changed in between and needs more room now.
    }
}

void SetCurrentFolder(const std::string& folder) {
    // The current folder keeps to MAX_PATH on every Windows: the plain form.
    if (!::SetCurrentDirectoryW(WideOf(folder).c_str())) {
        throw LastError("SetCurrentDirectoryW", EInOutError::kFileNotFound);
    }
}

std::vector<std::string> Subfolders(const std::string& folder) {
    return EntriesOf(folder, true);
}

}  // namespace os
