/*
 * Helpers shared by the backend's windows: creating a window that throws an error naming its class
 * and the system's error code, placement arithmetic, and a window property that links a window to
 * its NativeWindow. RouteToControl reads that property to hand a container's WM_COMMAND and
 * WM_DRAWITEM to the control's own object. A container's window procedure can pass it these
 * messages and fall back on its own handling when it returns false.
 */
#include "Win32Window.h"

#include <stdexcept>

#include "Win32Text.h"

namespace vcl::win32 {

std::string SystemFailure(const std::string& what, DWORD error) {
    return what + ": chyba systemu " + std::to_string(error);
}

HWND CreateNativeWindow(DWORD exStyle, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                        int left, int top, int width, int height, HWND parent) {
    HWND window = ::CreateWindowExW(exStyle, windowClass, text, style, left, top, width, height,
                                    parent, nullptr, Instance(), nullptr);
    if (window == nullptr) {
        throw std::runtime_error(
            SystemFailure("Okno tridy " + Utf8(windowClass) + " nelze vytvorit", ::GetLastError()));
    }
    return window;
}

HINSTANCE Instance() {
    return ::GetModuleHandleW(nullptr);
}

SIZE ScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

// The top-left corner that centres a window of `size` on `centre`.
POINT CentredAt(POINT centre, SIZE size) {
    // Integer halves: centre (800, 450) and size 300 by 200 give (650, 350); an odd size drops the
    // half pixel.
    return {centre.x - size.cx / 2, centre.y - size.cy / 2};
}

SIZE WindowSize(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Attach and NativeOf must use the same name, or no message finds its peer.
constexpr wchar_t kPeerProperty[] = L"VornaPeer";

NativeWindow* NativeOf(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<NativeWindow*>(::GetPropW(window, kPeerProperty));
}

// A null native removes the property, so NativeOf then returns null for that window and
// RouteToControl leaves its messages to the container.
void Attach(HWND window, NativeWindow* native) {
    if (native != nullptr) {
        ::SetPropW(window, kPeerProperty, native);
    } else {
        ::RemovePropW(window, kPeerProperty);
    }
}

// The notifications a container receives for its controls go to the controls' peers.
bool RouteToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            // A zero lParam marks a menu or accelerator command, which has no control window to
            // look up.
            if (lParam != 0) {
                if (NativeWindow* control = NativeOf(reinterpret_cast<HWND>(lParam))) {
                    // The high word of wParam is the control's notification code, such as
                    // BN_CLICKED.
                    control->OnCommand(HIWORD(wParam));
                    result = 0;
                    return true;
                }
            }
            return false;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (NativeWindow* control = NativeOf(item->hwndItem)) {
                control->OnDrawItem(*item);
                // TRUE tells the system the item was drawn.
                result = TRUE;
                return true;
            }
            return false;
        }
        case WM_MEASUREITEM: {
            // Sent while the list box is being created; its peer sets the real height after.
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item->itemHeight = 16;
            result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace vcl::win32
