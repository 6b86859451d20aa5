#include "WritePlan.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace {

// Reservations closer than this are made as one: a few system calls instead of one per record.
constexpr std::int64_t kGrowthGap = 64 * 1024;

// A record's range and its place in the script, kept together so that a walk along the file
// reads them one after the other.
struct Placed {
    std::int64_t offset;
    std::int64_t end;
    std::size_t record;
};

// The records by ascending offset, the script's order among equal offsets.
std::vector<Placed> ByOffset(const std::vector<PlannedRange>& ranges) {
    std::vector<Placed> placed(ranges.size());
    bool ascending = true;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        placed[i] = {ranges[i].offset, ranges[i].End(), i};
        ascending = ascending && (i == 0 || ranges[i].offset >= ranges[i - 1].offset);
    }
    // Scripts written along the file are the common case: nothing to sort.
    if (!ascending) {
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.offset < b.offset || (a.offset == b.offset && a.record < b.record);
        });
    }
    return placed;
}

}  // namespace

void ForEachOverlapGroup(
    const std::vector<PlannedRange>& ranges,
    const std::function<void(std::int64_t, std::int64_t, const std::vector<std::size_t>&)>& visit) {
    const std::vector<Placed> order = ByOffset(ranges);
    std::vector<std::size_t> group;
    std::size_t k = 0;
    while (k < order.size()) {
        const std::int64_t start = order[k].offset;
        std::int64_t end = order[k].end;
        group.assign(1, order[k].record);
        // Records that only touch do not read each other's bytes.
        for (++k; k < order.size() && order[k].offset < end; ++k) {
            end = std::max(end, order[k].end);
            group.push_back(order[k].record);
        }
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
        }
        visit(start, end, group);
    }
}

void ForEachFinalPiece(const std::vector<PlannedRange>& ranges,
                       const std::function<void(std::int64_t, std::int64_t, std::size_t)>& visit) {
    const std::vector<Placed> order = ByOffset(ranges);
    // The records that cover the position, the latest in the script on top; records that ended
    // are dropped when they come to the top.
    std::priority_queue<std::size_t> covering;
    std::int64_t position = 0;
    std::size_t k = 0;
    while (k < order.size() || !covering.empty()) {
        if (covering.empty()) {
            position = std::max(position, order[k].offset);
        }
        for (; k < order.size() && order[k].offset <= position; ++k) {
            if (order[k].end > position) {
                covering.push(order[k].record);
            }
        }
        while (!covering.empty() && ranges[covering.top()].End() <= position) {
            covering.pop();
        }
        if (covering.empty()) {
            continue;
        }
        const std::size_t owner = covering.top();
        std::int64_t end = ranges[owner].End();
        if (k < order.size()) {
            end = std::min(end, order[k].offset);
        }
        visit(position, end - position, owner);
        position = end;
    }
}

std::vector<PlannedRange> GrowthRanges(const std::vector<PlannedRange>& ranges,
                                       std::int64_t fileSize) {
    std::vector<PlannedRange> growth;
    for (const PlannedRange& range : ranges) {
        if (range.End() > fileSize) {
            const std::int64_t start = std::max(range.offset, fileSize);
            growth.push_back({start, range.End() - start});
        }
    }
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
