/*
 * Shows a windowless run's progress. StepStarted clears any percentage line on standard error,
 * writes the status line to standard output and resets both counters. SetProgressMax and
 * SetProgressPosition store their value and redraw. The percentage is drawn only when standard
 * error is a terminal and the maximum is positive, and only when the shown number changes. A
 * shownPercent_ of -1 means no percentage is on screen, which is what EndProgressLine restores
 * before other text goes out.
 */
#include "ConsoleObserver.h"

#include <algorithm>

namespace cli {

ConsoleObserver::ConsoleObserver(TextSink& out, TextSink& err, bool errIsTerminal)
    : out_(out), err_(err), errIsTerminal_(errIsTerminal) {}

void ConsoleObserver::StepStarted(const std::string& status) {
    EndProgressLine();
    out_.Write(ConsoleLines(status) + '\n');
    out_.Flush();
    maximum_ = 0;
    position_ = 0;
}

void ConsoleObserver::SetProgressMax(std::int32_t maximum) {
    maximum_ = maximum;
    DrawProgress();
}

void ConsoleObserver::SetProgressPosition(std::int32_t position) {
    position_ = position;
    DrawProgress();
}

void ConsoleObserver::ShowNotice(const std::string& text) {
    EndProgressLine();
    // Not waited for: the run goes on, as after the window's notice.
    err_.Write("instalator: upozorneni: " + ConsoleLines(text) + '\n');
    err_.Flush();
}

void ConsoleObserver::EndProgressLine() {
    if (shownPercent_ >= 0) {
        // Six spaces cover the widest drawing, "100 %", and the second return leaves the cursor at
        // the line's start.
        err_.Write("\r      \r");
        err_.Flush();
        shownPercent_ = -1;
    }
}

void ConsoleObserver::DrawProgress() {
    if (!errIsTerminal_ || maximum_ <= 0) {
        return;
    }
    // Position 37 of maximum 200 gives 3700 / 200 = 18, drawn as " 18 %". The 64-bit fields keep
    // position * 100 from overflowing, and a position past the maximum stays at 100.
    const auto percent =
        static_cast<int>(std::clamp<std::int64_t>(position_ * 100 / maximum_, 0, 100));
    if (percent == shownPercent_) {
        return;
    }
    shownPercent_ = percent;
    // Right-aligned in three columns: "  7 %", "100 %".
    const std::string number = std::to_string(percent);
    err_.Write('\r' + std::string(3 - number.size(), ' ') + number + " %");
    err_.Flush();
}

std::string ConsoleLines(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            // A "\r\n" pair becomes one line feed, not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return lines;
}

}  // namespace cli
