#pragma once

// What a run without windows shows: each step's status on standard output, notices as warning
// lines on standard error, and, when standard error is a terminal, the progress of the current
// file as a percentage redrawn on one line there.

#include <cstdint>
#include <string>

#include "Installer.h"
#include "TextSink.h"

namespace cli {

class ConsoleObserver final : public install::Observer {
public:
    ConsoleObserver(TextSink& out, TextSink& err, bool errIsTerminal);

    void StepStarted(const std::string& status) override;
    void SetProgressMax(std::int32_t maximum) override;
    void SetProgressPosition(std::int32_t position) override;
    // A percentage has a hundred steps.
    std::int32_t ProgressSteps() const override { return 100; }
    void ShowNotice(const std::string& text) override;

    // Clears the progress line, so that what follows starts a line of its own.
    void EndProgressLine();

private:
    void DrawProgress();

    TextSink& out_;
    TextSink& err_;
    bool errIsTerminal_;
    std::int64_t maximum_ = 0;
    std::int64_t position_ = 0;
    int shownPercent_ = -1;
};

// `text` (code page 1250, lines joined by carriage returns) with a line feed for each carriage
// return, as a terminal or a log file takes it.
std::string ConsoleLines(const std::string& text);

}  // namespace cli
