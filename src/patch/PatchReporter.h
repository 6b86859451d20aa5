#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace patch {

// What a patch routine tells the user while it works: the progress indicator and the modal
// notice. The main window passes its progress bar and notice; tests pass a recorder.
class PatchReporter {
public:
    virtual ~PatchReporter() = default;

    virtual void SetProgressMax(std::int32_t maximum) = 0;
    virtual void SetProgressPosition(std::int32_t position) = 0;
    // How many distinct positions the indicator can show (a bar's width in pixels). The routines
    // report a position only when it moves the indicator to another of them, besides the last
    // byte handled and the byte an error stopped at, which they always report exactly.
    virtual std::int32_t ProgressSteps() const { return 1000; }
    // Shows `text` (code page 1250 bytes) and returns when the user has dismissed it.
    virtual void ShowNotice(const std::string& text) = 0;
};

// The notice both patch routines show when the game file's size is not the one the script expects.
inline constexpr const char* kSizeMismatchNotice =
    "Nesedi velikost souboru, ale zkusim instalovat dale...";

// The progress indicator holds 32-bit values; offsets beyond them show as its maximum.
inline std::int32_t ToProgressValue(std::int64_t value) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value > kMax ? kMax : (value < kMin ? kMin : value));
}

}  // namespace patch
