#pragma once

// Where a run without windows writes its text: a C stream (standard output or error) in the
// program, a string in the tests. Not an iostream: iostreams bring the whole locale machinery
// of the C++ library into the program.

#include <cstdio>
#include <string_view>

namespace cli {

class TextSink {
public:
    virtual ~TextSink() = default;

    virtual void Write(std::string_view text) = 0;
    // Passes on what was written so far (a progress line before a long step).
    virtual void Flush() = 0;
};

// Writes to a C stream that stays open as long as the sink.
class FileSink final : public TextSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}

    void Write(std::string_view text) override;
    void Flush() override;

private:
    std::FILE* file_;
};

}  // namespace cli
