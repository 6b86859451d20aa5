#pragma once

#include <chrono>
#include <cstdint>

#include "PatchReporter.h"

namespace patch {

// Stands between a patch routine and its progress indicator, so that the routine can say where it
// is as often as it likes while the indicator hears of it only when what it shows would change:
// the position has to move to another of the indicator's steps, and no more often than about
// thirty times a second. The last byte handled and the byte an error stopped at are reported
// exactly, so the indicator ends where a byte-at-a-time routine would leave it.
class ProgressGauge {
public:
    // `maximum` is what the routine set as the indicator's maximum.
    ProgressGauge(PatchReporter& reporter, std::int32_t maximum);

    // The byte at `position` has been handled.
    void Reach(std::int64_t position);
    // The routine stops at `position`, the byte it failed on: shown exactly, and kept by Finish().
    void Stop(std::int64_t position);
    // Shows the last byte handled exactly, unless the routine stopped at a byte; nothing when no
    // byte was handled at all.
    void Finish();

private:
    std::int64_t StepOf(std::int32_t value) const;
    void Report(std::int32_t value);

    PatchReporter& reporter_;
    std::int32_t maximum_;
    std::int64_t steps_;
    bool handledAny_ = false;
    std::int32_t lastHandled_ = 0;
    bool reportedAny_ = false;
    std::int32_t lastReported_ = 0;
    bool stopped_ = false;
    // The last report, or the start of the routine before the first one.
    std::chrono::steady_clock::time_point lastReportTime_;
};

}  // namespace patch
