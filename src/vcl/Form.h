#pragma once

// A top-level window of the application: a form and the controls placed in it.

#include "Component.h"

namespace vcl {

class TForm : public TWinControl, private FormPeerListener {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientSize(int width, int height);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    // Runs once the form and its components are built (Application's CreateForm calls DoCreate).
    TNotifyEvent OnCreate;
    void DoCreate();

    void Show();
    void Hide();
    bool Visible() const;
    // Closes the window; closing the main window ends the application's event loop.
    void Close();
    // Shows the window modal and returns its modal result once a button with a modal result, or
    // the close box (mrCancel), ended it.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool IsModal() const { return modal_; }

    // Paints the whole window now, also while a handler holds the event loop.
    void Repaint();

    // The control that has the focus, or gets it when the window is shown.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control) { activeControl_ = control; }

    FormPeer* FormPeerOf() const { return static_cast<FormPeer*>(Peer()); }

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;
    void CaptionChanged() override;

private:
    void OnCloseRequested() override;
    void PrepareShow();

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::Dialog;
    TPosition position_ = TPosition::Designed;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool shownBefore_ = false;
    TWinControl* activeControl_ = nullptr;
};

// Creates a control owned by `form` and places it in `parent`, as the form designer lays it out.
template <class T>
T* CreateControl(TForm* form, TWinControl* parent, const char* name, int left, int top, int width,
                 int height) {
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

}  // namespace vcl
