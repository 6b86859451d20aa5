#include "Win32ApplicationWindow.h"

#include <memory>

#include "Win32Text.h"

namespace vcl::win32 {
namespace {

// A caption and a system menu with a minimize box, so that the task bar's button offers
// minimize and close; no size, so that nothing of it is seen on the screen.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
// Asks the window, after an activation, to pass it on to the window the user last used.
constexpr UINT kPassActivation = WM_APP + 10;
// Runs the call that its lParam holds (and owns).
constexpr UINT kRunCall = WM_APP + 11;

}  // namespace

ApplicationWindow::ApplicationWindow() {
    const SIZE screen = ScreenSize();
    handle_ = CreateNativeWindow(0, kApplicationClass, L"", kStyle, screen.cx / 2, screen.cy / 2, 0,
                                 0, nullptr);
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ApplicationWindow::~ApplicationWindow() {
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    ::DestroyWindow(handle_);
}

void ApplicationWindow::SetTitle(const std::string& utf8) {
    ::SetWindowTextW(handle_, Wide(utf8).c_str());
}

bool ApplicationWindow::PostCall(HWND window, std::function<void()> call) {
    auto* held = new std::function<void()>(std::move(call));
    if (::PostMessageW(window, kRunCall, 0, reinterpret_cast<LPARAM>(held)) == 0) {
        delete held;
        return false;
    }
    return true;
}

LRESULT CALLBACK ApplicationWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ApplicationWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT ApplicationWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMainFormShown:
            main_ = reinterpret_cast<HWND>(lParam);
            // Shown without activation: the main window is activated next.
            ::ShowWindow(handle_, SW_SHOWNOACTIVATE);
            return 0;
        case kFormHidden:
            if (reinterpret_cast<HWND>(lParam) == main_) {
                ::ShowWindow(handle_, SW_HIDE);
                main_ = nullptr;
            }
            return 0;
        case WM_ACTIVATE:
            // Chosen on the task bar: the window the user last used takes the activation.
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                ::PostMessageW(handle_, kPassActivation, 0, 0);
            }
            return 0;
        case kPassActivation: {
            HWND last = ::GetLastActivePopup(handle_);
            if (last == handle_ || !::IsWindowVisible(last)) {
                last = main_;
            }
            if (last != nullptr && ::IsWindowVisible(last) && ::IsWindowEnabled(last) &&
                ::GetActiveWindow() == handle_) {
                ::SetActiveWindow(last);
            }
            return 0;
        }
        case kRunCall: {
            const std::unique_ptr<std::function<void()>> call(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*call)();
            return 0;
        }
        case WM_CLOSE:
            // Close on the task bar's menu: as the main window's close box.
            if (main_ != nullptr) {
                ::PostMessageW(main_, WM_CLOSE, 0, 0);
            }
            return 0;
        default:
            return ::DefWindowProcW(handle_, message, wParam, lParam);
    }
}

}  // namespace vcl::win32
