#pragma once

// The message loops: the program's and each modal window's, with the keys that the system's
// controls leave to their window.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace vcl::win32 {

// Disables the thread's other visible windows while a modal window runs, as the system's own
// modal windows do, and enables them again at the end.
class ModalDisabler {
public:
    explicit ModalDisabler(HWND modal) : modal_(modal) {
        ::EnumThreadWindows(::GetCurrentThreadId(), &ModalDisabler::Disable,
                            reinterpret_cast<LPARAM>(this));
    }
    ~ModalDisabler() {
        // Enabled before the modal window hides, so that the activation returns to them.
        for (HWND window : disabled_) {
            ::EnableWindow(window, TRUE);
        }
    }
    ModalDisabler(const ModalDisabler&) = delete;
    ModalDisabler& operator=(const ModalDisabler&) = delete;

private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self) {
        auto* disabler = reinterpret_cast<ModalDisabler*>(self);
        if (window != disabler->modal_ && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
            ::EnableWindow(window, FALSE);
            disabler->disabled_.push_back(window);
        }
        return TRUE;
    }

    HWND modal_;
    std::vector<HWND> disabled_;
};

// Runs the thread's messages until `done` is set. A WM_QUIT ends the loop and is posted again
// for the loop outside.
void RunMessageLoop(const bool& done);

// Wakes a message loop so that it sees its flag.
void WakeMessageLoop();

}  // namespace vcl::win32
