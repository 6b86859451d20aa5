#pragma once

// The Qt 6 Widgets backend of the component layer (Backend.h, Peers.h).
//
// Implements:
//   [x] QtBackend : Backend, created by vcl::GetBackend() together with the QApplication
//   [x] one peer per control kind (QtPeers.cpp), each holding its widget
//   [x] the notice and the error box as modal dialogs
// Besides, for tests: the widget behind a control and a record of every modal window shown.

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

class QApplication;
class QEventLoop;

namespace vcl {

class TControl;

namespace qt {

// A modal window as it was shown: what a user saw in it.
struct ShownModal {
    enum class Kind { Notice, ErrorBox, Form, Question };
    Kind kind = Kind::Notice;
    std::string title;  // UTF-8
    std::string text;   // UTF-8; a form's caption for forms
    bool hasIcon = false;
    QPointer<QWidget> window;
};

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    std::unique_ptr<FormPeer> CreateForm(FormPeerListener& listener) override;
    std::unique_ptr<GroupBoxPeer> CreateGroupBox(ControlPeer& parent) override;
    std::unique_ptr<LabelPeer> CreateLabel(ControlPeer& parent) override;
    std::unique_ptr<ButtonPeer> CreateButton(ControlPeer& parent,
                                             ButtonPeerListener& listener) override;
    std::unique_ptr<ProgressBarPeer> CreateProgressBar(ControlPeer& parent) override;
    std::unique_ptr<FolderListPeer> CreateFolderList(ControlPeer& parent,
                                                     FolderListPeerListener& listener) override;
    std::unique_ptr<VolumeListPeer> CreateVolumeList(ControlPeer& parent,
                                                     VolumeListPeerListener& listener) override;

    void SetApplicationTitle(const std::string& title) override;
    void RunEventLoop() override;
    void Terminate() override;
    void PostCall(std::function<void()> call) override;
    void ShowNotice(const std::string& title, const std::string& text) override;
    bool AskQuestion(const std::string& title, const std::string& text) override;
    void ShowErrorBox(const std::string& title, const std::string& text) override;
    TSize MeasureText(const std::string& text) const override;
    std::string DecodeFileName(const std::string& path) const override;
    // Destroys this backend and its QApplication.
    void Release() override;

    // The font of every window (QtWindowFont.h): "MS Sans Serif" at 11 pixels, loaded from
    // Wine's fonts where the system has no such face, else the system's sans-serif.
    const QFont& WindowFont() const { return font_; }

    // Every modal window shown so far, oldest first; `RecordModal` is the peers' way in.
    const std::vector<ShownModal>& ShownModals() const { return shownModals_; }
    void RecordModal(ShownModal modal) { shownModals_.push_back(std::move(modal)); }

private:
    // The notice's window with `buttons` in a row, the first focused and the default; returns
    // the index of the one pressed, or -1 for Escape and the close box.
    int RunMessageWindow(ShownModal::Kind kind, const std::string& title, const std::string& text,
                         const std::vector<QString>& buttons);

    std::unique_ptr<QApplication> application_;
    QFont font_;
    QEventLoop* mainLoop_ = nullptr;
    bool quitRequested_ = false;
    std::vector<ShownModal> shownModals_;
};

// The backend, as GetBackend() created it.
QtBackend& TheBackend();

// The widget that shows `control` (null before its peer exists).
QWidget* WidgetOf(const TControl& control);

}  // namespace qt
}  // namespace vcl
