/*
 * Builds a small modal window with word-wrapped text above a centred row of push buttons, runs it
 * in a message loop of its own, and reports which button ended it. The Notice constructor measures
 * the text, sizes and centres the frame, and creates the label and buttons. Run disables the
 * thread's other windows, shows the notice and loops until Dismiss sets done_. Clicks reach Proc
 * through NoticeProc, and keys reach OnKey; both end in Dismiss, which stores the answer and wakes
 * the loop. ShowNotice and AskQuestion only choose the button captions.
 */
#include "Win32Notice.h"

#include <algorithm>
#include <vector>

#include "Win32Loop.h"
#include "Win32Text.h"
#include "Win32Window.h"

namespace vcl::win32 {
namespace {

// The notice's window, with its buttons in a row under the text: the first has the focus.
class Notice final : public NativeWindow {
public:
    Notice(const std::string& title, const std::string& text, HFONT font, HWND fallbackOwner,
           const std::vector<const wchar_t*>& buttons) {
        const std::wstring lines = WideLines(text);
        const SIZE screen = ScreenSize();
        // Wrapping width, so a 1920-pixel-wide screen wraps the text at 960 pixels.
        const int maxWidth = screen.cx / 2;

        // The text's size when word-wrapped at half the screen's width.
        RECT textRect{0, 0, maxWidth, 0};
        // A screen DC is used only for measuring. The font has to be selected because DrawTextW
        // measures with the DC's current font, and the old object is put back before the DC is
        // released.
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, font);
        ::DrawTextW(dc, lines.c_str(), static_cast<int>(lines.size()), &textRect,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);

        constexpr int kMargin = 12;
        constexpr int kButtonWidth = 75;
        constexpr int kButtonHeight = 25;
        constexpr int kButtonGap = 8;
        const int count = static_cast<int>(buttons.size());
        // With two buttons this is 2 * 75 + 1 * 8 = 158. Run calls buttons_.front(), so at least
        // one button must be given.
        const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
        // Widened to the row so that the buttons never stand out past the margins; for example, a
        // 100-pixel text with two buttons becomes 158 wide.
        const int textWidth = std::max<int>(textRect.right - textRect.left, rowWidth);
        const int textHeight = textRect.bottom - textRect.top;
        const int clientWidth = textWidth + 2 * kMargin;
        // For example, a 32-pixel-high text gives 12 + 32 + 12 + 25 + 12 = 93.
        const int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

        constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        RECT frame{0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
        // AdjustWindowRectEx has grown the client rectangle by the caption and frame of these
        // styles, so this is the whole window's size.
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
        // A constructor that throws never runs its destructor, so the half-built window is
        // detached and destroyed here before the exception goes on.
        try {
            label = CreateNativeWindow(0, L"STATIC", lines.c_str(),
                                       WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin,
                                       kMargin, textWidth, textHeight, window_);
            for (int i = 0; i < count; ++i) {
                // The first button starts as the default one, to match the focus that Run gives
                // it.
                const DWORD kind = i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
                buttons_.push_back(CreateNativeWindow(
                    0, L"BUTTON", buttons[static_cast<std::size_t>(i)],
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind,
                    (clientWidth - rowWidth) / 2 + i * (kButtonWidth + kButtonGap),
                    kMargin + textHeight + kMargin, kButtonWidth, kButtonHeight, window_));
            }
        } catch (...) {
            Attach(window_, nullptr);
            ::DestroyWindow(window_);
            throw;
        }
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (HWND button : buttons_) {
            ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    // Detaches and then destroys the window, in the same order as the constructor's failure path.
    ~Notice() override {
        Attach(window_, nullptr);
        ::DestroyWindow(window_);
    }
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    // The index of the button pressed; -1 for Escape and the close box.
    int Run() {
        // Holds the thread's other windows disabled for the whole of Run.
        const ModalDisabler disabler(window_);
        ::ShowWindow(window_, SW_SHOW);
        ::SetForegroundWindow(window_);
        ::SetFocus(buttons_.front());
        // Returns once Dismiss has set done_. If a WM_QUIT ends the loop instead, answer_ keeps
        // its initial -1, so AskQuestion answers false.
        RunMessageLoop(done_);
        ::ShowWindow(window_, SW_HIDE);
        return answer_;
    }

    // Returns true for the keys it handles itself, and false for all others.
    bool OnKey(const MSG& message) override {
        if (message.wParam == VK_RETURN) {
            // When the focus is on no button, FocusedButton gives -1, the same answer as Escape.
            Dismiss(FocusedButton());
            return true;
        }
        if (message.wParam == VK_ESCAPE) {
            Dismiss(-1);
            return true;
        }
        if (message.wParam == VK_TAB || message.wParam == VK_LEFT || message.wParam == VK_RIGHT) {
            // Along the row, round at its ends; one button keeps the focus.
            const int count = static_cast<int>(buttons_.size());
            const bool back = message.wParam == VK_LEFT ||
                              (message.wParam == VK_TAB && ::GetKeyState(VK_SHIFT) < 0);
            // Going back adds count - 1 rather than subtracting 1, so the modulus never sees a
            // negative number. With two buttons and the focus on 1, both directions give (1 + 1) %
            // 2 = 0. A focus outside the row counts as the first button.
            const int next = (std::max(FocusedButton(), 0) + (back ? count - 1 : 1)) % count;
            SetFocusedButton(next);
            return true;
        }
        return false;
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = dynamic_cast<Notice*>(NativeOf(window));
        if (self != nullptr) {
            // A click from a button carries that button's handle in lParam, and its index in the
            // row is the answer.
            if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
                const int index = self->IndexOf(reinterpret_cast<HWND>(lParam));
                if (index >= 0) {
                    self->Dismiss(index);
                    return 0;
                }
            }
            // The close box sends WM_CLOSE. Handling it here keeps DefWindowProcW from destroying
            // the window while the Notice object still owns it.
            if (message == WM_CLOSE) {
                self->Dismiss(-1);
                return 0;
            }
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

private:
    int IndexOf(HWND button) const {
        const auto found = std::find(buttons_.begin(), buttons_.end(), button);
        return found == buttons_.end() ? -1 : static_cast<int>(found - buttons_.begin());
    }
    // GetFocus gives the thread's focused window, so this is -1 when that window is not one of the
    // buttons.
    int FocusedButton() const { return IndexOf(::GetFocus()); }
    // The focused button is the default one, as in the system's dialogs.
    void SetFocusedButton(int index) {
        // Restyles every button, so only the target wears the default frame. Callers must pass an
        // index within the row.
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const bool focused = static_cast<int>(i) == index;
            ::SendMessageW(buttons_[i], BM_SETSTYLE, focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                           TRUE);
        }
        ::SetFocus(buttons_[static_cast<std::size_t>(index)]);
    }
    // Only ends the loop. Run hides the window afterwards, and the destructor destroys it.
    void Dismiss(int answer) {
        answer_ = answer;
        done_ = true;
        WakeMessageLoop();
    }

    HWND window_ = nullptr;
    std::vector<HWND> buttons_;
    int answer_ = -1;
    bool done_ = false;
};

}  // namespace

// The answer is discarded; any way of dismissing the notice just returns.
void ShowNotice(const std::string& title, const std::string& text, HFONT font, HWND fallbackOwner) {
    // Enter and Escape both dismiss it.
    Notice notice(title, text, font, fallbackOwner, {L"OK"});
    notice.Run();
}

bool AskQuestion(const std::string& title, const std::string& text, HFONT font,
                 HWND fallbackOwner) {
    Notice question(title, text, font, fallbackOwner, {L"Ano", L"Ne"});
    // True only for the first button. Escape, the close box, and Enter off a button all give -1.
    return question.Run() == 0;
}

// Forwards to the class's procedure, which is defined inside this file's unnamed namespace.
LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Notice::Proc(window, message, wParam, lParam);
}

}  // namespace vcl::win32
