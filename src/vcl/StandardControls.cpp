/*
 * Implements the group box, label and push button on top of their peers. Each control creates its
 * peer through the backend under a parent peer, and sends its display caption in InitPeer and
 * again on each caption change once the peer exists. The label also resizes itself to the measured
 * caption while AutoSize is on. The button turns a press on the peer into Click, which sets the
 * form's modal result before OnClick runs.
 */
#include "StandardControls.h"

#include <stdexcept>

#include "Application.h"
#include "Backend.h"
#include "Form.h"

namespace vcl {
namespace {

// Throws logic_error when no parent peer exists yet, because none of these controls can be a
// top-level window.
ControlPeer& RequireParent(ControlPeer* parent, const char* className) {
    if (parent == nullptr) {
        throw std::logic_error(std::string(className) + " needs a parent before it is shown");
    }
    return *parent;
}

}  // namespace

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {}

std::unique_ptr<ControlPeer> TGroupBox::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateGroupBox(RequireParent(parent, ClassName()));
}

void TGroupBox::InitPeer() {
    TWinControl::InitPeer();
    static_cast<GroupBoxPeer*>(Peer())->SetCaption(DisplayCaption());
}

void TGroupBox::CaptionChanged() {
    if (Peer() != nullptr) {
        static_cast<GroupBoxPeer*>(Peer())->SetCaption(DisplayCaption());
    }
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    // The label takes its measured size before any caption is set, and keeps doing so while
    // AutoSize stays on.
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::AdjustSize() {
    if (autoSize_) {
        const TSize size = GetBackend().MeasureText(DisplayCaption());
        SetSize(size.width, size.height);
    }
}

std::unique_ptr<ControlPeer> TLabel::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateLabel(RequireParent(parent, ClassName()));
}

void TLabel::InitPeer() {
    TControl::InitPeer();
    static_cast<LabelPeer*>(Peer())->SetCaption(DisplayCaption());
}

void TLabel::CaptionChanged() {
    AdjustSize();
    if (Peer() != nullptr) {
        static_cast<LabelPeer*>(Peer())->SetCaption(DisplayCaption());
    }
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

TButton::~TButton() {
    // The peer holds this button as its ButtonPeerListener, so the peer is destroyed here, before
    // that base goes away.
    TButton::DestroyPeer();
}

void TButton::Click() {
    if (modalResult_ != mrNone) {
        if (TForm* form = ParentForm()) {
            form->SetModalResult(modalResult_);
        }
    }
    if (OnClick) {
        OnClick(this);
    }
}

std::unique_ptr<ControlPeer> TButton::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateButton(RequireParent(parent, ClassName()), *this);
}

void TButton::InitPeer() {
    TWinControl::InitPeer();
    static_cast<ButtonPeer*>(Peer())->SetCaption(DisplayCaption());
}

void TButton::CaptionChanged() {
    if (Peer() != nullptr) {
        static_cast<ButtonPeer*>(Peer())->SetCaption(DisplayCaption());
    }
}

void TButton::OnPressed() {
    // Click runs through Dispatch, so errors from a press by the user take the path the header
    // describes instead of escaping into the backend's event handling.
    Dispatch([this] { Click(); });
}

}  // namespace vcl
