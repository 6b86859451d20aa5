/*
 * Turns records into script text that the line reader reads back as written, each line ended by CR
 * LF. Every check on a record runs before its lines are appended, so an UnwritableRecord escapes
 * with no partial script returned. The cost functions count the same bytes the formatters emit,
 * through the shared FormatOffset, so what the maker weighs when it merges matches the script
 * written.
 */
#include "PatchScriptWriter.h"

#include <limits>

namespace patch {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kEndOfScript = '\x1a';
constexpr std::string_view kLineEnd = "\r\n";
// Also the upper bound of offsets and lengths; a record may end at kLargestNumber + 1 (2^31), but
// not past it.
constexpr std::int64_t kLargestNumber = std::numeric_limits<std::int32_t>::max();

// Hex digits are built from the lowest up, each inserted at the front; the do-while writes one
// digit even for 0, so 0 gives "0x0" and 255 gives "0xFF".
std::string FormatOffset(std::int64_t offset, OffsetBase base) {
    if (base == OffsetBase::Decimal) {
        return std::to_string(offset);
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    auto value = static_cast<std::uint64_t>(offset);
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + digits;
}

// `offset` only says where the error is reported: the size line reports 0, a record its own
// offset.
void RequireNumber(std::int64_t value, std::int64_t offset, const char* what) {
    if (value < 0 || value > kLargestNumber) {
        throw UnwritableRecord(offset, std::string(what) + " " + std::to_string(value) +
                                           " je mimo rozsah 0 ... 2147483647");
    }
}

void AppendLine(std::string& script, std::string_view line) {
    script += line;
    script += kLineEnd;
}

}  // namespace

UnwritableRecord::UnwritableRecord(std::int64_t offset, const std::string& reason)
    : std::runtime_error("posun " + std::to_string(offset) + ": " + reason),
      offset_(offset),
      reason_(reason) {}

std::size_t FindUnwritableInGuardedText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\x1a", 2));
}

std::size_t FindUnwritableInBlock(std::string_view block) {
    return block.find(kEndOfScript);
}

std::string UnwritableReason(char byte, bool guarded) {
    if (byte == kEndOfScript) {
        return "bajt 26 by ukoncil skript";
    }
    if (byte == kCarriageReturn && guarded) {
        return "znak CR by ukoncil radek hlidaneho textu";
    }
    return "bajt lze zapsat";
}

// Expected and replacement are both weighed at `length` bytes, plus three line ends; e.g. hex
// offset 16 ("0x10", 4 bytes) with length 3 costs 4 + 6 + 6 = 16.
std::size_t GuardedRecordCost(std::int64_t offset, std::size_t length, OffsetBase base) {
    return FormatOffset(offset, base).size() + 2 * length + 3 * kLineEnd.size();
}

// E.g. decimal offset 100 with a 5-byte block holding one CR costs 3 + 2 + 1 + 2 + 5 + 1 + 2 = 16.
std::size_t BlockRecordCost(std::int64_t offset, std::size_t length, std::size_t carriageReturns,
                            OffsetBase base) {
    // The offset line, the length line, the block's bytes, a line feed after each of its
    // carriage returns (written as line ends) and the last line's end.
    return FormatOffset(offset, base).size() + kLineEnd.size() + std::to_string(length).size() +
           kLineEnd.size() + length + carriageReturns + kLineEnd.size();
}

std::string FormatGuardedScript(std::int64_t expectedSize,
                                const std::vector<GuardedRecordToWrite>& records, OffsetBase base) {
    RequireNumber(expectedSize, 0, "velikost");
    std::string script;
    AppendLine(script, std::to_string(expectedSize));
    for (const GuardedRecordToWrite& record : records) {
        RequireNumber(record.offset, record.offset, "posun");
        if (record.expected.empty()) {
            throw UnwritableRecord(record.offset, "zaznam nema zadne bajty");
        }
        // A longer replacement is accepted, since only its first expected.size() bytes are used by
        // a run.
        if (record.replacement.size() < record.expected.size()) {
            throw UnwritableRecord(record.offset, "nahrada je kratsi nez ocekavane bajty");
        }
        // The end may equal 2^31 exactly: offset 2147483646 passes with 2 expected bytes and is
        // refused with 3.
        if (record.offset + static_cast<std::int64_t>(record.expected.size()) >
            kLargestNumber + 1) {
            throw UnwritableRecord(record.offset, "zaznam saha za 2 GiB");
        }
        // A CR or byte 26 in either text is reported at the record's offset plus its index, even
        // for a replacement byte past the expected length.
        for (const std::string* text : {&record.expected, &record.replacement}) {
            const std::size_t at = FindUnwritableInGuardedText(*text);
            if (at != std::string::npos) {
                throw UnwritableRecord(record.offset + static_cast<std::int64_t>(at),
                                       UnwritableReason((*text)[at], true));
            }
        }
        AppendLine(script, FormatOffset(record.offset, base));
        AppendLine(script, record.expected);
        AppendLine(script, record.replacement);
    }
    return script;
}

std::string FormatBlockScript(std::int64_t expectedSize,
                              const std::vector<BlockRecordToWrite>& records, OffsetBase base) {
    RequireNumber(expectedSize, 0, "velikost");
    std::string script;
    AppendLine(script, std::to_string(expectedSize));
    for (const BlockRecordToWrite& record : records) {
        RequireNumber(record.offset, record.offset, "posun");
        if (record.text.empty()) {
            throw UnwritableRecord(record.offset, "blok nema zadne bajty");
        }
        if (record.padding != 0) {
            throw UnwritableRecord(record.offset, "blok se zapisuje cely, bez doplneni");
        }
        // The length line comes from the text, so `record.length` is never consulted; a text over
        // 2^31 − 1 bytes is refused here.
        RequireNumber(static_cast<std::int64_t>(record.text.size()), record.offset, "delka");
        if (record.offset + static_cast<std::int64_t>(record.text.size()) > kLargestNumber + 1) {
            throw UnwritableRecord(record.offset, "blok saha za 2 GiB");
        }
        const std::size_t at = FindUnwritableInBlock(record.text);
        if (at != std::string::npos) {
            throw UnwritableRecord(record.offset + static_cast<std::int64_t>(at),
                                   UnwritableReason(record.text[at], false));
        }
        AppendLine(script, FormatOffset(record.offset, base));
        AppendLine(script, std::to_string(record.text.size()));
        // Each carriage return of the block ends a line; the reader joins them again with one.
        std::size_t start = 0;
        // E.g. "a\rb" is written as the lines "a" and "b"; a trailing CR leaves an empty last
        // line, so text bytes plus the CRs turned into line ends still add up to the length line.
        for (;;) {
            const std::size_t end = record.text.find(kCarriageReturn, start);
            if (end == std::string::npos) {
                AppendLine(script, std::string_view(record.text).substr(start));
                break;
            }
            AppendLine(script, std::string_view(record.text).substr(start, end - start));
            start = end + 1;
        }
    }
    return script;
}

}  // namespace patch
