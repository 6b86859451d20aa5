// Paths between the program (UTF-8) and the Windows system (UTF-16, "\\?\" for deep ones).

#include "WindowsApi.h"

#include <string>

#include "Os.h"
#include "Win32Error.h"
#include "Win32Path.h"

namespace os {
namespace {

// rfind starting at position 0 can only match at the front, so this tests for a prefix without
// searching the rest of the text.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The first call, given no buffer, returns the size needed including the terminating null. The
// second returns the length without it when it fits. Example: a needed 12 gives 11, which is less,
// so the string is cut to 11 units and loses the null's slot.
std::wstring FullPath(const std::wstring& path) {
    for (;;) {
        const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
        if (needed == 0) {
            throw LastError("GetFullPathNameW", EInOutError::kInvalidFilename);
        }
        std::wstring full(needed, L'\0');
        const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
        if (length == 0) {
            throw LastError("GetFullPathNameW", EInOutError::kInvalidFilename);
        }
        if (length < needed) {
            full.resize(length);
            return full;
        }
        // The current folder changed in between and needs more room now.
    }
}

}  // namespace

std::wstring WideOf(std::string_view utf8) {
    // An empty input would make the conversion call return 0, which below counts as failure, so it
    // is answered here.
    if (utf8.empty()) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    // MB_ERR_INVALID_CHARS makes ill-formed UTF-8 return 0. The input length is passed explicitly,
    // so the count includes no terminating null and the string below holds exactly the text.
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (wideLength == 0) {
        throw EInOutError(EInOutError::kInvalidFilename);
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                          wideLength);
    return wide;
}

std::string Utf8Of(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int utf8Length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), utf8Length, nullptr,
                          nullptr);
    return utf8;
}

std::wstring SystemPath(const std::string& path) {
    std::wstring wide = WideOf(path);
    // Example: a relative path of 300 units is made absolute against the current folder and gets
    // "\\?\" in front, while one of 100 units comes back unchanged.
    if (wide.size() < kDeepPathLength || StartsWith(wide, L"\\\\?\\")) {
        return wide;
    }
    // The "\\?\" form is taken as it stands: no '/', no "..", no relative part.
    std::wstring full = FullPath(wide);
    for (wchar_t& c : full) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (StartsWith(full, L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    }
    return L"\\\\?\\" + full;
}

std::string ProgramPath(std::wstring_view systemPath) {
    // The UNC prefix is tried first because it also starts with "\\?\". For "\\?\UNC\srv\share",
    // its eight prefix units are dropped and "\\" is put back, giving "\\srv\share".
    if (systemPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return "\\\\" + Utf8Of(systemPath.substr(8));
    }
    if (systemPath.rfind(L"\\\\?\\", 0) == 0) {
        return Utf8Of(systemPath.substr(4));
    }
    return Utf8Of(systemPath);
}

}  // namespace os
