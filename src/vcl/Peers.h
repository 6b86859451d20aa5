#pragma once

// The native counterparts ("peers") of the layer's controls: the whole boundary between the
// backend-independent components (Component.h, Form.h, ...) and one windowing backend.
//
// A backend implements, for each control kind, one class deriving from the peer below, and the
// factory in Backend.h that creates them:
//   FormPeer           a top-level window: caption, client size, frame style, placement,
//                      show/hide, a modal loop of its own, immediate repaint, tab chain
//   GroupBoxPeer       a framed box with a caption; the parent of the controls inside it
//   LabelPeer          one line of static text (the layer sizes it from Backend::MeasureText)
//   ButtonPeer         a push button; Space and Enter press it when it has the focus
//   ProgressBarPeer    a bar without text, filled to position/range of its inner width,
//                      painted at once when set (the event loop may be blocked)
//   FolderListPeer     a list of indented folder names; opening (double-click, Enter) reports
//   VolumeListPeer     a drop-down list of volume names; choosing one reports
//
// Rules for every peer:
//   - Texts arrive as UTF-8; the layer has decoded them already.
//   - Positions and sizes are pixels, relative to the parent's client area.
//   - Peers never own components; the component owns its peer and destroys it first.
//   - Listener calls come from the backend's event handling, on the one UI thread; they never
//     throw (the layer catches everything a handler raises and shows it).
//   - The layer calls setters only when a value changed, and may call them before the peer's
//     window is shown.

#include <string>
#include <vector>

namespace vcl {

// What every peer of a control can do.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;

    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Moves the keyboard focus here (within its window; the window need not be active).
    virtual void SetFocus() = 0;
    // Whether this control is its window's focus control.
    virtual bool HasFocus() const = 0;
};

enum class TFormBorderStyle {
    // Fixed size; caption, system menu and close box; no minimize or maximize box.
    Dialog,
    // Fixed size; small caption bar with a close box.
    ToolWindow,
};

enum class TPosition {
    // Where the window's left and top say.
    Designed,
    // Centred on the screen.
    ScreenCenter,
    // Centred over the application's main window.
    MainFormCenter,
};

class FormPeerListener {
public:
    virtual ~FormPeerListener() = default;
    // The user asked to close the window (close box, Alt+F4). The backend closes nothing itself;
    // the layer answers by hiding the window or ending its modal loop.
    virtual void OnCloseRequested() = 0;
};

// A top-level window. Background: the system's button-face colour; font: "MS Sans Serif" 8 pt
// (11 pixels at 96 dots per inch) where the system has it or the backend can load it, otherwise
// the system's sans-serif face at 11 pixels; window-text colour.
class FormPeer : public ControlPeer {
public:
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void SetBorderStyle(TFormBorderStyle style) = 0;
    // Shows the window (not modal). `mainForm` is the window to centre over for MainFormCenter
    // (null: the screen).
    virtual void Show(TPosition position, const FormPeer* mainForm) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    // Runs a loop of its own with the window shown modal (the other windows take no input)
    // until EndModal() is called; then the window stays shown until Hide().
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
    // Paints the whole window and its controls before returning.
    virtual void Repaint() = 0;
    // The order in which Tab moves the focus: the focusable controls of the window.
    virtual void SetTabChain(const std::vector<ControlPeer*>& controls) = 0;
};

class GroupBoxPeer : public ControlPeer {
public:
    virtual void SetCaption(const std::string& text) = 0;
};

class LabelPeer : public ControlPeer {
public:
    virtual void SetCaption(const std::string& text) = 0;
};

class ButtonPeerListener {
public:
    virtual ~ButtonPeerListener() = default;
    // The user pressed the button (mouse, or Space or Enter while it has the focus).
    virtual void OnPressed() = 0;
};

class ButtonPeer : public ControlPeer {
public:
    virtual void SetCaption(const std::string& text) = 0;
};

class ProgressBarPeer : public ControlPeer {
public:
    // Fills (position - minimum) / (maximum - minimum) of the inner width; an empty range shows
    // an empty bar. Paints at once. The layer calls it only when a whole pixel of the fill
    // changes, so it may be set once per byte of a large file.
    virtual void SetProgress(int minimum, int maximum, int position) = 0;
};

struct FolderListItem {
    std::string text;   // the folder's name (or the root's full name)
    int indent = 0;     // nesting depth shown, 0 for the root
    bool open = false;  // the root and the folders down to the current one
};

class FolderListPeerListener {
public:
    virtual ~FolderListPeerListener() = default;
    // The user opened the item (double-click, or Enter on the selected item).
    virtual void OnItemOpened(int index) = 0;
};

class FolderListPeer : public ControlPeer {
public:
    virtual void SetItemHeight(int height) = 0;
    // Replaces the items; `selected` is selected and scrolled into view.
    virtual void SetItems(const std::vector<FolderListItem>& items, int selected) = 0;
    // The item the user has selected (not necessarily opened); -1 when none.
    virtual int SelectedIndex() const = 0;
};

class VolumeListPeerListener {
public:
    virtual ~VolumeListPeerListener() = default;
    // The user chose another item.
    virtual void OnItemChosen(int index) = 0;
};

class VolumeListPeer : public ControlPeer {
public:
    virtual void SetItems(const std::vector<std::string>& items, int selected) = 0;
    virtual void SetSelected(int index) = 0;
};

}  // namespace vcl
