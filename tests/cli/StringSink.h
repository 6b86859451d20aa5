#pragma once

// A sink that keeps what a run without windows writes, and what of it was passed on so far: its
// bytes as a file or a pipe gets them (the marks around paths taken out).

#include <string>
#include <string_view>

#include "PathInText.h"
#include "TextSink.h"

class StringSink final : public cli::TextSink {
public:
    void Write(std::string_view text) override { text_ += os::WithoutPathMarks(text); }
    void Flush() override { flushed_ = text_.size(); }

    const std::string& Text() const { return text_; }
    // The part of Text() passed on by Flush.
    std::string Flushed() const { return text_.substr(0, flushed_); }

private:
    std::string text_;
    std::size_t flushed_ = 0;
};
