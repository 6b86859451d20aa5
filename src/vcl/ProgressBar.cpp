/*
 * Keeps a progress bar's 32-bit minimum, maximum and position consistent, and tells the peer only
 * when the filled width in pixels changes. Each setter normalises the values and then calls
 * Update, which compares FilledPixels with the width last sent. InitPeer forces the first send,
 * and BoundsChanged checks again after a resize.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <stdexcept>

#include "Backend.h"

namespace vcl {
namespace {

// The bar's frame takes a pixel on each side.
constexpr int kFrame = 1;

}  // namespace

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {}

void TProgressBar::SetMin(std::int32_t minimum) {
    min_ = minimum;
    // Raising the minimum drags the maximum and the position along, so min ≤ position ≤ max holds:
    // minimum 150 with maximum 100 gives maximum 150 and position 150.
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
    Update(false);
}

void TProgressBar::SetMax(std::int32_t maximum) {
    max_ = maximum;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
    Update(false);
}

void TProgressBar::SetPosition(std::int32_t position) {
    position_ = std::clamp(position, min_, max_);
    Update(false);
}

int TProgressBar::FilledPixels() const {
    // 64-bit arithmetic, so max - min and the product below cannot overflow at the int32 limits.
    // For example, with range 0..1000, width 102 (inner 100) and position 250, the fill is 250 *
    // 100 / 1000 = 25 pixels.
    const std::int64_t range = std::int64_t{max_} - min_;
    const std::int64_t inner = std::max(0, Width() - 2 * kFrame);
    if (range <= 0) {
        return 0;
    }
    return static_cast<int>((std::int64_t{position_} - min_) * inner / range);
}

void TProgressBar::Update(bool force) {
    if (Peer() == nullptr) {
        return;
    }
    const int pixels = FilledPixels();
    if (!force && pixels == shownPixels_) {
        return;
    }
    shownPixels_ = pixels;
    ++peerUpdates_;
    static_cast<ProgressBarPeer*>(Peer())->SetProgress(min_, max_, position_);
}

std::unique_ptr<ControlPeer> TProgressBar::CreatePeer(Backend& backend, ControlPeer* parent) {
    if (parent == nullptr) {
        throw std::logic_error("TProgressBar needs a parent before it is shown");
    }
    return backend.CreateProgressBar(*parent);
}

void TProgressBar::InitPeer() {
    TWinControl::InitPeer();
    Update(true);
}

void TProgressBar::BoundsChanged() {
    TWinControl::BoundsChanged();
    Update(false);
}

}  // namespace vcl
