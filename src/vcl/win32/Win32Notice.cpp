#include "Win32Notice.h"

#include <algorithm>

#include "Win32Loop.h"
#include "Win32Text.h"
#include "Win32Window.h"

namespace vcl::win32 {
namespace {

class Notice final : public NativeWindow {
public:
    Notice(const std::string& title, const std::string& text, HFONT font, HWND fallbackOwner) {
        const std::wstring lines = WideLines(text);
        const SIZE screen = ScreenSize();
        const int maxWidth = screen.cx / 2;

        // The text's size when word-wrapped at half the screen's width.
        RECT textRect{0, 0, maxWidth, 0};
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, font);
        ::DrawTextW(dc, lines.c_str(), static_cast<int>(lines.size()), &textRect,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);

        constexpr int kMargin = 12;
        constexpr int kButtonWidth = 75;
        constexpr int kButtonHeight = 25;
        const int textWidth = std::max<int>(textRect.right - textRect.left, kButtonWidth);
        const int textHeight = textRect.bottom - textRect.top;
        const int clientWidth = textWidth + 2 * kMargin;
        const int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

        constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        RECT frame{0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
        const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
        const POINT corner = CentredAt({screen.cx / 2, screen.cy / 2}, size);

        // Owned by the active window, or else by the application window: never a task bar
        // button of its own.
        HWND owner = ::GetActiveWindow();
        if (owner == nullptr) {
            owner = fallbackOwner;
        }
        window_ = CreateNativeWindow(kExStyle, kNoticeClass, Wide(title).c_str(), kStyle, corner.x,
                                     corner.y, size.cx, size.cy, owner);
        Attach(window_, this);
        HWND label = nullptr;
        try {
            label = CreateNativeWindow(0, L"STATIC", lines.c_str(),
                                       WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin,
                                       kMargin, textWidth, textHeight, window_);
            ok_ = CreateNativeWindow(
                0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                (clientWidth - kButtonWidth) / 2, kMargin + textHeight + kMargin, kButtonWidth,
                kButtonHeight, window_);
        } catch (...) {
            Attach(window_, nullptr);
            ::DestroyWindow(window_);
            throw;
        }
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ::SendMessageW(ok_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ~Notice() override {
        Attach(window_, nullptr);
        ::DestroyWindow(window_);
    }
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    void Run() {
        const ModalDisabler disabler(window_);
        ::ShowWindow(window_, SW_SHOW);
        ::SetForegroundWindow(window_);
        ::SetFocus(ok_);
        RunMessageLoop(done_);
        ::ShowWindow(window_, SW_HIDE);
    }

    bool OnKey(const MSG& message) override {
        if (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) {
            Dismiss();
            return true;
        }
        return message.wParam == VK_TAB;  // one button: the focus stays on it
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = dynamic_cast<Notice*>(NativeOf(window));
        if (self != nullptr) {
            if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == self->ok_ &&
                HIWORD(wParam) == BN_CLICKED) {
                self->Dismiss();
                return 0;
            }
            if (message == WM_CLOSE) {
                self->Dismiss();
                return 0;
            }
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

private:
    void Dismiss() {
        done_ = true;
        WakeMessageLoop();
    }

    HWND window_ = nullptr;
    HWND ok_ = nullptr;
    bool done_ = false;
};

}  // namespace

void ShowNotice(const std::string& title, const std::string& text, HFONT font, HWND fallbackOwner) {
    Notice notice(title, text, font, fallbackOwner);
    notice.Run();
}

LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Notice::Proc(window, message, wParam, lParam);
}

}  // namespace vcl::win32
