#pragma once

// The records that turn an original game file into its translation: the heart of `make`.
//
// Every run of changed bytes becomes a record, in ascending order. Two neighbouring records are
// merged into one covering the unchanged bytes between them when that one record takes fewer
// script bytes than the two (decided left to right by the exact sizes of GuardedRecordCost and
// BlockRecordCost; for guarded records that is when 2 x gap < digits of the second offset + 6).
// Unchanged bytes that a record's text cannot hold (PatchScriptWriter.h) are never merged over; a
// changed byte that no text can hold makes the file impossible to write: Refusal.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PatchScriptWriter.h"

namespace vorna_int {

class Refusal : public std::runtime_error {
public:
    // `offset` is -1 for a refusal of the whole file (its size).
    Refusal(std::int64_t offset, const std::string& reason);
    std::int64_t Offset() const noexcept { return offset_; }

private:
    std::int64_t offset_;
};

// A guarded file keeps its size: expected bytes are the original ones, replacements the
// translated ones.
std::vector<patch::GuardedRecordToWrite> MakeGuardedRecords(std::string_view original,
                                                            std::string_view translated,
                                                            patch::OffsetBase base);
// A block file may grow (its new bytes are written by blocks), never shrink.
std::vector<patch::BlockRecordToWrite> MakeBlockRecords(std::string_view original,
                                                        std::string_view translated,
                                                        patch::OffsetBase base);

}  // namespace vorna_int
