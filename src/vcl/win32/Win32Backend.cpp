// The native Windows backend of the component layer (Backend.h, Peers.h).
//
// Implements:
//   [x] Win32Backend : Backend, created by vcl::GetBackend()
//   [x] one peer per control kind, each holding its window: forms of a window class of our own,
//       the system's BUTTON, STATIC, LISTBOX, COMBOBOX and the common controls' progress bar
//   [x] the notice as a small modal window of our own, the error box as the system's MessageBoxW
//   [x] the keyboard: Tab and Shift+Tab along the tab chain, Enter presses the focused button
//       (Space does so natively) or opens the selected folder
// Texts arrive as UTF-8 and go to the wide-character API, so the háček letters of the main
// window's caption show on a Windows of any language.
//
// Files: Win32Text (UTF-8 and wide texts), Win32Window (what the windows share), Win32Loop (the
// message loops and keys), Win32Peers (the controls and forms), Win32Notice, and this factory.

#include "Win32Window.h"
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <memory>
#include <string>

#include "Backend.h"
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
        RegisterClass(kFormClass, &FormProc);
        RegisterClass(kNoticeClass, &NoticeProc);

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
        return MakeFormPeer(listener, font_);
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

    void SetApplicationTitle(const std::string& title) override { title_ = title; }
    void RunEventLoop() override {
        quit_ = false;
        RunMessageLoop(quit_);
    }
    void Terminate() override {
        quit_ = true;
        WakeMessageLoop();
    }

    void ShowNotice(const std::string& title, const std::string& text) override {
        win32::ShowNotice(title, text, font_);
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override {
        ::MessageBoxW(::GetActiveWindow(), Wide(text).c_str(), Wide(title).c_str(),
                      MB_OK | MB_ICONERROR);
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
        // Paths are bytes of the system's ANSI code page, as the -A functions take them.
        if (path.empty()) {
            return {};
        }
        const int length = static_cast<int>(path.size());
        const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), wideLength);
        return Utf8(wide);
    }

private:
    static void RegisterClass(const wchar_t* name, WNDPROC procedure) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = Instance();
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = name;
        ::RegisterClassExW(&windowClass);
    }

    HFONT font_ = nullptr;
    std::string title_;
    bool quit_ = false;
};

}  // namespace
}  // namespace win32

Backend& GetBackend() {
    static win32::Win32Backend backend;
    return backend;
}

}  // namespace vcl
