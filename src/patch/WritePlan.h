#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The order in which planned writes reach a game file: by offset, whatever order the script gives
// its records in, with the outcome of applying the records one after the other.
//
// Each record is a range of bytes, given in the script's order.

struct PlannedRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;

    std::int64_t End() const { return offset + length; }
};

// The records grouped by overlap, groups in ascending offset: a record reads what an earlier one
// wrote only inside its group, so groups can be handled apart. `visit` gets a group's first and
// past-the-end offsets and its records' indices in the script's order.
void ForEachOverlapGroup(
    const std::vector<PlannedRange>& ranges,
    const std::function<void(std::int64_t start, std::int64_t end,
                             const std::vector<std::size_t>& recordsInScriptOrder)>& visit);

// The bytes the records leave, in ascending offset: pieces of one record each, the record that
// writes a byte last owning it. `visit` gets the piece's offset, its length and its record.
void ForEachFinalPiece(
    const std::vector<PlannedRange>& ranges,
    const std::function<void(std::int64_t offset, std::int64_t length, std::size_t record)>& visit);

// The parts of the records past `fileSize`, merged where they overlap or lie close, ascending:
// the space the writes will make the file grow into.
std::vector<PlannedRange> GrowthRanges(const std::vector<PlannedRange>& ranges,
                                       std::int64_t fileSize);
