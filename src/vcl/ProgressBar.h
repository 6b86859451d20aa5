#pragma once

// The progress bar.

#include <cstdint>

#include "Component.h"

namespace vcl {

// A bar with a 32-bit minimum, maximum and position. The values are kept exactly; the peer is
// told only when the filled part changes by a whole pixel, so setting the position once per byte
// of a large file stays cheap.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    const char* ClassName() const override { return "TProgressBar"; }

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Position() const { return position_; }
    void SetMin(std::int32_t minimum);
    void SetMax(std::int32_t maximum);
    // Kept within minimum … maximum.
    void SetPosition(std::int32_t position);

    // The filled width in pixels that the bar shows for the current values.
    int FilledPixels() const;
    // How many times the peer was told a new state (for the cost of per-byte updates).
    long PeerUpdates() const { return peerUpdates_; }

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;
    void BoundsChanged() override;

private:
    void Update(bool force);

    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t position_ = 0;
    int shownPixels_ = -1;
    long peerUpdates_ = 0;
};

}  // namespace vcl
