/*
 * Converts text between the layer's UTF-8 and the wide strings of the W functions of the Windows
 * API, each way sizing its buffer with a first call that has no buffer and filling it with a
 * second call.
 */
#include "Win32Text.h"

namespace vcl::win32 {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The explicit length, not -1, means the input needs no terminating null and none is counted
    // into wideLength, so the string holds exactly the converted characters.
    const int length = static_cast<int>(utf8.size());
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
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

// Line breaks as the system's controls break lines.
std::wstring WideLines(const std::string& utf8) {
    std::wstring lines;
    // For example "a\nb" becomes L"a\r\nb"; every other character passes through unchanged.
    for (const wchar_t c : Wide(utf8)) {
        if (c == L'\n') {
            lines += L"\r\n";
        } else {
            lines += c;
        }
    }
    return lines;
}

}  // namespace vcl::win32
