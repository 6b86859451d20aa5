#pragma once

// The application object: title, the windows it creates and owns, the event loop and the
// error display; and the modal notice.

#include <exception>
#include <functional>
#include <string>

#include "Component.h"
#include "Form.h"

namespace vcl {

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    // Connects to the windowing backend.
    void Initialize();

    // Code page 1250 bytes; the caption of every notice and error box.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // Creates a form owned by the application; the first one created becomes the main form.
    // `reference` is set before the form's constructor runs, as handlers may use it.
    template <class T>
    void CreateForm(T*& reference) {
        reference = nullptr;
        T* form = new T(this);
        reference = form;
        FormCreated(form);
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the event loop until it is closed.
    void Run();
    // Ends the event loop.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The error display: shows `error` in an error box and returns; the program goes on.
    void HandleException(const std::exception& error);
    void ShowException(const std::string& message);

    // Frees every form (the program's end; tests use it to start again with new windows).
    void FreeForms();

private:
    void FormCreated(TForm* form);

    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The application object of this program.
extern TApplication* Application;

// Frees the application's windows and releases the windowing backend: the last thing main does.
void ReleaseApplication();

// The error box's text for an error message: a full stop is added when the message's last byte
// sorts after "." (byte value above 46).
std::string ErrorBoxText(const std::string& message);

// Runs `call` on the windows' thread, from its event loop (the main one or a modal window's),
// sending anything it raises to the error display. May be called from any thread; a call queued
// before Initialize() or after ReleaseApplication() is dropped.
void QueueCall(std::function<void()> call);

// A notice: a modal message with the application title as its caption and one OK button; each
// carriage return in `cp1250Text` starts a new line. Returns when the user has dismissed it.
void ShowMessage(const std::string& cp1250Text);

// A question with the application title as its caption and the buttons "Ano" and "Ne", laid out
// as the notice. Returns whether the user answered "Ano"; Escape and the close box answer "Ne".
bool AskYesNo(const std::string& cp1250Text);

// Runs `handler`, sending anything it raises to the application's error display. Used by the
// components for every event the user causes.
template <class Handler>
void Dispatch(Handler&& handler) noexcept;

namespace detail {
void DispatchError(const std::exception* error) noexcept;
}

template <class Handler>
void Dispatch(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        detail::DispatchError(&error);
    } catch (...) {
        detail::DispatchError(nullptr);
    }
}

}  // namespace vcl
