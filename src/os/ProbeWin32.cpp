// The finder's view of the disk on Windows. Paths are bytes in the ANSI code page.

#include "WindowsApi.h"

#include <algorithm>

#include "Os.h"
#include "Probe.h"

namespace os {
namespace {

DWORD AttributesOf(const std::string& path) {
    WaitIfSilent(path);
    if (path.empty() || path.size() >= MAX_PATH) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return ::GetFileAttributesA(path.c_str());
}

}  // namespace

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsFolderAt(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string RealFolderPath(const std::string& path) {
    if (!IsFolderAt(path)) {
        return {};
    }
    // GetFinalPathNameByHandle, which resolves junctions, came with Vista; on XP the full path
    // and its long names are what the system can tell.
    char full[MAX_PATH];
    const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    char longName[MAX_PATH];
    const DWORD longLength = ::GetLongPathNameA(full, longName, MAX_PATH);
    std::string real = longLength != 0 && longLength < MAX_PATH ? std::string(longName, longLength)
                                                                : std::string(full, length);
    while (real.size() > 3 && (real.back() == '\\' || real.back() == '/')) {
        real.pop_back();
    }
    std::transform(real.begin(), real.end(), real.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return real;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    if (!IsRegularFile(path)) {
        return std::nullopt;
    }
    const HANDLE file =
        ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) != 0 && size.QuadPart >= 0 &&
        static_cast<unsigned long long>(size.QuadPart) <= limit) {
        std::string read(static_cast<std::size_t>(size.QuadPart), '\0');
        std::size_t done = 0;
        while (done < read.size()) {
            DWORD got = 0;
            if (::ReadFile(file, read.data() + done, static_cast<DWORD>(read.size() - done), &got,
                           nullptr) == 0 ||
                got == 0) {
                break;
            }
            done += got;
        }
        read.resize(done);
        bytes = std::move(read);
    }
    ::CloseHandle(file);
    return bytes;
}

std::vector<std::string> EntriesIn(const std::string& folder, std::size_t limit) {
    WaitIfSilent(folder);
    std::vector<std::string> names;
    const std::string pattern = WithSeparator(folder) + "*";
    if (folder.empty() || pattern.size() >= MAX_PATH) {
        return names;
    }
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        if (names.size() >= limit) {
            break;
        }
        names.push_back(name);
    } while (::FindNextFileA(search, &entry) != 0);
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace os
