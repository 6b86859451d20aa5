#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Os.h"

// Where a script's bytes come from: a file, read a piece at a time as they are needed, or bytes
// already in memory (a payload's), read where they lie and never copied. Bytes in memory must
// outlive the reading.
class ScriptSource {
public:
    // The file at `path`, opened as os::File::Open opens it. Not explicit: a path is the common
    // source, passed as it is.
    ScriptSource(std::string path) : path_(std::move(path)) {}
    static ScriptSource InMemory(std::string_view bytes) {
        ScriptSource source{std::string()};
        source.bytes_ = bytes;
        source.inMemory_ = true;
        return source;
    }

    bool IsInMemory() const { return inMemory_; }
    const std::string& Path() const { return path_; }
    std::string_view Bytes() const { return bytes_; }

private:
    std::string path_;
    std::string_view bytes_;
    bool inMemory_ = false;
};

// Reads a patch script by its line rules.
//
// A line ends in a carriage return, optionally followed by a line feed that belongs to it; a line
// feed alone is an ordinary byte. The script ends at the end of the file or at the first byte 26
// (Ctrl-Z), which is never consumed. Bytes are taken as they are, with no conversion.
class ScriptReader {
public:
    // A file's source is opened here (its failure raised), and read in pieces of a fixed size.
    explicit ScriptReader(const ScriptSource& source);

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
