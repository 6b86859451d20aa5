#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "ByteRange.h"
#include "PatchScript.h"
#include "ProgressGauge.h"

namespace patch {

// The order in which planned writes reach a game file: by offset, whatever order the script gives
// its records in, with the outcome of applying the records one after the other.
//
// What is planned is the part of a held script before record `stop`: the records there that
// write, in the order the script holds beside its records (PatchScript.h).

namespace write_plan {

// The planned records along the file. Not copied: it may point at a list of its own.
class OffsetOrder {
public:
    template <typename Script>
    OffsetOrder(const Script& script, std::size_t stop) {
        if (script.writesInScriptOrder) {
            count_ = stop;  // every record writes, along the file
            return;
        }
        if (stop == script.records.size()) {
            listed_ = &script.writeOrder;
        } else {
            for (const PlannedRecord& planned : script.writeOrder) {
                if (planned.record < stop) {
                    own_.push_back(planned);
                }
            }
            listed_ = &own_;
        }
        count_ = listed_->size();
    }
    OffsetOrder(const OffsetOrder&) = delete;
    OffsetOrder& operator=(const OffsetOrder&) = delete;

    std::size_t size() const { return count_; }

    // The k-th planned record along the file.
    template <typename Records>
    PlannedRecord At(const Records& records, std::size_t k) const {
        if (listed_ == nullptr) {
            return {{records[k].offset, records[k].End()}, k};
        }
        return (*listed_)[k];
    }

private:
    std::size_t count_ = 0;
    const std::vector<PlannedRecord>* listed_ = nullptr;
    std::vector<PlannedRecord> own_;
};

// Merges ranges sorted by offset where they overlap or lie close.
std::vector<ByteRange> MergeGrowth(std::vector<ByteRange> growth);

}  // namespace write_plan

// The records grouped by overlap, groups in ascending offset: a record reads what an earlier one
// wrote only inside its group, so groups can be handled apart. `visit(start, end, records)` gets a
// group's first and past-the-end offsets and its records' indices in the script's order.
template <typename Script, typename Visit>
void ForEachOverlapGroup(const Script& script, std::size_t stop, Visit&& visit) {
    const auto& records = script.records;
    const write_plan::OffsetOrder order(script, stop);
    const std::size_t count = order.size();
    std::vector<std::size_t> group;
    std::size_t k = 0;
    while (k < count) {
        const PlannedRecord first = order.At(records, k);
        const std::int64_t start = first.range.offset;
        std::int64_t end = first.range.end;
        // A record alone in its range, as along a file: no list to make.
        if (k + 1 == count || order.At(records, k + 1).range.offset >= end) {
            ++k;
            visit(start, end, std::span<const std::size_t>(&first.record, 1));
            continue;
        }
        group.assign(1, first.record);
        // Records that only touch do not read each other's bytes.
        for (++k; k < count; ++k) {
            const PlannedRecord next = order.At(records, k);
            if (next.range.offset >= end) {
                break;
            }
            end = std::max(end, next.range.end);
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
template <typename Script, typename Visit>
void ForEachFinalPiece(const Script& script, std::size_t stop, Visit&& visit) {
    const auto& records = script.records;
    const write_plan::OffsetOrder order(script, stop);
    const std::size_t count = order.size();
    // The records that cover the position, the latest in the script on top; records that ended
    // are dropped when they come to the top.
    std::priority_queue<std::size_t> covering;
    std::int64_t position = 0;
    std::size_t k = 0;
    while (k < count || !covering.empty()) {
        if (covering.empty()) {
            const PlannedRecord first = order.At(records, k);
            position = std::max(position, first.range.offset);
            // A record that nothing else overlaps or touches, as along a file: it owns its range.
            if (first.range.end > position &&
                (k + 1 == count || order.At(records, k + 1).range.offset > first.range.end)) {
                visit(position, first.range.end - position, first.record);
                position = first.range.end;
                ++k;
                continue;
            }
        }
        for (; k < count; ++k) {
            const PlannedRecord next = order.At(records, k);
            if (next.range.offset > position) {
                break;
            }
            if (next.range.end > position) {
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
            end = std::min(end, order.At(records, k).range.offset);
        }
        visit(position, end - position, owner);
        position = end;
    }
}

// The parts of the planned records past `fileSize`, merged where they overlap or lie close,
// ascending: the space the writes will make the file grow into.
template <typename Script>
std::vector<ByteRange> GrowthRanges(const Script& script, std::size_t stop, std::int64_t fileSize) {
    const write_plan::OffsetOrder order(script, stop);
    std::vector<ByteRange> growth;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ByteRange range = order.At(script.records, k).range;
        if (range.end > fileSize) {
            growth.push_back({std::max(range.offset, fileSize), range.end});
        }
    }
    return write_plan::MergeGrowth(std::move(growth));
}

// How both routines go through a held script: the records before `stop` with `writePlanned`
// (in the order of their offsets; false when it wrote nothing, and they go one after the other
// too), the rest, one after the other, with `writeOne`; then what ended the script is raised.
template <typename Script, typename WritePlanned, typename WriteOne>
void WriteRecords(const Script& script, std::size_t stop, ProgressGauge& gauge,
                  WritePlanned&& writePlanned, WriteOne&& writeOne) {
    const auto& records = script.records;
    std::size_t next = 0;
    if (writePlanned()) {
        std::size_t last = stop;
        while (last > 0 && !records[last - 1].Writes()) {
            --last;
        }
        if (last > 0) {
            // The last byte the records handle in the script's order, as the user sees it.
            gauge.Reach(records[last - 1].End() - 1);
        }
        next = stop;
    }
    for (; next < records.size(); ++next) {
        if (records[next].Writes()) {
            writeOne(records[next]);
        }
    }
    script.RaiseEnd();
}

}  // namespace patch
