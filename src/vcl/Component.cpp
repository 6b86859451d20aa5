/*
 * Keeps the component tree. Owners free what they own through unique_ptr, last created first.
 * Parents list their controls by raw pointer, and each side clears the link when the other dies.
 * Every property lives in the control: CreatePeerIn pushes them all to a new peer through
 * InitPeer, and setters forward only later changes. Peers are built top down by HandleNeeded and
 * destroyed children first.
 */
#include "Component.h"

#include <algorithm>
#include <stdexcept>

#include "Backend.h"
#include "Cp1250.h"
#include "Form.h"

namespace vcl {

// The owner takes the object into a unique_ptr, so a component given an owner must come from new
// and is freed by that owner.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->owned_.emplace_back(this);
    }
}

TComponent::~TComponent() {
    // Each child is moved out and popped before its destructor runs, so owned_ never lists a dying
    // object; the last created goes first.
    while (!owned_.empty()) {
        std::unique_ptr<TComponent> last = std::move(owned_.back());
        owned_.pop_back();
        last.reset();
    }
}

std::vector<TComponent*> TComponent::Components() const {
    std::vector<TComponent*> components;
    components.reserve(owned_.size());
    for (const auto& component : owned_) {
        components.push_back(component.get());
    }
    return components;
}

void TComponent::RemoveComponent(TComponent* component) {
    const auto found = std::find_if(owned_.begin(), owned_.end(), [component](const auto& owned) {
        return owned.get() == component;
    });
    if (found != owned_.end()) {
        std::unique_ptr<TComponent> removed = std::move(*found);
        owned_.erase(found);
        removed.reset();
    }
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Unlinking keeps the parent's controls_ free of a dangling pointer; a parent destroyed first has
// already set parent_ to null.
TControl::~TControl() {
    TControl::DestroyPeer();
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
}

// The old peer lives inside the old parent's, so it goes first. A new peer is made at once only
// when the new parent already has one; otherwise that parent's HandleNeeded makes it later.
// Windowed controls use HandleNeeded so that their own children get peers too.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) {
        return;
    }
    DestroyPeer();
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->InsertControl(this);
        if (parent_->HasPeer()) {
            if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
                windowed->HandleNeeded();
            } else {
                CreatePeerIn(parent_->Peer());
            }
        }
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) {
        return;
    }
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
}

void TControl::BoundsChanged() {
    if (peer_ != nullptr) {
        peer_->SetBounds(left_, top_, width_, height_);
    }
}

// Equal bytes still count as a change when the caption was a file name, because they are then
// shown differently: SetFileNameCaption("a") followed by SetCaption("a") calls CaptionChanged both
// times.
void TControl::SetCaption(const std::string& cp1250Text) {
    if (cp1250Text == caption_ && !captionIsFileName_) {
        return;
    }
    caption_ = cp1250Text;
    captionIsFileName_ = false;
    CaptionChanged();
}

void TControl::SetFileNameCaption(const std::string& path) {
    if (path == caption_ && captionIsFileName_) {
        return;
    }
    caption_ = path;
    captionIsFileName_ = true;
    CaptionChanged();
}

std::string TControl::DisplayCaption() const {
    return captionIsFileName_ ? GetBackend().DecodeFileName(caption_) : ShownText(caption_);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (peer_ != nullptr) {
        peer_->SetEnabled(enabled_);
    }
}

TForm* TControl::ParentForm() {
    TControl* top = this;
    while (top->parent_ != nullptr) {
        top = top->parent_;
    }
    return dynamic_cast<TForm*>(top);
}

void TControl::InitPeer() {
    peer_->SetBounds(left_, top_, width_, height_);
    if (!enabled_) {
        peer_->SetEnabled(false);
    }
}

void TControl::CreatePeerIn(ControlPeer* parent) {
    if (peer_ != nullptr) {
        return;
    }
    peer_ = CreatePeer(GetBackend(), parent);
    InitPeer();
}

void TControl::DestroyPeer() {
    peer_.reset();
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Runs before ~TControl; clearing the children's parent_ stops them from calling RemoveControl on
// this destroyed parent later.
TWinControl::~TWinControl() {
    TWinControl::DestroyPeer();
    for (TControl* control : controls_) {
        control->parent_ = nullptr;
    }
    controls_.clear();
}

void TWinControl::DestroyPeer() {
    // The children's peers live inside this one's: they go first.
    for (TControl* control : controls_) {
        control->DestroyPeer();
    }
    TControl::DestroyPeer();
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// A control whose parent lacks a peer asks the parent instead, recursing up to the first ancestor
// that can create one; that ancestor's loop then makes this peer. Children that already have peers
// are still visited, so new ones deeper down get theirs.
void TWinControl::HandleNeeded() {
    if (!HasPeer()) {
        if (Parent() != nullptr && !Parent()->HasPeer()) {
            Parent()->HandleNeeded();  // creates this one with its other children
            return;
        }
        CreatePeerIn(Parent() != nullptr ? Parent()->Peer() : nullptr);
    }
    for (TControl* control : controls_) {
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
            windowed->HandleNeeded();
        } else {
            control->CreatePeerIn(Peer());
        }
    }
}

// The form records the control even when it has no peer, so Show gives it the focus later.
void TWinControl::SetFocus() {
    if (TForm* form = ParentForm(); form != nullptr && form != this) {
        form->SetActiveControl(this);
    }
    if (Peer() != nullptr) {
        Peer()->SetFocus();
    }
}

bool TWinControl::Focused() const {
    return Peer() != nullptr && Peer()->HasFocus();
}

bool TWinControl::CanFocus() const {
    for (const TControl* control = this; control != nullptr; control = control->Parent()) {
        if (!control->Enabled()) {
            return false;
        }
    }
    return true;
}

// Lists this control first, then each windowed child's stops in TabOrder order; stable_sort keeps
// placement order for ties, so children placed as A(1), B(0), C(1) go B, A, C. A disabled subtree
// adds nothing, since CanFocus fails throughout it.
void TWinControl::CollectTabStops(std::vector<TWinControl*>& stops) {
    if (tabStop_ && CanFocus()) {
        stops.push_back(this);
    }
    std::vector<TWinControl*> children;
    for (TControl* control : controls_) {
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
            children.push_back(windowed);
        }
    }
    std::stable_sort(
        children.begin(), children.end(),
        [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* child : children) {
        child->CollectTabStops(stops);
    }
}

}  // namespace vcl
