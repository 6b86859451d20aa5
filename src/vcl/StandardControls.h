#pragma once

// The simple controls: group box, label and push button.

#include "Component.h"

namespace vcl {

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);
    const char* ClassName() const override { return "TGroupBox"; }

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;
    void CaptionChanged() override;
};

// A line of static text that sizes itself to its text (AutoSize).
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;
    void CaptionChanged() override;

private:
    void AdjustSize();
    bool autoSize_ = true;
};

class TButton : public TWinControl, private ButtonPeerListener {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;
    const char* ClassName() const override { return "TButton"; }

    TNotifyEvent OnClick;
    // A button with a modal result ends its form's modal loop with that result when pressed.
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }

    // Does what a press does: sets the form's modal result, then runs OnClick. Errors propagate to
    // the caller; a press by the user sends them to the application's error display.
    void Click();

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;
    void CaptionChanged() override;

private:
    void OnPressed() override;
    TModalResult modalResult_ = mrNone;
};

}  // namespace vcl
