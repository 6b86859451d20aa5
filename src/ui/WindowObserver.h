#pragma once

// How a run reports on a window of ours (the main window's installation, the uninstaller's
// restore): each step as the status line, shown at once; its progress on the bar; its notices in
// message boxes.

#include <cstdint>
#include <string>

#include "Form.h"
#include "Installer.h"
#include "ProgressBar.h"
#include "StandardControls.h"

class WindowObserver final : public install::Observer {
public:
    WindowObserver(vcl::TForm& form, vcl::TLabel& status, vcl::TProgressBar& bar)
        : form_(form), status_(status), bar_(bar) {}

    void StepStarted(const std::string& status) override;
    void SetProgressMax(std::int32_t maximum) override;
    void SetProgressPosition(std::int32_t position) override;
    // The bar shows no more positions than it has pixels: the routines report no others.
    std::int32_t ProgressSteps() const override;
    void ShowNotice(const std::string& text) override;

private:
    vcl::TForm& form_;
    vcl::TLabel& status_;
    vcl::TProgressBar& bar_;
};
