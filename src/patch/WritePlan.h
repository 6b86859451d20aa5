#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <span>
#include <utility>
#include <vector>

// The order in which planned writes reach a game file: by offset, whatever order the script gives
// its records in, with the outcome of applying the records one after the other.
//
// The records are the first `count` of a script's held records, in the script's order: anything
// indexed from 0 whose elements have an `offset` and an `End()`. Records that already come in
// ascending offset, as scripts written along the file give them, are walked where they lie; only
// records out of order are copied and sorted.

struct PlannedRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;

    std::int64_t End() const { return offset + length; }
};

namespace write_plan {

// A record's range and its place in the script, kept together so that a walk along the file
// reads them one after the other.
struct Placed {
    std::int64_t offset;
    std::int64_t end;
    std::size_t record;
};

// The records by ascending offset, the script's order among equal offsets.
class OffsetOrder {
public:
    template <typename Records>
    OffsetOrder(const Records& records, std::size_t count) {
        std::size_t k = 1;
        while (k < count && records[k].offset >= records[k - 1].offset) {
            ++k;
        }
        if (k >= count) {
            return;  // ascending: the script's order is the file's
        }
        sorted_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            sorted_[i] = {records[i].offset, records[i].End(), i};
        }
        std::sort(sorted_.begin(), sorted_.end(), [](const Placed& a, const Placed& b) {
            return a.offset < b.offset || (a.offset == b.offset && a.record < b.record);
        });
    }

    // The k-th record along the file.
    template <typename Records>
    Placed At(const Records& records, std::size_t k) const {
        if (sorted_.empty()) {
            return {records[k].offset, records[k].End(), k};
        }
        return sorted_[k];
    }

private:
    std::vector<Placed> sorted_;
};

// Merges ranges sorted by offset where they overlap or lie close.
std::vector<PlannedRange> MergeGrowth(std::vector<PlannedRange> growth);

}  // namespace write_plan

// The records grouped by overlap, groups in ascending offset: a record reads what an earlier one
// wrote only inside its group, so groups can be handled apart. `visit(start, end, records)` gets a
// group's first and past-the-end offsets and its records' indices in the script's order.
template <typename Records, typename Visit>
void ForEachOverlapGroup(const Records& records, std::size_t count, Visit&& visit) {
    const write_plan::OffsetOrder order(records, count);
    std::vector<std::size_t> group;
    std::size_t k = 0;
    while (k < count) {
        const write_plan::Placed first = order.At(records, k);
        const std::int64_t start = first.offset;
        std::int64_t end = first.end;
        // A record alone in its range, as along a file: no list to make.
        if (k + 1 == count || order.At(records, k + 1).offset >= end) {
            ++k;
            visit(start, end, std::span<const std::size_t>(&first.record, 1));
            continue;
        }
        group.assign(1, first.record);
        // Records that only touch do not read each other's bytes.
        for (++k; k < count; ++k) {
            const write_plan::Placed next = order.At(records, k);
            if (next.offset >= end) {
                break;
            }
            end = std::max(end, next.end);
            group.push_back(next.record);
        }
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
        }
        visit(start, end, std::span<const std::size_t>(group));
    }
}

// The bytes the records leave, in ascending offset: pieces of one record each, the record that
// writes a byte last owning it. `visit(offset, length, record)` gets the piece's offset, its
// length and its record.
template <typename Records, typename Visit>
void ForEachFinalPiece(const Records& records, std::size_t count, Visit&& visit) {
    const write_plan::OffsetOrder order(records, count);
    // The records that cover the position, the latest in the script on top; records that ended
    // are dropped when they come to the top.
    std::priority_queue<std::size_t> covering;
    std::int64_t position = 0;
    std::size_t k = 0;
    while (k < count || !covering.empty()) {
        if (covering.empty()) {
            const write_plan::Placed first = order.At(records, k);
            position = std::max(position, first.offset);
            // A record that nothing else overlaps or touches, as along a file: it owns its range.
            if (first.end > position &&
                (k + 1 == count || order.At(records, k + 1).offset > first.end)) {
                visit(position, first.end - position, first.record);
                position = first.end;
                ++k;
                continue;
            }
        }
        for (; k < count; ++k) {
            const write_plan::Placed next = order.At(records, k);
            if (next.offset > position) {
                break;
            }
            if (next.end > position) {
                covering.push(next.record);
            }
        }
        while (!covering.empty() && records[covering.top()].End() <= position) {
            covering.pop();
        }
        if (covering.empty()) {
            continue;
        }
        const std::size_t owner = covering.top();
        std::int64_t end = records[owner].End();
        if (k < count) {
            end = std::min(end, order.At(records, k).offset);
        }
        visit(position, end - position, owner);
        position = end;
    }
}

// The parts of the records past `fileSize`, merged where they overlap or lie close, ascending:
// the space the writes will make the file grow into.
template <typename Records>
std::vector<PlannedRange> GrowthRanges(const Records& records, std::size_t count,
                                       std::int64_t fileSize) {
    std::vector<PlannedRange> growth;
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i].End() > fileSize) {
            const std::int64_t start = std::max(records[i].offset, fileSize);
            growth.push_back({start, records[i].End() - start});
        }
    }
    return write_plan::MergeGrowth(std::move(growth));
}
