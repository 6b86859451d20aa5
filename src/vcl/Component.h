#pragma once

// The base classes of the component layer: components owned by their owner, controls placed in
// their parent, and windowed controls that hold other controls and take part in the tab order.
//
// Controls keep every property themselves; their native peer (Peers.h) is created when the
// window is first shown (or by HandleNeeded) and is told each later change.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Peers.h"

namespace vcl {

class Backend;
class TForm;
class TWinControl;

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// The value a modal window returns.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

// A component destroys the components it owns, the last created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const char* ClassName() const override { return "TComponent"; }
    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // The owned components in the order they were created.
    std::vector<TComponent*> Components() const;

protected:
    // Frees an owned component early (used when forms are released).
    void RemoveComponent(TComponent* component);

private:
    TComponent* owner_;
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> owned_;
};

// A control placed in a windowed parent. Captions are Windows code page 1250 bytes.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);

    // The caption as stored: code page 1250 bytes, or a path when set by SetFileNameCaption.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& cp1250Text);
    // Sets the caption to a path, shown as the file system names it.
    void SetFileNameCaption(const std::string& path);
    // The caption as shown, in UTF-8.
    std::string DisplayCaption() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The form this control lies on (itself for a form); null while it has no parent.
    TForm* ParentForm();

    // Whether this control has a native peer yet.
    bool HasPeer() const { return peer_ != nullptr; }
    ControlPeer* Peer() const { return peer_.get(); }

protected:
    // Creates the peer inside `parent` (the parent's peer; ignored by forms).
    virtual std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) = 0;
    // Tells a new peer every property; subclasses add their own after calling this.
    virtual void InitPeer();
    // A caption change after creation: subclasses pass it to their peer.
    virtual void CaptionChanged() {}
    // Called whenever the position or size changed.
    virtual void BoundsChanged();

    void SetSize(int width, int height) { SetBounds(left_, top_, width, height); }
    // Destroys the peer (a windowed control: its children's first).
    virtual void DestroyPeer();

private:
    friend class TWinControl;
    void CreatePeerIn(ControlPeer* parent);

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string caption_;
    bool captionIsFileName_ = false;
    bool enabled_ = true;
    std::unique_ptr<ControlPeer> peer_;
};

// A control that can hold the focus and other controls.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    const char* ClassName() const override { return "TWinControl"; }

    // The controls whose parent this is, in the order they were placed.
    const std::vector<TControl*>& Controls() const { return controls_; }

    // The position among the siblings when Tab moves the focus.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    // Whether Tab stops here (buttons and lists do, containers and bars do not).
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop) { tabStop_ = stop; }

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    // Creates the peers of this control and of everything inside it.
    void HandleNeeded();

    // The tab stops inside this control, in tab order, this one included when it is one.
    void CollectTabStops(std::vector<TWinControl*>& stops);

protected:
    void DestroyPeer() override;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> controls_;
    int tabOrder_ = 0;
    bool tabStop_ = false;
};

}  // namespace vcl
