// Prints what a user sees in the program's windows, for the end-to-end test to read: every
// visible top-level window of the desktop whose title contains the argument, then each of its
// controls, one line each, in UTF-8:
//
//   window <TAB> title
//   control <TAB> class <TAB> enabled|disabled <TAB> text
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The window's text, asked of its own process.
std::string TextOf(HWND window) {
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, sizeof(buffer) / sizeof(buffer[0]),
                          reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &copied);
    std::string text = Utf8(buffer);
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';  // one line per control
        }
    }
    return text;
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return Utf8(name);
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (::IsWindowVisible(control)) {
        std::printf("control\t%s\t%s\t%s\n", ClassOf(control).c_str(),
                    ::IsWindowEnabled(control) ? "enabled" : "disabled", TextOf(control).c_str());
    }
    return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM filter) {
    const std::string title = TextOf(window);
    const auto* part = reinterpret_cast<const std::string*>(filter);
    if (::IsWindowVisible(window) && title.find(*part) != std::string::npos) {
        std::printf("window\t%s\n", title.c_str());
        ::EnumChildWindows(window, &PrintControl, 0);
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    ::EnumWindows(&PrintWindow, reinterpret_cast<LPARAM>(&part));
    std::fflush(stdout);
    return 0;
}
