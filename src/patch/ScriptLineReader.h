#pragma once

// The line reader: a script's numbers and texts by the script line rules, under the record
// reader (detail/ScriptRecordReader.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Os.h"
#include "ScriptSource.h"

namespace patch {

// Reads a patch script by its line rules.
//
// A line ends in a carriage return, optionally followed by a line feed that belongs to it; a line
// feed alone is an ordinary byte. The script ends at the end of the file or at the first byte 26
// (Ctrl-Z), which is never consumed. Bytes are taken as they are, with no conversion.
class ScriptLineReader {
public:
    // A file's source is opened here (its failure raised), and read in pieces of a fixed size.
    explicit ScriptLineReader(const ScriptSource& source);

    // Skips blanks and control bytes across lines, then converts the token that follows
    // (decimal, or hexadecimal after "$", "x", "X", "0x", "0X"). 0 at the end of the script.
    // Raises EInOutError 106 when the token is no number.
    std::int32_t ReadNumber();
    // The bytes up to the next carriage return or the end of the script, which stay unread.
    std::string ReadText();
    // The same bytes added to the end of `text`, whose memory is reused.
    void AppendText(std::string& text);
    // Moves past the next line end.
    void NextLine();
    bool AtEnd();

    // The line the reading position is on, counted from 1 (each carriage return passed ends one).
    int Line() const { return line_; }
    // The line on which the last number token read began (its skipped blank lines not counted).
    int NumberLine() const { return numberLine_; }

    void Close();

private:
    static constexpr int kEnd = -1;
    static constexpr unsigned char kLineEnd = 13;  // a carriage return ends a line

    // The next byte, or kEnd at the end of the script; Peek leaves it unread.
    int Peek();
    void Advance() {
        if (data_[position_] == kLineEnd) {
            ++line_;
        }
        ++position_;
    }

    os::File file_;
    std::vector<unsigned char> buffer_;
    // The bytes being read: the buffer's, or the source's own when they are in memory.
    const unsigned char* data_ = nullptr;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool fileExhausted_ = false;
    int line_ = 1;
    int numberLine_ = 1;
};

// Converts one number token as ReadNumber does; exposed for the tests of the number formats.
std::int32_t ParseNumberToken(const std::string& token);

}  // namespace patch
