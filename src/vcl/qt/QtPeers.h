#pragma once

// The Qt peers of the component layer's controls (see Peers.h for what each must do).

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Peers.h"

namespace vcl::qt {

// What every Qt peer shares: its widget, which the peer deletes unless Qt already has (a parent
// widget deletes its children).
class QtPeer {
public:
    virtual ~QtPeer() = default;
    virtual QWidget* Widget() const = 0;
};

// Moves the window `window` so that its frame is centred at `centre`.
void CentreWindow(QWidget* window, const QPoint& centre);

// The widget of a peer this backend created.
QWidget* WidgetOfPeer(const ControlPeer& peer);

std::unique_ptr<FormPeer> MakeFormPeer(FormPeerListener& listener, const QFont& font);
std::unique_ptr<GroupBoxPeer> MakeGroupBoxPeer(QWidget* parent);
std::unique_ptr<LabelPeer> MakeLabelPeer(QWidget* parent);
std::unique_ptr<ButtonPeer> MakeButtonPeer(QWidget* parent, ButtonPeerListener& listener);
std::unique_ptr<ProgressBarPeer> MakeProgressBarPeer(QWidget* parent);
std::unique_ptr<FolderListPeer> MakeFolderListPeer(QWidget* parent,
                                                   FolderListPeerListener& listener);
std::unique_ptr<VolumeListPeer> MakeVolumeListPeer(QWidget* parent,
                                                   VolumeListPeerListener& listener);

}  // namespace vcl::qt
