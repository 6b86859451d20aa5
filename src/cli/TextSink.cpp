#include "TextSink.h"

namespace cli {

void FileSink::Write(std::string_view text) {
    // As an iostream would, a stream that cannot be written drops the text: a closed standard
    // output must not stop an installation.
    std::fwrite(text.data(), 1, text.size(), file_);
}

void FileSink::Flush() {
    std::fflush(file_);
}

}  // namespace cli
