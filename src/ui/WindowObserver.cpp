/*
 * Passes a run's reports on to a window's status label, its progress bar and message boxes.
 */
#include "WindowObserver.h"

#include "Application.h"

void WindowObserver::StepStarted(const std::string& status) {
    status_.SetCaption(status);
    // The run holds the event loop, so the label shows the new step only when the form is
    // repainted.
    form_.Repaint();
}

void WindowObserver::SetProgressMax(std::int32_t maximum) {
    bar_.SetMax(maximum);
}

void WindowObserver::SetProgressPosition(std::int32_t position) {
    bar_.SetPosition(position);
}

std::int32_t WindowObserver::ProgressSteps() const {
    // The bar's width in pixels serves as its count of positions.
    return bar_.Width();
}

void WindowObserver::ShowNotice(const std::string& text) {
    vcl::ShowMessage(text);
}
