// Prints what a user sees in the program's windows, for the end-to-end test to read: every
// visible top-level window of the desktop whose title contains the argument, then each of its
// controls, one line each, in UTF-8:
//
//   window <TAB> title
//   frame <TAB> client width x height <TAB> the frame's parts, comma-separated
//   control <TAB> class <TAB> enabled|disabled <TAB> text
//   progress <TAB> position <TAB> minimum <TAB> maximum       (for a progress bar)
//
// A window of no size is not seen and not listed. With the argument --taskbar it prints instead
// the windows that the task bar shows a button for, one line each:
//
//   taskbar <TAB> title
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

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

std::string FrameOf(HWND window) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    std::string parts;
    const auto add = [&parts](bool has, const char* part) {
        if (has) {
            parts += parts.empty() ? part : std::string(",") + part;
        }
    };
    add((style & WS_CAPTION) == WS_CAPTION, "caption");
    add((style & WS_SYSMENU) != 0, "sysmenu");
    add((style & WS_MINIMIZEBOX) != 0, "minimize");
    add((style & WS_MAXIMIZEBOX) != 0, "maximize");
    add((style & WS_THICKFRAME) != 0, "sizable");
    add((exStyle & WS_EX_DLGMODALFRAME) != 0, "dialogframe");
    add((exStyle & WS_EX_TOOLWINDOW) != 0, "toolwindow");
    RECT client{};
    ::GetClientRect(window, &client);
    return std::to_string(client.right) + "x" + std::to_string(client.bottom) + "\t" + parts;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (!::IsWindowVisible(control)) {
        return TRUE;
    }
    const std::string className = ClassOf(control);
    std::printf("control\t%s\t%s\t%s\n", className.c_str(),
                ::IsWindowEnabled(control) ? "enabled" : "disabled", TextOf(control).c_str());
    if (className == "msctls_progress32") {
        // Asked by value: a pointer would not reach the other process.
        const auto low = ::SendMessageW(control, PBM_GETRANGE, TRUE, 0);
        const auto high = ::SendMessageW(control, PBM_GETRANGE, FALSE, 0);
        const auto position = ::SendMessageW(control, PBM_GETPOS, 0, 0);
        std::printf("progress\t%ld\t%ld\t%ld\n", static_cast<long>(position),
                    static_cast<long>(low), static_cast<long>(high));
    }
    return TRUE;
}

bool HasNoSize(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM filter) {
    const std::string title = TextOf(window);
    const auto* part = reinterpret_cast<const std::string*>(filter);
    if (::IsWindowVisible(window) && !HasNoSize(window) && title.find(*part) != std::string::npos) {
        std::printf("window\t%s\n", title.c_str());
        std::printf("frame\t%s\n", FrameOf(window).c_str());
        ::EnumChildWindows(window, &PrintControl, 0);
    }
    return TRUE;
}

// The task bar's rule: a button for each visible window that nothing owns, unless it is a tool
// window, and for each visible window that asks for one (WS_EX_APPWINDOW); its size does not
// matter.
BOOL CALLBACK PrintTaskBarButton(HWND window, LPARAM) {
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    const bool owned = ::GetWindow(window, GW_OWNER) != nullptr;
    if (::IsWindowVisible(window) &&
        ((exStyle & WS_EX_APPWINDOW) != 0 || (!owned && (exStyle & WS_EX_TOOLWINDOW) == 0))) {
        std::printf("taskbar\t%s\n", TextOf(window).c_str());
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    if (part == "--taskbar") {
        ::EnumWindows(&PrintTaskBarButton, 0);
        std::fflush(stdout);
        return 0;
    }
    ::EnumWindows(&PrintWindow, reinterpret_cast<LPARAM>(&part));
    std::fflush(stdout);
    return 0;
}
