#include "ProgressGauge.h"

namespace patch {

namespace {

// About thirty updates a second are all an eye can follow.
constexpr std::chrono::milliseconds kMinInterval{33};

}  // namespace

ProgressGauge::ProgressGauge(PatchReporter& reporter, std::int32_t maximum)
    : reporter_(reporter),
      maximum_(maximum),
      steps_(reporter.ProgressSteps()),
      lastReportTime_(std::chrono::steady_clock::now()) {
    if (steps_ < 1) {
        steps_ = 1;
    }
}

std::int64_t ProgressGauge::StepOf(std::int32_t value) const {
    if (maximum_ <= 0 || value <= 0) {
        return 0;
    }
    if (value >= maximum_) {
        return steps_;
    }
    return static_cast<std::int64_t>(value) * steps_ / maximum_;
}

void ProgressGauge::Report(std::int32_t value) {
    reporter_.SetProgressPosition(value);
    reportedAny_ = true;
    lastReported_ = value;
}

void ProgressGauge::Reach(std::int64_t position) {
    const std::int32_t value = ToProgressValue(position);
    handledAny_ = true;
    lastHandled_ = value;
    if (reportedAny_ && StepOf(value) == StepOf(lastReported_)) {
        return;
    }
    // The clock is read only when the indicator would change, a few thousand times per run. A
    // routine done within the first interval reports its last byte only, from Finish().
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReportTime_ < kMinInterval) {
        return;
    }
    lastReportTime_ = now;
    Report(value);
}

void ProgressGauge::Stop(std::int64_t position) {
    const std::int32_t value = ToProgressValue(position);
    stopped_ = true;
    if (!reportedAny_ || lastReported_ != value) {
        Report(value);
    }
}

void ProgressGauge::Finish() {
    if (stopped_ || !handledAny_) {
        return;
    }
    if (!reportedAny_ || lastReported_ != lastHandled_) {
        Report(lastHandled_);
    }
}

}  // namespace patch
