#pragma once

// Writes the records of the two script formats as the one reader (PatchScript.h) reads them back:
// CR LF line ends, numbers in decimal or offsets with the "0x" prefix.
//
// Under the line rules a text line cannot hold a carriage return (it ends the line) nor a byte 26
// (it ends the script). A guarded record's texts are single lines, so neither byte can stand in
// them. A block's carriage returns become its line ends; a line feed directly after one of them
// starts the next line and is kept, because the CR LF written as the line end already took the
// one line feed that the reader swallows. So a block cannot carry only a byte 26.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace patch {

enum class OffsetBase { Decimal, Hexadecimal };

// A record to be written, its texts its own: what the translators' maker makes. Read back, it is
// a held record of the script model (PatchScript.h).
struct GuardedRecordToWrite {
    std::int32_t offset = 0;
    std::string expected;
    // At least as long as `expected`.
    std::string replacement;
};

struct BlockRecordToWrite {
    std::int32_t offset = 0;
    std::int32_t length = 0;
    // The block's lines joined by single carriage returns.
    std::string text;
    // Carriage returns that would follow `text`; the writer writes none.
    std::int64_t padding = 0;
};

// A record that the reader would not read back as written.
class UnwritableRecord : public std::runtime_error {
public:
    UnwritableRecord(std::int64_t offset, const std::string& reason);
    // The offset of the first byte that cannot be written.
    std::int64_t Offset() const noexcept { return offset_; }
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::int64_t offset_;
    std::string reason_;
};

// The first index of `text` that a guarded text line cannot hold (a carriage return or a byte
// 26), or npos.
std::size_t FindUnwritableInGuardedText(std::string_view text);
// The first index of `block` that a block's lines cannot carry (a byte 26), or npos.
std::size_t FindUnwritableInBlock(std::string_view block);
// Why the byte cannot be written, for a message ("znak CR ...", "bajt 26 ...").
std::string UnwritableReason(char byte, bool guarded);

// The script bytes one record takes, line ends included: what the maker weighs when it merges.
std::size_t GuardedRecordCost(std::int64_t offset, std::size_t length, OffsetBase base);
// A block of `length` bytes, `carriageReturns` of them carriage returns.
std::size_t BlockRecordCost(std::int64_t offset, std::size_t length, std::size_t carriageReturns,
                            OffsetBase base);

// The whole script: the expected size, then the records in the order given. Raises
// UnwritableRecord for a record that would not read back as written (a byte above, a replacement
// shorter than its expected bytes, an empty record, an offset or length outside 0 … 2^31 − 1).
std::string FormatGuardedScript(std::int64_t expectedSize,
                                const std::vector<GuardedRecordToWrite>& records, OffsetBase base);
// A block record's `length` is taken from its text; `padding` must be 0.
std::string FormatBlockScript(std::int64_t expectedSize,
                              const std::vector<BlockRecordToWrite>& records, OffsetBase base);

}  // namespace patch
