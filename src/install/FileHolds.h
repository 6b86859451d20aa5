#pragma once

// Game files that another program holds (the game still running, a virus scanner): refused
// before a run changes anything, waited for in the status line, and reported in the run's words
// when a hold outlasts the wait (inside src/install, and its callers through Installer.h).

#include <optional>
#include <string>

#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "RunTexts.h"

namespace install {

// While it lives, every wait of the calling thread for a held file shows "Cekam na soubor X..."
// as the observer's status line, and the run's own status line again when the wait is over.
class WaitsShown final : public os::HeldFileWatcher {
public:
    explicit WaitsShown(Observer& observer);
    ~WaitsShown() override;
    WaitsShown(const WaitsShown&) = delete;
    WaitsShown& operator=(const WaitsShown&) = delete;

    // The run's status line: passed on, and shown again after a wait.
    void StepStarted(const std::string& status);

    void Waiting(const std::string& path) override;
    void WaitOver(const std::string& path) override;

private:
    Observer& observer_;
    std::string status_;
};

// `error` in the run's words when it is that of a held file, naming the game file `name`.
std::optional<EInOutError> HeldFileErrorOf(const EInOutError& error, const std::string& name,
                                           RunKind run, HeldWhen when);

}  // namespace install
