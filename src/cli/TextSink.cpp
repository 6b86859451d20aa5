#include "TextSink.h"

#include "Os.h"

namespace cli {

void FileSink::Write(std::string_view text) {
    // As an iostream would, a stream that cannot be written drops the text: a closed standard
    // output must not stop an installation.
    os::WriteProgramText(file_, text);
}

void FileSink::Flush() {
    std::fflush(file_);
}

}  // namespace cli
