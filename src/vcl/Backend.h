#pragma once

// The factory and the application-wide services of one windowing backend.
//
// A backend (src/vcl/qt/ on Linux, src/vcl/win32/ on Windows) derives one class from Backend,
// with every member below; defines vcl::GetBackend(), which returns its one instance, made on the
// first call; and implements the peers of Peers.h that the Create* members return. The backend
// is chosen by linking its library; nothing else in the program names it.

#include <functional>
#include <memory>
#include <string>

#include "Peers.h"

namespace vcl {

struct TSize {
    int width = 0;
    int height = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual std::unique_ptr<FormPeer> CreateForm(FormPeerListener& listener) = 0;
    // `parent` is a peer this backend created: a form or a group box.
    virtual std::unique_ptr<GroupBoxPeer> CreateGroupBox(ControlPeer& parent) = 0;
    virtual std::unique_ptr<LabelPeer> CreateLabel(ControlPeer& parent) = 0;
    virtual std::unique_ptr<ButtonPeer> CreateButton(ControlPeer& parent,
                                                     ButtonPeerListener& listener) = 0;
    virtual std::unique_ptr<ProgressBarPeer> CreateProgressBar(ControlPeer& parent) = 0;
    virtual std::unique_ptr<FolderListPeer> CreateFolderList(ControlPeer& parent,
                                                             FolderListPeerListener& listener) = 0;
    virtual std::unique_ptr<VolumeListPeer> CreateVolumeList(ControlPeer& parent,
                                                             VolumeListPeerListener& listener) = 0;

    // The name of the program's button on the task bar.
    virtual void SetApplicationTitle(const std::string& title) = 0;
    // Runs the event loop until Terminate() is called.
    virtual void RunEventLoop() = 0;
    virtual void Terminate() = 0;
    // Has `call` run on the thread of the event loop, from whichever loop runs there (the main
    // one or a modal window's). Called from any thread while the backend lives.
    virtual void PostCall(std::function<void()> call) = 0;

    // A modal message centred on the screen: `title` as caption, no icon, `text` word-wrapped at
    // half the screen's width ('\n' starts a line), one "OK" button that Enter and Escape press.
    // Returns when it is dismissed.
    virtual void ShowNotice(const std::string& title, const std::string& text) = 0;
    // A modal question laid out as the notice, with two buttons "Ano" (yes) and "Ne" (no); Enter
    // presses the focused one ("Ano" at first), Escape and the close box answer no. Returns
    // whether the user answered yes.
    virtual bool AskQuestion(const std::string& title, const std::string& text) = 0;
    // The system's modal error box: `title` as caption, an error icon, `text`, one OK button.
    virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;

    // The size of one line of `text` in the windows' font.
    virtual TSize MeasureText(const std::string& text) const = 0;
    // A path's bytes as the file system names them, decoded to UTF-8.
    virtual std::string DecodeFileName(const std::string& path) const = 0;

    // Optional: called once at the program's end, after every window is gone, to release the
    // toolkit while the program's statics are still alive. GetBackend() makes a new backend if
    // anything asks for one afterwards.
    virtual void Release() {}
};

// The backend this program was linked with.
Backend& GetBackend();

}  // namespace vcl
