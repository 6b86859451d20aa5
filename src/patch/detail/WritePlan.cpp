#include "WritePlan.h"

namespace patch {

namespace {

// Reservations closer than this are made as one: a few system calls instead of one per record.
constexpr std::int64_t kGrowthGap = 64 * 1024;

}  // namespace

std::vector<ByteRange> write_plan::MergeGrowth(std::vector<ByteRange> growth) {
    std::sort(growth.begin(), growth.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> merged;
    for (const ByteRange& range : growth) {
        if (!merged.empty() && range.offset <= merged.back().end + kGrowthGap) {
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

}  // namespace patch
