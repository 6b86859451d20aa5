#include "WritePlan.h"

namespace {

// Reservations closer than this are made as one: a few system calls instead of one per record.
constexpr std::int64_t kGrowthGap = 64 * 1024;

}  // namespace

std::vector<PlannedRange> write_plan::MergeGrowth(std::vector<PlannedRange> growth) {
    std::sort(growth.begin(), growth.end(),
              [](const PlannedRange& a, const PlannedRange& b) { return a.offset < b.offset; });
    std::vector<PlannedRange> merged;
    for (const PlannedRange& range : growth) {
        if (!merged.empty() && range.offset <= merged.back().End() + kGrowthGap) {
            merged.back().length =
                std::max(merged.back().End(), range.End()) - merged.back().offset;
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}
