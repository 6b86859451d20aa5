/*
 * Drives a form's peer through its life. PrepareShow builds the peers of the whole tree and hands
 * the form its tab chain, Show places and focuses the form, and ShowModal runs a nested loop that
 * SetModalResult ends. The close box reaches Close, which cancels a modal form; otherwise Close
 * hides the form and ends the application for the main form. Size, border and caption are stored,
 * and they are sent whenever the peer exists.
 */
#include "Form.h"

#include "Application.h"
#include "Backend.h"

namespace vcl {

TForm::TForm(TComponent* owner) : TWinControl(owner) {}

TForm::~TForm() {
    TForm::DestroyPeer();
}

void TForm::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    if (FormPeer* peer = FormPeerOf()) {
        peer->SetClientSize(width, height);
    }
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    if (FormPeer* peer = FormPeerOf()) {
        peer->SetBorderStyle(style);
    }
}

void TForm::DoCreate() {
    if (OnCreate) {
        Dispatch([this] { OnCreate(this); });
    }
}

std::unique_ptr<ControlPeer> TForm::CreatePeer(Backend& backend, ControlPeer*) {
    return backend.CreateForm(*this);
}

// Does not call the base InitPeer: a form's peer gets its client size rather than the stored
// bounds.
void TForm::InitPeer() {
    FormPeer* peer = FormPeerOf();
    peer->SetBorderStyle(borderStyle_);
    peer->SetClientSize(clientWidth_, clientHeight_);
    peer->SetCaption(DisplayCaption());
    if (!Enabled()) {
        peer->SetEnabled(false);
    }
}

void TForm::CaptionChanged() {
    if (FormPeer* peer = FormPeerOf()) {
        peer->SetCaption(DisplayCaption());
    }
}

// The chain is rebuilt on each showing, so it follows the tab orders and enabled states of that
// moment.
void TForm::PrepareShow() {
    HandleNeeded();
    std::vector<TWinControl*> stops;
    CollectTabStops(stops);
    std::vector<ControlPeer*> chain;
    chain.reserve(stops.size());
    for (TWinControl* stop : stops) {
        chain.push_back(stop->Peer());
    }
    FormPeerOf()->SetTabChain(chain);
}

void TForm::Show() {
    PrepareShow();
    FormPeer* mainForm = nullptr;
    if (Application != nullptr && Application->MainForm() != nullptr &&
        Application->MainForm() != this) {
        mainForm = Application->MainForm()->FormPeerOf();
    }
    // An already shown form only regains the focus. A ScreenCenter form is centred on its first
    // showing only; later showings pass Designed. The main form's peer is passed along when this
    // is another form.
    if (!FormPeerOf()->IsShown()) {
        FormPeerOf()->Show(
            shownBefore_ && position_ == TPosition::ScreenCenter ? TPosition::Designed : position_,
            mainForm);
        shownBefore_ = true;
    }
    // The focus goes where it was, or to the first tab stop.
    std::vector<TWinControl*> stops;
    CollectTabStops(stops);
    TWinControl* focus = activeControl_;
    // The remembered control is used only while it can still take the focus.
    if (focus == nullptr || !focus->CanFocus()) {
        focus = stops.empty() ? nullptr : stops.front();
    }
    if (focus != nullptr) {
        focus->SetFocus();
    }
}

void TForm::Hide() {
    if (FormPeer* peer = FormPeerOf()) {
        peer->Hide();
    }
}

bool TForm::Visible() const {
    return FormPeerOf() != nullptr && FormPeerOf()->IsShown();
}

void TForm::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    Hide();
    if (Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
    }
}

// The result is reset before showing, and modal_ is set only once Show is done. RunModal returns
// when SetModalResult, called with anything but mrNone, calls EndModal.
TModalResult TForm::ShowModal() {
    modalResult_ = mrNone;
    Show();
    modal_ = true;
    FormPeerOf()->RunModal();
    modal_ = false;
    Hide();
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    if (modal_ && result != mrNone) {
        FormPeerOf()->EndModal();
    }
}

void TForm::Repaint() {
    if (FormPeer* peer = FormPeerOf()) {
        peer->Repaint();
    }
}

void TForm::OnCloseRequested() {
    Dispatch([this] { Close(); });
}

}  // namespace vcl
