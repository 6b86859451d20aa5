/*
 * Reads script bytes either where an in-memory source holds them or through a 64 KiB buffer
 * refilled from the file. Peek alone refills and detects the end; it reports a byte 26 as the end
 * without consuming it, so every later read stops there too. Advance alone counts lines, so each
 * consumed carriage return moves Line() on.
 */
#include "ScriptLineReader.h"

#include <cstring>

#include "HexDigit.h"
#include "InOutError.h"

namespace patch {

namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEndOfScriptMark = 26;  // Ctrl-Z
constexpr unsigned char kHighestBlank = 32;     // every byte up to a space separates tokens
// A longer token is cut at this many bytes; the rest stays unread for the next read.
constexpr std::size_t kMaxTokenLength = 32;
constexpr std::size_t kBufferSize = 64 * 1024;

[[noreturn]] void InvalidNumber() {
    throw EInOutError(EInOutError::kInvalidNumber);
}

// Leading zeros do not count toward the eight digits, so "$000000010" is accepted while nine
// significant digits raise kInvalidNumber; eight digits always fit the 32-bit value.
std::int32_t ParseHex(const std::string& digits) {
    if (digits.empty()) {
        InvalidNumber();
    }
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = os::HexDigitValue(c);
        if (digit < 0) {
            InvalidNumber();
        }
        if (significant > 0 || digit != 0) {
            if (++significant > 8) {
                InvalidNumber();
            }
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    // Eight digits are a 32-bit two's-complement value: "$FFFFFFFF" is -1.
    return static_cast<std::int32_t>(value);
}

std::int32_t ParseDecimal(const std::string& digits, bool negative) {
    if (digits.empty()) {
        InvalidNumber();
    }
    constexpr std::int64_t kLimit = 2147483648;  // magnitude of the most negative value
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            InvalidNumber();
        }
        // Checked after every digit, so the int64 never overflows; 2147483648 passes only after a
        // minus sign, giving -2147483648.
        value = value * 10 + (c - '0');
        if (value > kLimit) {
            InvalidNumber();
        }
    }
    if (!negative && value == kLimit) {
        InvalidNumber();
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::int32_t ParseNumberToken(const std::string& token) {
    if (token.empty()) {
        InvalidNumber();
    }
    // One-character prefixes are tested before "0x"; a sign before a hex prefix goes to the
    // decimal path and fails, as "-$10" does, and a bare "0x" leaves no digits and fails.
    if (token[0] == '$' || token[0] == 'x' || token[0] == 'X') {
        return ParseHex(token.substr(1));
    }
    if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        return ParseHex(token.substr(2));
    }
    if (token[0] == '+' || token[0] == '-') {
        return ParseDecimal(token.substr(1), token[0] == '-');
    }
    return ParseDecimal(token, false);
}

// In memory, fileExhausted_ is set so Peek never reads file_ and the end of the bytes is the end
// of the script.
ScriptLineReader::ScriptLineReader(const ScriptSource& source) {
    if (source.IsInMemory()) {
        data_ = reinterpret_cast<const unsigned char*>(source.Bytes().data());
        filled_ = source.Bytes().size();
        fileExhausted_ = true;
        return;
    }
    file_ = os::File::Open(source.Path(), os::File::Access::ReadShared);
    buffer_.resize(kBufferSize);
    data_ = buffer_.data();
}

int ScriptLineReader::Peek() {
    // A refill happens only once every buffered byte is consumed, so position_ restarts at 0; a
    // read of 0 bytes marks the file done.
    if (position_ == filled_) {
        if (fileExhausted_) {
            return kEnd;
        }
        filled_ = file_.Read(buffer_.data(), buffer_.size());
        position_ = 0;
        if (filled_ == 0) {
            fileExhausted_ = true;
            return kEnd;
        }
    }
    const unsigned char byte = data_[position_];
    return byte == kEndOfScriptMark ? kEnd : byte;
}

std::int32_t ScriptLineReader::ReadNumber() {
    int c;
    while ((c = Peek()) != kEnd && c <= kHighestBlank) {
        Advance();
    }
    // Set after the blanks are skipped, so it is the token's own line; at the end of the script it
    // is where reading stopped and 0 is returned.
    numberLine_ = line_;
    if (c == kEnd) {
        return 0;
    }
    std::string token;
    while (token.size() < kMaxTokenLength && (c = Peek()) != kEnd && c > kHighestBlank) {
        token.push_back(static_cast<char>(c));
        Advance();
    }
    return ParseNumberToken(token);
}

std::string ScriptLineReader::ReadText() {
    std::string text;
    AppendText(text);
    return text;
}

void ScriptLineReader::AppendText(std::string& text) {
    int c;
    // Peek has just returned a byte that is neither CR nor 26, so each pass takes at least one
    // byte; when the buffer runs out mid-line, the next Peek refills it.
    while ((c = Peek()) != kEnd && c != kCarriageReturn) {
        // Take the rest of the line that is already buffered in one step: up to its carriage
        // return, or an end mark before it (the library's searches are word-wide).
        const unsigned char* start = data_ + position_;
        std::size_t count = filled_ - position_;
        if (const void* lineEnd = std::memchr(start, kCarriageReturn, count)) {
            count = static_cast<std::size_t>(static_cast<const unsigned char*>(lineEnd) - start);
        }
        if (const void* mark = std::memchr(start, kEndOfScriptMark, count)) {
            count = static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - start);
        }
        text.append(reinterpret_cast<const char*>(start), count);
        // Moved directly, not by Advance: no carriage return lies in the taken bytes, so Line()
        // stays right.
        position_ += count;
    }
}

void ScriptLineReader::NextLine() {
    int c;
    while ((c = Peek()) != kEnd) {
        Advance();
        // Advance has already counted the CR; a line feed right after it is taken as part of the
        // line end, while a lone line feed earlier was skipped as an ordinary byte.
        if (c == kCarriageReturn) {
            if (Peek() == kLineFeed) {
                Advance();
            }
            return;
        }
    }
}

bool ScriptLineReader::AtEnd() {
    return Peek() == kEnd;
}

void ScriptLineReader::Close() {
    if (file_.IsOpen()) {
        file_.Close();
    }
}

}  // namespace patch
