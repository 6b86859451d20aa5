#include "Win32Window.h"

namespace vcl::win32 {

HINSTANCE Instance() {
    return ::GetModuleHandleW(nullptr);
}

SIZE ScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

// The top-left corner that centres a window of `size` on `centre`.
POINT CentredAt(POINT centre, SIZE size) {
    return {centre.x - size.cx / 2, centre.y - size.cy / 2};
}

SIZE WindowSize(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

constexpr wchar_t kPeerProperty[] = L"VornaPeer";

NativeWindow* NativeOf(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<NativeWindow*>(::GetPropW(window, kPeerProperty));
}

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
            if (lParam != 0) {
                if (NativeWindow* control = NativeOf(reinterpret_cast<HWND>(lParam))) {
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
