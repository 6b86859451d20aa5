#include "WritePlan.h"

#include <algorithm>
#include <numeric>
#include <queue>
#include <utility>

namespace {

// Reservations closer than this are made as one: a few system calls instead of one per record.
constexpr std::int64_t kGrowthGap = 64 * 1024;

// The records' indices by ascending offset, the script's order among equal offsets.
std::vector<std::size_t> ByOffset(const std::vector<PlannedRange>& ranges) {
    std::vector<std::size_t> order(ranges.size());
    const auto ascending = [&] {
        for (std::size_t i = 1; i < ranges.size(); ++i) {
            if (ranges[i].offset < ranges[i - 1].offset) {
                return false;
            }
        }
        return true;
    };
    // Scripts written along the file are the common case: nothing to sort.
    if (ascending()) {
        std::iota(order.begin(), order.end(), std::size_t{0});
        return order;
    }
    // Pairs sort faster than indices that look their offsets up elsewhere.
    std::vector<std::pair<std::int64_t, std::size_t>> keyed(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        keyed[i] = {ranges[i].offset, i};
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        order[i] = keyed[i].second;
    }
    return order;
}

}  // namespace

void ForEachOverlapGroup(
    const std::vector<PlannedRange>& ranges,
    const std::function<void(std::int64_t, std::int64_t, const std::vector<std::size_t>&)>& visit) {
    const std::vector<std::size_t> order = ByOffset(ranges);
    std::vector<std::size_t> group;
    std::size_t k = 0;
    while (k < order.size()) {
        const std::int64_t start = ranges[order[k]].offset;
        std::int64_t end = ranges[order[k]].End();
        group.assign(1, order[k]);
        // Records that only touch do not read each other's bytes.
        for (++k; k < order.size() && ranges[order[k]].offset < end; ++k) {
            end = std::max(end, ranges[order[k]].End());
            group.push_back(order[k]);
        }
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
        }
        visit(start, end, group);
    }
}

void ForEachFinalPiece(const std::vector<PlannedRange>& ranges,
                       const std::function<void(std::int64_t, std::int64_t, std::size_t)>& visit) {
    const std::vector<std::size_t> order = ByOffset(ranges);
    // The records that cover the position, the latest in the script on top; records that ended
    // are dropped when they come to the top.
    std::priority_queue<std::size_t> covering;
    std::int64_t position = 0;
    std::size_t k = 0;
    while (k < order.size() || !covering.empty()) {
        if (covering.empty()) {
            position = std::max(position, ranges[order[k]].offset);
        }
        for (; k < order.size() && ranges[order[k]].offset <= position; ++k) {
            if (ranges[order[k]].End() > position) {
                covering.push(order[k]);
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
            end = std::min(end, ranges[order[k]].offset);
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
