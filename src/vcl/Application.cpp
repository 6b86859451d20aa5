#include "Application.h"

#include <mutex>

#include "Backend.h"
#include "Cp1250.h"
#include "PathInText.h"

namespace vcl {
namespace {

// The backend that takes queued calls, and the lock that keeps it from going meanwhile. Never
// destroyed: another thread may queue a call while the program's statics end.
std::mutex& QueueLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
Backend* queueBackend = nullptr;

// Notices break lines at carriage returns (a CR LF pair counts once).
std::string NoticeLines(const std::string& utf8) {
    std::string lines;
    lines.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            lines += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += utf8[i];
        }
    }
    return lines;
}

}  // namespace

// Never destroyed: a program ended by exit() (Qt's, when the X server goes away) would otherwise
// free the forms' windows after the windowing library's own statics are gone, and crash.
// ReleaseApplication frees the forms on the ordinary way out.
TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
    Backend& backend = GetBackend();
    const std::lock_guard<std::mutex> lock(QueueLock());
    queueBackend = &backend;
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    GetBackend().SetApplicationTitle(Cp1250ToUtf8(title_));
}

void TApplication::FormCreated(TForm* form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
    form->DoCreate();
}

void TApplication::Run() {
    terminated_ = false;
    if (mainForm_ != nullptr) {
        mainForm_->Show();
        if (!terminated_) {
            GetBackend().RunEventLoop();
        }
    }
    FreeForms();
}

void TApplication::Terminate() {
    terminated_ = true;
    GetBackend().Terminate();
}

void TApplication::HandleException(const std::exception& error) {
    ShowException(error.what());
}

void TApplication::ShowException(const std::string& message) {
    GetBackend().ShowErrorBox(Cp1250ToUtf8(title_), ShownText(ErrorBoxText(message)));
}

void TApplication::FreeForms() {
    mainForm_ = nullptr;
    for (TComponent* component : Components()) {
        RemoveComponent(component);
    }
}

void ReleaseApplication() {
    {
        const std::lock_guard<std::mutex> lock(QueueLock());
        queueBackend = nullptr;
    }
    Application->FreeForms();
    GetBackend().Release();
}

std::string ShownText(std::string_view text) {
    std::string shown;
    for (const os::TextPart& part : os::TextParts(text)) {
        shown += part.isPath ? GetBackend().DecodeFileName(std::string(part.bytes))
                             : Cp1250ToUtf8(part.bytes);
    }
    return shown;
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void QueueCall(std::function<void()> call) {
    const std::lock_guard<std::mutex> lock(QueueLock());
    if (queueBackend != nullptr) {
        queueBackend->PostCall([call = std::move(call)] { Dispatch(call); });
    }
}

void ShowMessage(const std::string& cp1250Text) {
    GetBackend().ShowNotice(Cp1250ToUtf8(Application->Title()), NoticeLines(ShownText(cp1250Text)));
}

bool AskYesNo(const std::string& cp1250Text) {
    return GetBackend().AskQuestion(Cp1250ToUtf8(Application->Title()),
                                    NoticeLines(ShownText(cp1250Text)));
}

namespace detail {

void DispatchError(const std::exception* error) noexcept {
    try {
        if (error != nullptr) {
            Application->HandleException(*error);
        } else {
            Application->ShowException("Unknown error");
        }
    } catch (...) {
        // Nothing is left to tell the user with; the program goes on.
    }
}

}  // namespace detail

}  // namespace vcl
