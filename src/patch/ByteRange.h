#pragma once

#include <cstdint>

namespace patch {

// The bytes offset … end − 1 of a file: what a record covers, what a run may write, what the
// backup keeps. The one name of a range across the engine, the installation and the tools.
struct ByteRange {
    std::int64_t offset = 0;
    std::int64_t end = 0;

    std::int64_t Length() const { return end - offset; }
    bool operator==(const ByteRange&) const = default;
};

}  // namespace patch
