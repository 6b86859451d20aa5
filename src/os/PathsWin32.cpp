// Paths, folders and their entries on Windows. Paths are byte strings in the system's ANSI code
// page and go to the -A functions as they are; Windows matches names without regard to case by
// itself.

#include "WindowsApi.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "Mutation.h"
#include "Os.h"
#include "ReplaceTarget.h"
#include "Win32Error.h"
#include "Win32Path.h"

namespace os {

// The -A functions stop at MAX_PATH. A longer path goes to the -W function instead, converted as
// the -A function would (the ANSI code page) and made absolute in the "\\?\" form that lifts
// the limit.
std::wstring LongPath(const std::string& path) {
    const int length = static_cast<int>(path.size());
    const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    if (wideLength == 0) {
        throw EInOutError(EInOutError::kInvalidFilename);
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), wideLength);
    if (wide.rfind(L"\\\\?\\", 0) == 0) {
        return wide;
    }
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        throw LastError("GetFullPathNameW", EInOutError::kInvalidFilename);
    }
    std::wstring full(needed, L'\0');
    const DWORD fullLength = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (fullLength == 0) {
        throw LastError("GetFullPathNameW", EInOutError::kInvalidFilename);
    }
    if (fullLength >= needed) {  // the current folder changed in between
        throw EInOutError::WithoutSystemError(EInOutError::kInvalidFilename, "GetFullPathNameW");
    }
    full.resize(fullLength);
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    }
    return L"\\\\?\\" + full;
}

namespace {

bool IsMarkedReadOnly(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The names of the subfolders of `folder`, or of its files, sorted by byte value.
std::vector<std::string> EntriesOf(const std::string& folder, bool folders) {
    // An empty folder names the root of the current drive here.
    const std::string pattern =
        (folder.empty() ? std::string(1, '\\') : WithSeparator(folder)) + '*';
    WIN32_FIND_DATAA entry{};
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
            return names;  // an empty root has not even "." and ".."
        }
        throw ErrorOfFailedCall("FindFirstFileA", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    do {
        const std::string name = entry.cFileName;
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder == folders && name != "." && name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileA(search, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        throw ErrorOfFailedCall("FindNextFileA", static_cast<int>(error),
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
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void ReplaceTarget(const std::string& target, const std::string&,
                   const std::function<void(File& output)>& fill, CopyFlush) {
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // As for File::Open: Wine running as root would replace a read-only target.
        if (IsMarkedReadOnly(target) || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw EInOutError(EInOutError::kAccessDenied);
        }
        // A target another program holds without sharing is reported as opening it would be
        // ("I/O error 32"), before anything is written.
        File::Open(target, File::Access::Update).Close();
    }
    WriteDurably(target, fill, nullptr);
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void CreateFolder(const std::string& path) {
    NoteMutation();
    if (!::CreateDirectoryA(path.c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS && FolderExists(path)) {
            return;
        }
        throw ErrorOfFailedCall("CreateDirectoryA", static_cast<int>(error),
                                EInOutError::kAccessDenied);
    }
}

void RemoveFolder(const std::string& path) {
    NoteMutation();
    if (!::RemoveDirectoryA(path.c_str())) {
        throw LastError("RemoveDirectoryA", EInOutError::kAccessDenied);
    }
}

bool RemoveFile(const std::string& path) {
    NoteMutation();
    if (!::DeleteFileA(path.c_str())) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return false;
        }
        throw ErrorOfFailedCall("DeleteFileA", static_cast<int>(error), EInOutError::kAccessDenied);
    }
    return true;
}

void RenameOver(const std::string& source, const std::string& target) {
    NoteMutation();
    // Write-through: the call returns once the rename is on disk.
    if (!::MoveFileExA(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw LastError("MoveFileExA", EInOutError::kAccessDenied);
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
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw LastError("GetModuleFileNameA", EInOutError::kFileNotFound);
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
    return path;
}

std::string HomeFolder() {
    if (const char* profile = std::getenv("USERPROFILE"); profile != nullptr && *profile != '\0') {
        return profile;
    }
    const char* drive = std::getenv("HOMEDRIVE");
    const char* path = std::getenv("HOMEPATH");
    if (drive != nullptr && path != nullptr) {
        return std::string(drive) + path;
    }
    return "C:\\";
}

std::string CurrentFolder() {
    for (;;) {
        const DWORD needed = ::GetCurrentDirectoryA(0, nullptr);
        if (needed == 0) {
            throw LastError("GetCurrentDirectoryA", EInOutError::kFileNotFound);
        }
        std::string path(needed, '\0');
        const DWORD length = ::GetCurrentDirectoryA(needed, path.data());
        if (length == 0) {
            throw LastError("GetCurrentDirectoryA", EInOutError::kFileNotFound);
        }
        if (length < needed) {
            path.resize(length);
            return path;
        }
        // The folder changed in between and needs more room now.
    }
}

void SetCurrentFolder(const std::string& folder) {
    if (!::SetCurrentDirectoryA(folder.c_str())) {
        throw LastError("SetCurrentDirectoryA", EInOutError::kFileNotFound);
    }
}

std::vector<std::string> Subfolders(const std::string& folder) {
    return EntriesOf(folder, true);
}

}  // namespace os
