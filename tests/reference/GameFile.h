#pragma once

#include <cstdint>
#include <string>

#include "Os.h"

// A game file opened for update and addressed one byte at a time, each access going straight to
// the file: a byte read after a write at the same offset sees the new value.
namespace reference {

class GameFile {
public:
    // Opens an existing file for reading and writing without truncating it; never creates one.
    explicit GameFile(const std::string& path);

    std::int64_t Size() const { return file_.Size(); }
    // Any offset at or past the end is accepted; a negative one is refused by the system.
    void Seek(std::int64_t offset) { file_.Seek(offset); }
    // Raises "Read beyond end of file" (100) at or past the end.
    unsigned char ReadByte();
    // At or past the end the file grows. Raises "Disk full" (101) when the byte was not written.
    void WriteByte(unsigned char byte);

    void Close() { file_.Close(); }

private:
    os::File file_;
};

}  // namespace reference
