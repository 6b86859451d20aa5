#pragma once

// The records that turn an original game file into its translation: the heart of `make`.
//
// Every run of changed bytes becomes a record, in ascending order. Two neighbouring records are
// merged into one covering the unchanged bytes between them when that one record takes fewer
// script bytes than the two (decided left to right by the exact sizes of patch::GuardedRecordCost
// and patch::BlockRecordCost; for guarded records that is when 2 x gap < digits of the second
// offset + 6). Unchanged bytes that a record's text cannot hold (PatchScriptWriter.h) are never
// merged over; a changed byte that no text can hold makes the file impossible to write: Refusal.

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

// One version of a file, read along it a piece at a time: the maker holds no whole file, only
// the records it makes (a 40 MB game file is compared through two pieces of a megabyte).
class FileVersion {
public:
    virtual ~FileVersion() = default;
    virtual std::int64_t Size() const = 0;
    // The bytes [offset, offset + count), which lie within Size(), into `into`.
    virtual void Read(std::int64_t offset, char* into, std::size_t count) const = 0;
};

// A version held in memory.
class BytesVersion final : public FileVersion {
public:
    explicit BytesVersion(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    void Read(std::int64_t offset, char* into, std::size_t count) const override;

private:
    std::string_view bytes_;
};

// How many bytes of each version the maker compares at a time.
constexpr std::size_t kMakerPieceBytes = std::size_t{1} << 20;

// A guarded file keeps its size: expected bytes are the original ones, replacements the
// translated ones.
std::vector<patch::GuardedRecordToWrite> MakeGuardedRecords(
    const FileVersion& original, const FileVersion& translated, patch::OffsetBase base,
    std::size_t pieceBytes = kMakerPieceBytes);
// A block file may grow (its new bytes are written by blocks), never shrink.
std::vector<patch::BlockRecordToWrite> MakeBlockRecords(const FileVersion& original,
                                                        const FileVersion& translated,
                                                        patch::OffsetBase base,
                                                        std::size_t pieceBytes = kMakerPieceBytes);

// The same of two versions in memory.
std::vector<patch::GuardedRecordToWrite> MakeGuardedRecords(std::string_view original,
                                                            std::string_view translated,
                                                            patch::OffsetBase base);
std::vector<patch::BlockRecordToWrite> MakeBlockRecords(std::string_view original,
                                                        std::string_view translated,
                                                        patch::OffsetBase base);

}  // namespace vorna_int
