// The finder's view of the disk on Windows. Paths are UTF-8 and go to the -W functions
// (Win32Path.h), deep ones too.

#include "WindowsApi.h"

#include <algorithm>
#include <optional>

#include "Os.h"
#include "Probe.h"
#include "Win32Path.h"

namespace os {
namespace {

// What the finder reads comes from records others wrote: a path that is no UTF-8 is not there.
std::optional<std::wstring> SystemPathOf(const std::string& path) {
    // Any EInOutError from SystemPath becomes "no path", so every probe here treats such a place
    // as absent instead of raising.
    try {
        return SystemPath(path);
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

// WaitIfSilent runs before anything else, even for an empty path. An empty path or one that cannot
// be converted gives INVALID_FILE_ATTRIBUTES, which both IsRegularFile and IsFolderAt read as
// "nothing there".
DWORD AttributesOf(const std::string& path) {
    WaitIfSilent(path);
    const std::optional<std::wstring> systemPath = SystemPathOf(path);
    if (path.empty() || !systemPath) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return ::GetFileAttributesW(systemPath->c_str());
}

// The full path of `path` as GetFullPathNameW or GetLongPathNameW (`call`) gives it.
template <typename Call>
std::wstring Resolved(Call call, const std::wstring& path) {
    // The first call, with no buffer, asks for the size including the terminator. The second call
    // returns the length without it when the buffer was big enough; for example, needed 12 gives
    // length 11, kept as 11 characters. A length not below `needed` means the answer grew between
    // the calls, so both calls are made again. A zero from either call gives an empty result.
    for (;;) {
        const DWORD needed = call(path.c_str(), nullptr, 0);
        if (needed == 0) {
            return {};
        }
        std::wstring result(needed, L'\0');
        const DWORD length = call(path.c_str(), result.data(), needed);
        if (length == 0) {
            return {};
        }
        if (length < needed) {
            result.resize(length);
            return result;
        }
    }
}

}  // namespace

// Anything that is neither a folder nor a device counts as a regular file here.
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
    const std::optional<std::wstring> systemPath = SystemPathOf(path);
    // IsFolderAt returned true, so AttributesOf found a converted path; SystemPathOf succeeds here
    // too, and the dereference relies on that.
    const std::wstring full =
        Resolved([](const wchar_t* from, wchar_t* to,
                    DWORD size) { return ::GetFullPathNameW(from, size, to, nullptr); },
                 *systemPath);
    if (full.empty()) {
        return {};
    }
    // When the long-name lookup fails, the full path is kept as it is.
    const std::wstring longName = Resolved(&::GetLongPathNameW, full);
    std::string real = ProgramPath(longName.empty() ? full : longName);
    // Trailing separators are trimmed down to three characters at least, so "C:\Games\" becomes
    // "C:\Games" while a drive root "C:\" keeps its backslash.
    while (real.size() > 3 && (real.back() == '\\' || real.back() == '/')) {
        real.pop_back();
    }
    // Only ASCII letters are lowered. UTF-8 bytes of other letters are at least 0x80 and keep
    // their case.
    std::transform(real.begin(), real.end(), real.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return real;
}

// IsRegularFile has already waited and converted the path, which is what the dereference at
// CreateFileW relies on.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    if (!IsRegularFile(path)) {
        return std::nullopt;
    }
    const HANDLE file =
        ::CreateFileW(SystemPathOf(path)->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    // A file over `limit` gives nothing; for example, limit 4096 and size 5000 give nullopt.
    // Reading stops at the first failure or zero-byte read, and the result is cut to the bytes
    // actually read.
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
    // The pattern is built before the empty check; an empty folder is refused either way.
    const std::optional<std::wstring> pattern = SystemPathOf(WithSeparator(folder) + "*");
    if (folder.empty() || !pattern) {
        return names;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(pattern->c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    // FindFirstFileW already filled `entry`, so the do-while handles that first entry before
    // asking for the next one.
    do {
        const std::string name = Utf8Of(entry.cFileName);
        if (name == "." || name == "..") {
            continue;
        }
        // The limit counts only kept names and is applied in the system's order, before sorting.
        if (names.size() >= limit) {
            break;
        }
        names.push_back(name);
    } while (::FindNextFileW(search, &entry) != 0);
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace os
