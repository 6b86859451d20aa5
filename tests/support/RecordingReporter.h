/*
 * Stands in for a PatchReporter, keeping every progress maximum and notice in call order, but only
 * the latest progress position and how many positions were set.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PatchReporter.h"

// Records what a patch routine reported, in order.
class RecordingReporter : public patch::PatchReporter {
public:
    void SetProgressMax(std::int32_t maximum) override { maxima.push_back(maximum); }
    void SetProgressPosition(std::int32_t position) override {
        lastPosition = position;
        ++positionUpdates;
    }
    void ShowNotice(const std::string& text) override { notices.push_back(text); }

    std::vector<std::int32_t> maxima;
    // -1: no position was set.
    std::int32_t lastPosition = -1;
    long long positionUpdates = 0;
    std::vector<std::string> notices;
};
