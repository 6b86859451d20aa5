/*
 * Implements the form and control peers on native Win32 windows. Each peer creates one window in
 * its constructor and ties it to itself with Attach, so window procedures can find the peer again
 * through NativeOf; its destructor detaches and destroys that window. Win32FormPeer is the
 * top-level window: FormProc hands its messages to OnMessage, which routes control notifications
 * first, keeps a Tab chain and a remembered focus, and runs modal loops. Child peers look up their
 * form through FormOf to decide where the focus goes. The Make functions at the end create each
 * peer behind its interface.
 */
#include "Win32Peers.h"

// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Win32Loop.h"
#include "Win32Text.h"
#include "Win32Window.h"

namespace vcl::win32 {
namespace {

// Pixels per indent level in the folder list, so an item with indent 2 draws its folder 2 + 16 =
// 18 pixels in from the row's left.
constexpr int kIndentStep = 8;

// ---------------------------------------------------------------------------------------------
// Controls

class Win32Control : public NativeWindow {
public:
    // Gives HandleOf a way to reach the window of any peer, whatever interface it implements.
    virtual HWND Handle() const = 0;
};

}  // namespace

HWND HandleOf(const ControlPeer& peer) {
    const auto* control = dynamic_cast<const Win32Control*>(&peer);
    // Gives nullptr for a peer that is not a Win32Control; SetTabChain drops such peers.
    return control != nullptr ? control->Handle() : nullptr;
}

namespace {

// ChildPeer's focus methods need the form class, so their bodies follow Win32FormPeer and only
// these declarations come first.
class Win32FormPeer;
Win32FormPeer* FormOf(HWND window);

// Joins a peer interface with Win32Control. The child is created visible at zero size and at 0,0,
// and it takes its place only when SetBounds is called.
template <class Interface>
class ChildPeer : public Interface, public Win32Control {
public:
    ChildPeer(HWND parent, const wchar_t* windowClass, DWORD style, DWORD exStyle, HFONT font)
        : handle_(CreateNativeWindow(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0,
                                     0, 0, parent)) {
        Attach(handle_, this);
        ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ~ChildPeer() override {
        Attach(handle_, nullptr);
        ::DestroyWindow(handle_);
    }
    ChildPeer(const ChildPeer&) = delete;
    ChildPeer& operator=(const ChildPeer&) = delete;

    HWND Handle() const override { return handle_; }

    void SetBounds(int left, int top, int width, int height) override {
        ::MoveWindow(handle_, left, top, width, height, TRUE);
    }
    void SetEnabled(bool enabled) override { ::EnableWindow(handle_, enabled ? TRUE : FALSE); }
    void SetFocus() override;
    bool HasFocus() const override;

protected:
    void SetText(const std::string& utf8) { ::SetWindowTextW(handle_, Wide(utf8).c_str()); }

    // The child's own window, destroyed with the peer.
    HWND handle_;
};

// ---------------------------------------------------------------------------------------------
// Forms

class Win32FormPeer final : public FormPeer, public Win32Control {
public:
    // `owner`: the application window, which owns every form so that none has a task bar
    // button of its own.
    Win32FormPeer(FormPeerListener& listener, HFONT font, HWND owner)
        : listener_(listener), font_(font), owner_(owner) {
        // Created without WS_VISIBLE and at zero size: SetClientSize gives it a size, and
        // SetBounds or Show give it a position.
        handle_ = CreateNativeWindow(ExStyleFor(style_), kFormClass, L"", StyleFor(style_),
                                     CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner_);
        Attach(handle_, this);
    }
    ~Win32FormPeer() override {
        Attach(handle_, nullptr);
        ::DestroyWindow(handle_);
    }
    Win32FormPeer(const Win32FormPeer&) = delete;
    Win32FormPeer& operator=(const Win32FormPeer&) = delete;

    HWND Handle() const override { return handle_; }
    HFONT Font() const { return font_; }

    // Width and height are the client size here. Zero or a negative value keeps the current size,
    // so SetBounds(10, 20, 0, 0) only moves the window.
    void SetBounds(int left, int top, int width, int height) override {
        if (width > 0 && height > 0) {
            SetClientSize(width, height);
        }
        ::SetWindowPos(handle_, nullptr, left, top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetEnabled(bool enabled) override { ::EnableWindow(handle_, enabled ? TRUE : FALSE); }
    void SetFocus() override { ::SetFocus(handle_); }
    bool HasFocus() const override { return ::GetFocus() == handle_; }

    void SetCaption(const std::string& text) override {
        ::SetWindowTextW(handle_, Wide(text).c_str());
    }
    void SetClientSize(int width, int height) override {
        // Kept so that SetBorderStyle can rebuild the outer size around the same client area.
        clientWidth_ = width;
        clientHeight_ = height;
        RECT rect{0, 0, width, height};
        ::AdjustWindowRectEx(&rect, StyleFor(style_), FALSE, ExStyleFor(style_));
        ::SetWindowPos(handle_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // GWL_STYLE replaces the whole style word, so WS_VISIBLE is carried over by hand, and
    // SWP_FRAMECHANGED makes the new frame take effect. The frame's thickness can change, so the
    // outer size is computed again from the stored client size.
    void SetBorderStyle(TFormBorderStyle style) override {
        style_ = style;
        const bool visible = ::IsWindowVisible(handle_) != FALSE;
        ::SetWindowLongPtrW(handle_, GWL_STYLE,
                            static_cast<LONG_PTR>(StyleFor(style) | (visible ? WS_VISIBLE : 0)));
        ::SetWindowLongPtrW(handle_, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyleFor(style)));
        ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        SetClientSize(clientWidth_, clientHeight_);
    }
    void Show(TPosition position, const FormPeer* mainForm) override {
        // GWLP_HWNDPARENT on a top-level window sets its owner, not a parent.
        HWND main = mainForm != nullptr ? HandleOf(*mainForm) : nullptr;
        if (main != nullptr && main != handle_) {
            // Owned by the main window: above it.
            ::SetWindowLongPtrW(handle_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main));
        } else {
            // The main window: the application window's task bar button stands for it.
            ::SendMessageW(owner_, kMainFormShown, 0, reinterpret_cast<LPARAM>(handle_));
        }
        const SIZE size = WindowSize(handle_);
        POINT corner{};
        bool move = true;
        // MainFormCenter falls back to the screen's centre when there is no main window or it is
        // hidden. Designed keeps whatever position the window already has.
        if (position == TPosition::MainFormCenter && main != nullptr && ::IsWindowVisible(main)) {
            RECT mainRect{};
            ::GetWindowRect(main, &mainRect);
            corner = CentredAt(
                {(mainRect.left + mainRect.right) / 2, (mainRect.top + mainRect.bottom) / 2}, size);
        } else if (position != TPosition::Designed) {
            const SIZE screen = ScreenSize();
            // On a 1920 by 1080 screen the point given is (960, 540).
            corner = CentredAt({screen.cx / 2, screen.cy / 2}, size);
        } else {
            move = false;
        }
        if (move) {
            ::SetWindowPos(handle_, nullptr, corner.x, corner.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ::ShowWindow(handle_, SW_SHOW);
        ::SetForegroundWindow(handle_);
        ::UpdateWindow(handle_);
    }
    void Hide() override {
        ::ShowWindow(handle_, SW_HIDE);
        ::SendMessageW(owner_, kFormHidden, 0, reinterpret_cast<LPARAM>(handle_));
    }
    bool IsShown() const override { return ::IsWindowVisible(handle_) != FALSE; }
    // The inner block ends the disabler's life, re-enabling the other windows, before RunModal
    // returns. The flag is then reset so that the next RunModal does not see an old request.
    void RunModal() override {
        {
            const ModalDisabler disabler(handle_);
            ::SetForegroundWindow(handle_);
            RestoreFocus();
            RunMessageLoop(endRequested_);
        }
        endRequested_ = false;
    }
    // The loop may be waiting for a message, so it is woken to see the flag.
    void EndModal() override {
        endRequested_ = true;
        WakeMessageLoop();
    }
    void Repaint() override {
        ::RedrawWindow(handle_, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    // The given order is the Tab order. The chain is rebuilt on every call, and peers without a
    // window are left out.
    void SetTabChain(const std::vector<ControlPeer*>& controls) override {
        tabChain_.clear();
        for (ControlPeer* control : controls) {
            if (HWND handle = HandleOf(*control)) {
                tabChain_.push_back(handle);
            }
        }
    }

    // The control that has, or gets back on activation, the keyboard focus.
    void RememberFocus(HWND control) { focus_ = control; }
    HWND RememberedFocus() const { return focus_; }
    bool IsActive() const { return ::GetActiveWindow() == handle_; }

    // A control that has since been destroyed or disabled is not given the focus.
    void RestoreFocus() {
        if (focus_ != nullptr && ::IsWindow(focus_) && ::IsWindowEnabled(focus_)) {
            ::SetFocus(focus_);
        }
    }

    // Tab is handled here only without Ctrl or Alt held, and Shift reverses the direction. The
    // high bit of GetKeyState means the key is down. Every other key is left to the control.
    bool OnKey(const MSG& message) override {
        if (message.wParam != VK_TAB || (::GetKeyState(VK_CONTROL) & 0x8000) != 0 ||
            (::GetKeyState(VK_MENU) & 0x8000) != 0) {
            return false;
        }
        MoveFocus((::GetKeyState(VK_SHIFT) & 0x8000) != 0 ? -1 : 1);
        return true;
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT routed = 0;
        // Notifications for the controls are tried before the form's own handling.
        if (RouteToControl(message, wParam, lParam, routed)) {
            return routed;
        }
        switch (message) {
            case WM_CLOSE:
                // The form decides whether to close; the window is not destroyed here.
                listener_.OnCloseRequested();
                return 0;
            case WM_ACTIVATE:
                // On deactivation, the focused child is remembered. On activation, the focus is
                // restored and 0 is returned, because DefWindowProcW would otherwise put the focus
                // on the form itself.
                if (LOWORD(wParam) == WA_INACTIVE) {
                    HWND focus = ::GetFocus();
                    if (focus != nullptr && ::IsChild(handle_, focus)) {
                        focus_ = focus;
                    }
                } else if (focus_ != nullptr) {
                    RestoreFocus();
                    return 0;
                }
                return ::DefWindowProcW(handle_, message, wParam, lParam);
            case kOpenFolderItem:
                // The folder list posts this message, so the list may be gone by the time it
                // arrives, hence the IsWindow check. OnEnter gives a double-click the same path as
                // Enter.
                if (auto* list = reinterpret_cast<HWND>(lParam); ::IsWindow(list)) {
                    if (NativeWindow* control = NativeOf(list)) {
                        control->OnEnter();
                    }
                }
                return 0;
            default:
                return ::DefWindowProcW(handle_, message, wParam, lParam);
        }
    }

private:
    // Every border style gets the same style bits; only the extended style differs.
    static DWORD StyleFor(TFormBorderStyle) { return WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN; }
    static DWORD ExStyleFor(TFormBorderStyle style) {
        return WS_EX_CONTROLPARENT |
               (style == TFormBorderStyle::ToolWindow ? WS_EX_TOOLWINDOW : WS_EX_DLGMODALFRAME);
    }

    // With stops A, B, C and the focus on C, step +1 gives (2 + 1 + 3) % 3 = 0, which is A, and
    // step -1 from A gives (0 - 1 + 3) % 3 = 2, which is C. Disabled and hidden controls are
    // skipped. A focus outside the chain goes to the first stop forward, or to the last going
    // back.
    void MoveFocus(int step) {
        std::vector<HWND> stops;
        for (HWND control : tabChain_) {
            if (::IsWindowEnabled(control) && ::IsWindowVisible(control)) {
                stops.push_back(control);
            }
        }
        if (stops.empty()) {
            return;
        }
        const auto at = std::find(stops.begin(), stops.end(), ::GetFocus());
        const int count = static_cast<int>(stops.size());
        int next = 0;
        if (at != stops.end()) {
            next = (static_cast<int>(at - stops.begin()) + step + count) % count;
        } else if (step < 0) {
            next = count - 1;
        }
        // Also remembered, so that the next activation comes back to this control.
        focus_ = stops[static_cast<std::size_t>(next)];
        ::SetFocus(focus_);
    }

    FormPeerListener& listener_;
    HFONT font_;
    HWND owner_;
    HWND handle_ = nullptr;
    TFormBorderStyle style_ = TFormBorderStyle::Dialog;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    bool endRequested_ = false;
    // The child that gets the focus back when the form is activated.
    HWND focus_ = nullptr;
    std::vector<HWND> tabChain_;
};

Win32FormPeer* FormOf(HWND window) {
    // GA_ROOT climbs through group boxes to the top-level window. The result is nullptr when that
    // window is not a form peer.
    return dynamic_cast<Win32FormPeer*>(NativeOf(::GetAncestor(window, GA_ROOT)));
}

}  // namespace

// When NativeOf gives no form peer, the message gets default handling.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* form = dynamic_cast<Win32FormPeer*>(NativeOf(window))) {
        return form->OnMessage(message, wParam, lParam);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

namespace {

template <class Interface>
void ChildPeer<Interface>::SetFocus() {
    // Within its window: the focus moves at once when the window is active, otherwise when it
    // is activated next.
    Win32FormPeer* form = FormOf(handle_);
    if (form != nullptr) {
        // Remembered in any case, so an inactive form hands the focus over when it is next
        // activated.
        form->RememberFocus(handle_);
    }
    if (form == nullptr || form->IsActive()) {
        ::SetFocus(handle_);
    }
}

template <class Interface>
bool ChildPeer<Interface>::HasFocus() const {
    if (::GetFocus() == handle_) {
        return true;
    }
    const Win32FormPeer* form = FormOf(handle_);
    // Also reports the focus that an inactive form will give back on activation.
    return form != nullptr && !form->IsActive() && form->RememberedFocus() == handle_;
}

// ---------------------------------------------------------------------------------------------
// Group box, label, button, progress bar

class Win32GroupBoxPeer final : public ChildPeer<GroupBoxPeer> {
public:
    // WS_EX_CONTROLPARENT lets dialog navigation go into the controls inside. The button class's
    // procedure is replaced by Proc, and the old one is kept in original_.
    Win32GroupBoxPeer(HWND parent, HFONT font)
        : ChildPeer(parent, L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, font) {
        // The controls inside send their notifications here: pass them on to their peers.
        original_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32GroupBoxPeer::Proc)));
    }
    // Runs before ChildPeer's destructor destroys the window, so the destruction messages go to
    // the button class's own procedure.
    ~Win32GroupBoxPeer() override {
        ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    }
    void SetCaption(const std::string& text) override { SetText(text); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = dynamic_cast<Win32GroupBoxPeer*>(NativeOf(window));
        if (self == nullptr) {
            return ::DefWindowProcW(window, message, wParam, lParam);
        }
        LRESULT routed = 0;
        if (RouteToControl(message, wParam, lParam, routed)) {
            return routed;
        }
        if (message == WM_ERASEBKGND) {
            // A group box paints only its frame and caption; the inside is the window's face.
            RECT rect{};
            ::GetClientRect(window, &rect);
            ::FillRect(reinterpret_cast<HDC>(wParam), &rect, ::GetSysColorBrush(COLOR_BTNFACE));
            // TRUE reports the background as erased.
            return TRUE;
        }
        return ::CallWindowProcW(self->original_, window, message, wParam, lParam);
    }

    WNDPROC original_ = nullptr;
};

class Win32LabelPeer final : public ChildPeer<LabelPeer> {
public:
    Win32LabelPeer(HWND parent, HFONT font)
        : ChildPeer(parent, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, font) {}
    void SetCaption(const std::string& text) override { SetText(text); }
};

class Win32ButtonPeer final : public ChildPeer<ButtonPeer> {
public:
    // BS_NOTIFY makes the button send BN_SETFOCUS and BN_KILLFOCUS, which OnCommand uses.
    Win32ButtonPeer(HWND parent, HFONT font, ButtonPeerListener& listener)
        : ChildPeer(parent, L"BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0, font),
          listener_(listener) {}
    void SetCaption(const std::string& text) override { SetText(text); }

    void OnCommand(WORD code) override {
        switch (code) {
            case BN_CLICKED:
                listener_.OnPressed();
                break;
            case BN_SETFOCUS:
                // The focused button wears the default button's frame: Enter presses it.
                ::SendMessageW(handle_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
                break;
            case BN_KILLFOCUS:
                ::SendMessageW(handle_, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
                break;
            default:
                break;
        }
    }
    bool OnEnter() override {
        // A disabled button does not act on Enter and reports false.
        if (!::IsWindowEnabled(handle_)) {
            return false;
        }
        listener_.OnPressed();
        return true;
    }

private:
    ButtonPeerListener& listener_;
};

class Win32ProgressBarPeer final : public ChildPeer<ProgressBarPeer> {
public:
    Win32ProgressBarPeer(HWND parent, HFONT font)
        : ChildPeer(parent, PROGRESS_CLASSW, 0, 0, font) {}
    void SetProgress(int minimum, int maximum, int position) override {
        // An empty or inverted range becomes 0..1 at position 0, so SetProgress(5, 5, 3) shows an
        // empty bar.
        if (maximum <= minimum) {
            minimum = 0;
            maximum = 1;
            position = 0;
        }
        ::SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(minimum),
                       static_cast<LPARAM>(maximum));
        ::SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        // Painted now: the installation run holds the event loop.
        ::UpdateWindow(handle_);
    }
};

// ---------------------------------------------------------------------------------------------
// Folder list and volume list

class Win32FolderListPeer final : public ChildPeer<FolderListPeer> {
public:
    // Owner-drawn rows of one fixed height that still keep their strings. LBS_NOINTEGRALHEIGHT
    // keeps the exact height that SetBounds gives.
    Win32FolderListPeer(HWND parent, HFONT font, FolderListPeerListener& listener)
        : ChildPeer(parent, L"LISTBOX",
                    LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                        WS_VSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE, font),
          listener_(listener) {}

    // With LBS_OWNERDRAWFIXED the height at index 0 applies to every row.
    void SetItemHeight(int height) override {
        ::SendMessageW(handle_, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
    }
    void SetItems(const std::vector<FolderListItem>& items, int selected) override {
        // A copy is kept because OnDrawItem reads each item's indent and open flag from it.
        // Redrawing is suspended while the list is refilled, then the whole list is invalidated.
        items_ = items;
        ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
        for (const FolderListItem& item : items_) {
            ::SendMessageW(handle_, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(Wide(item.text).c_str()));
        }
        ::SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(handle_, nullptr, TRUE);
    }
    int SelectedIndex() const override {
        const LRESULT index = ::SendMessageW(handle_, LB_GETCURSEL, 0, 0);
        return index == LB_ERR ? -1 : static_cast<int>(index);
    }

    void OnCommand(WORD code) override {
        if (code == LBN_DBLCLK) {
            ::PostMessageW(::GetAncestor(handle_, GA_ROOT), kOpenFolderItem, 0,
                           reinterpret_cast<LPARAM>(handle_));
        }
    }
    bool OnEnter() override {
        const int index = SelectedIndex();
        if (index < 0) {
            return false;
        }
        listener_.OnItemOpened(index);
        return true;
    }
    void OnDrawItem(const DRAWITEMSTRUCT& draw) override {
        // -1 comes for an empty list that has the focus. The size check also covers rows drawn
        // before items_ matches.
        if (draw.itemID == static_cast<UINT>(-1) ||
            draw.itemID >= static_cast<UINT>(items_.size())) {
            return;
        }
        const FolderListItem& item = items_[draw.itemID];
        const bool selected = (draw.itemState & ODS_SELECTED) != 0;
        HDC dc = draw.hDC;
        RECT row = draw.rcItem;
        ::FillRect(dc, &row, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

        // A small folder, drawn open for the root and the folders down to the current one.
        const int left = row.left + 2 + item.indent * kIndentStep;
        const int middle = (row.top + row.bottom) / 2;
        RECT tab{left, middle - 5, left + 6, middle - 3};
        RECT body{left, middle - 3, left + 14, middle + 5};
        // A brush is created for each row and deleted once the folder is drawn.
        HBRUSH yellow = ::CreateSolidBrush(item.open ? RGB(255, 255, 160) : RGB(224, 192, 64));
        ::FillRect(dc, &tab, yellow);
        ::FillRect(dc, &body, yellow);
        ::FrameRect(dc, &body, ::GetSysColorBrush(COLOR_WINDOWTEXT));
        ::DeleteObject(yellow);

        // The text starts 18 pixels after the folder's left edge, 4 pixels past its 14-pixel body.
        RECT text{left + 18, row.top, row.right, row.bottom};
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::wstring name = Wide(item.text);
        ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if ((draw.itemState & ODS_FOCUS) != 0) {
            ::DrawFocusRect(dc, &row);
        }
    }

private:
    FolderListPeerListener& listener_;
    std::vector<FolderListItem> items_;
};

class Win32VolumeListPeer final : public ChildPeer<VolumeListPeer> {
public:
    Win32VolumeListPeer(HWND parent, HFONT font, VolumeListPeerListener& listener)
        : ChildPeer(parent, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, font),
          listener_(listener) {}

    void SetBounds(int left, int top, int width, int height) override {
        // A combo box's height includes its dropped-down list.
        constexpr int kListHeight = 160;
        ::MoveWindow(handle_, left, top, width, height + kListHeight, TRUE);
    }
    void SetItems(const std::vector<std::string>& items, int selected) override {
        ::SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : items) {
            ::SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        }
        // An index of -1 leaves no item selected.
        SetSelected(selected);
    }
    void SetSelected(int index) override {
        ::SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    void OnCommand(WORD code) override {
        if (code == CBN_SELCHANGE) {
            // CB_ERR means no item is selected, and then the listener is not told.
            const LRESULT index = ::SendMessageW(handle_, CB_GETCURSEL, 0, 0);
            if (index != CB_ERR) {
                listener_.OnItemChosen(static_cast<int>(index));
            }
        }
    }
    bool OnEnter() override {
        // Enter closes an open drop-down list, as the combo box does by itself.
        return false;
    }

private:
    VolumeListPeerListener& listener_;
};

}  // namespace

std::unique_ptr<FormPeer> MakeFormPeer(FormPeerListener& listener, HFONT font, HWND owner) {
    // Callers own each peer through the unique_ptr, and destroying it destroys its window.
    return std::make_unique<Win32FormPeer>(listener, font, owner);
}
std::unique_ptr<GroupBoxPeer> MakeGroupBoxPeer(HWND parent, HFONT font) {
    return std::make_unique<Win32GroupBoxPeer>(parent, font);
}
std::unique_ptr<LabelPeer> MakeLabelPeer(HWND parent, HFONT font) {
    return std::make_unique<Win32LabelPeer>(parent, font);
}
std::unique_ptr<ButtonPeer> MakeButtonPeer(HWND parent, HFONT font, ButtonPeerListener& listener) {
    return std::make_unique<Win32ButtonPeer>(parent, font, listener);
}
std::unique_ptr<ProgressBarPeer> MakeProgressBarPeer(HWND parent, HFONT font) {
    return std::make_unique<Win32ProgressBarPeer>(parent, font);
}
std::unique_ptr<FolderListPeer> MakeFolderListPeer(HWND parent, HFONT font,
                                                   FolderListPeerListener& listener) {
    return std::make_unique<Win32FolderListPeer>(parent, font, listener);
}
std::unique_ptr<VolumeListPeer> MakeVolumeListPeer(HWND parent, HFONT font,
                                                   VolumeListPeerListener& listener) {
    return std::make_unique<Win32VolumeListPeer>(parent, font, listener);
}

}  // namespace vcl::win32
