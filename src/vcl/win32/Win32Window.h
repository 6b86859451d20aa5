#pragma once

// What the backend's windows share: the window classes of our own, the peer that each window of
// ours carries, the routing of a container's notifications to its controls, and placement.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace vcl::win32 {

constexpr wchar_t kApplicationClass[] = L"VornaApplication";
constexpr wchar_t kFormClass[] = L"VornaForm";
constexpr wchar_t kNoticeClass[] = L"VornaNotice";
// The icon of the program's windows, where the executable has one (the designer's name for it).
constexpr wchar_t kMainIconName[] = L"MAINICON";
// Posted to a form when a folder was opened by a double-click: the list is rebuilt after the
// list box has finished with the click.
constexpr UINT kOpenFolderItem = WM_APP + 1;
// Sent by a form to its owner, the application window, when it is shown as the main window or
// hidden (lParam: the form's window).
constexpr UINT kMainFormShown = WM_APP + 2;
constexpr UINT kFormHidden = WM_APP + 3;

// CreateWindowExW, raising an error that names the window class when the system refuses: a
// window that is not there must never show as an empty one.
HWND CreateNativeWindow(DWORD exStyle, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                        int left, int top, int width, int height, HWND parent);

// The text of the error raised when a call of the system failed; `what` says what was asked.
std::string SystemFailure(const std::string& what, DWORD error);

HINSTANCE Instance();
SIZE ScreenSize();
// The top-left corner that centres a window of `size` on `centre`.
POINT CentredAt(POINT centre, SIZE size);
SIZE WindowSize(HWND window);

// What every window of ours carries as a window property, so that messages find their peer.
// (A property, not GWLP_USERDATA: a window of the system's, such as a combo box's drop-down list,
// may use that for itself.)
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    // A notification that the control sent its parent (WM_COMMAND).
    virtual void OnCommand(WORD /*code*/) {}
    // An owner-drawn item to paint (WM_DRAWITEM).
    virtual void OnDrawItem(const DRAWITEMSTRUCT& /*item*/) {}
    // Enter pressed while this control has the focus; true when it was used.
    virtual bool OnEnter() { return false; }
    // A key that reached a top-level window's loop (the window itself or one of its controls);
    // true when it was used.
    virtual bool OnKey(const MSG& /*message*/) { return false; }
};

NativeWindow* NativeOf(HWND window);
void Attach(HWND window, NativeWindow* native);

// The notifications a container receives for its controls go to the controls' peers.
bool RouteToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace vcl::win32
