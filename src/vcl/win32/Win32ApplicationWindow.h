#pragma once

// The application window: the owner of every form, never seen itself but as the program's one
// button on the task bar, named with the application title, while the main window keeps its
// own caption. (Windows gives a button to each visible window that nothing owns; an owned
// window has none.)

#include <functional>
#include <string>

#include "Win32Window.h"

namespace vcl::win32 {

class ApplicationWindow final {
public:
    // Creates the window, hidden; raises an error when the system refuses.
    ApplicationWindow();
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND Handle() const { return handle_; }
    void SetTitle(const std::string& utf8);

    // Has `call` run by the window `window` (an application window) on its thread; from any
    // thread. False when the system would not queue it.
    static bool PostCall(HWND window, std::function<void()> call);

    // The window procedure of its window class.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    // The form shown as the main window; activation and a close from the task bar go to it.
    HWND main_ = nullptr;
};

}  // namespace vcl::win32
