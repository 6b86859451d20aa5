#pragma once

// A file's bytes read at an offset, as a string or zero-filled where the file ends (inside
// src/install only). os::File::ReadAt reads until `count` or the file's end already.

#include <algorithm>
#include <cstdint>
#include <string>

#include "Os.h"

namespace install {

// `count` bytes of `file` at `offset`; fewer at its end.
inline std::string ReadAt(const os::File& file, std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    bytes.resize(file.ReadAt(offset, bytes.data(), count));
    return bytes;
}

// `count` bytes of `file` at `offset`, zero past its end.
inline void ReadZeroPadded(const os::File& file, std::int64_t offset, char* out,
                           std::size_t count) {
    const std::size_t done = file.ReadAt(offset, out, count);
    // Only what was not read is zeroed: whole files pass through here.
    std::fill(out + done, out + count, '\0');
}

}  // namespace install
