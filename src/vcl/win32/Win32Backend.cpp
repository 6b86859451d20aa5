// The native Windows backend of the component layer (Backend.h, Peers.h).
//
// Implements:
//   [x] Win32Backend : Backend, created by vcl::GetBackend()
//   [x] one peer per control kind, each holding its window: forms of a window class of our own,
//       the system's BUTTON, STATIC, LISTBOX, COMBOBOX and the common controls' progress bar
//   [x] the notice and the yes/no question as a small modal window of our own, the error box as
//       the system's MessageBoxW
//   [x] the keyboard: Tab and Shift+Tab along the tab chain, Enter presses the focused button
//       (Space does so natively) or opens the selected folder
//   [x] the application window, owner of every form: the one task bar button, with the title
//   [x] every window class and window checked: a failure raises an error that says which
// Texts arrive as UTF-8 and go to the wide-character API, so the háček letters of the main
// window's caption show on a Windows of any language.
//
// Files: Win32Text (UTF-8 and wide texts), Win32Window (what the windows share), Win32Loop (the
// message loops and keys), Win32Peers (the controls and forms), Win32Notice,
// Win32ApplicationWindow, and this factory.

#include "Win32Window.h"
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Backend.h"
#include "Win32ApplicationWindow.h"
#include "Win32Loop.h"
#include "Win32Notice.h"
#include "Win32Peers.h"
#include "Win32Text.h"

namespace vcl {
namespace win32 {
namespace {

HWND ParentHandle(ControlPeer& parent) {
    return HandleOf(parent);
}

class Win32Backend final : public Backend {
public:
    Win32Backend() {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        // A class that cannot be registered is reported when its first window is asked for,
        // through the error display, which needs no class of ours.
        HICON icon = ::LoadIconW(Instance(), kMainIconName);
        RegisterClass(kApplicationClass, &ApplicationWindow::Proc, icon);
        RegisterClass(kFormClass, &FormProc, icon);
        RegisterClass(kNoticeClass, &NoticeProc, nullptr);

        // "MS Sans Serif", 8 points: 11 pixels at 96 dots per inch.
        HDC screen = ::GetDC(nullptr);
        const int height = -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
        ::ReleaseDC(nullptr, screen);
        font_ = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    }
    ~Win32Backend() override { ::DeleteObject(font_); }
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    std::unique_ptr<FormPeer> CreateForm(FormPeerListener& listener) override {
        return MakeFormPeer(listener, font_, TheApplicationWindow().Handle());
    }
    std::unique_ptr<GroupBoxPeer> CreateGroupBox(ControlPeer& parent) override {
        return MakeGroupBoxPeer(ParentHandle(parent), font_);
    }
    std::unique_ptr<LabelPeer> CreateLabel(ControlPeer& parent) override {
        return MakeLabelPeer(ParentHandle(parent), font_);
    }
    std::unique_ptr<ButtonPeer> CreateButton(ControlPeer& parent,
                                             ButtonPeerListener& listener) override {
        return MakeButtonPeer(ParentHandle(parent), font_, listener);
    }
    std::unique_ptr<ProgressBarPeer> CreateProgressBar(ControlPeer& parent) override {
        return MakeProgressBarPeer(ParentHandle(parent), font_);
    }
    std::unique_ptr<FolderListPeer> CreateFolderList(ControlPeer& parent,
                                                     FolderListPeerListener& listener) override {
        return MakeFolderListPeer(ParentHandle(parent), font_, listener);
    }
    std::unique_ptr<VolumeListPeer> CreateVolumeList(ControlPeer& parent,
                                                     VolumeListPeerListener& listener) override {
        return MakeVolumeListPeer(ParentHandle(parent), font_, listener);
    }

    void SetApplicationTitle(const std::string& title) override {
        title_ = title;
        if (applicationWindow_) {
            applicationWindow_->SetTitle(title_);
        }
    }
    void RunEventLoop() override {
        quit_ = false;
        RunMessageLoop(quit_);
    }
    void Terminate() override {
        quit_ = true;
        WakeMessageLoop();
    }
    void PostCall(std::function<void()> call) override {
        // The application window runs it. It is made on the windows' thread (a window belongs to
        // the thread that made it): there when it is not yet, before any form's window may be.
        HWND target = postTarget_.load();
        if (target == nullptr && ::GetCurrentThreadId() == thread_) {
            target = TheApplicationWindow().Handle();
        }
        if (target != nullptr) {
            ApplicationWindow::PostCall(target, std::move(call));
        }
    }

    void ShowNotice(const std::string& title, const std::string& text) override {
        RequireClasses();
        win32::ShowNotice(title, text, font_, FallbackOwner());
    }
    bool AskQuestion(const std::string& title, const std::string& text) override {
        RequireClasses();
        return win32::AskQuestion(title, text, font_, FallbackOwner());
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override {
        HWND owner = ::GetActiveWindow();
        if (owner == nullptr) {
            owner = FallbackOwner();
        }
        ::MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
    }

    TSize MeasureText(const std::string& text) const override {
        const std::wstring wide = Wide(text);
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, font_);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
        return {size.cx, metrics.tmHeight};
    }
    std::string DecodeFileName(const std::string& path) const override {
        // The program's paths are UTF-8 on Windows, as the OS layer gives them.
        return path;
    }

private:
    void RegisterClass(const wchar_t* name, WNDPROC procedure, HICON icon) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = Instance();
        windowClass.hIcon = icon;  // the small one is taken from the same icon group
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = name;
        if (::RegisterClassExW(&windowClass) == 0 && classFailure_.empty()) {
            classFailure_ = SystemFailure("Tridu oken " + Utf8(name) + " nelze zaregistrovat",
                                          ::GetLastError());
        }
    }
    void RequireClasses() const {
        if (!classFailure_.empty()) {
            throw std::runtime_error(classFailure_);
        }
    }

    // Made with the first form, titled with the application title.
    ApplicationWindow& TheApplicationWindow() {
        RequireClasses();
        if (!applicationWindow_) {
            applicationWindow_.emplace();
            applicationWindow_->SetTitle(title_);
            postTarget_ = applicationWindow_->Handle();
        }
        return *applicationWindow_;
    }
    // The owner of a notice or error box when no window is active: never a task bar button of
    // its own.
    HWND FallbackOwner() const {
        return applicationWindow_ ? applicationWindow_->Handle() : nullptr;
    }

    HFONT font_ = nullptr;
    std::string title_;
    std::string classFailure_;
    std::optional<ApplicationWindow> applicationWindow_;
    // The application window's handle, read by other threads' PostCall.
    std::atomic<HWND> postTarget_{nullptr};
    // The windows' thread: the one that made the backend.
    DWORD thread_ = ::GetCurrentThreadId();
    bool quit_ = false;
};

}  // namespace
}  // namespace win32

Backend& GetBackend() {
    static win32::Win32Backend backend;
    return backend;
}

}  // namespace vcl
