#include "Win32Loop.h"

#include "Win32Window.h"

namespace vcl::win32 {
namespace {

// The keys that the system's controls leave to their window: Tab, Enter, and Escape for the
// notice.
bool HandleKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.hwnd == nullptr) {
        return false;
    }
    if (message.wParam == VK_RETURN) {
        if (NativeWindow* control = NativeOf(message.hwnd);
            control != nullptr && ::GetParent(message.hwnd) != nullptr && control->OnEnter()) {
            return true;
        }
    }
    NativeWindow* top = NativeOf(::GetAncestor(message.hwnd, GA_ROOT));
    return top != nullptr && top->OnKey(message);
}

}  // namespace

void RunMessageLoop(const bool& done) {
    MSG message{};
    while (!done) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (got < 0) {
            return;
        }
        if (HandleKey(message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Wakes a message loop so that it sees its flag.
void WakeMessageLoop() {
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace vcl::win32
