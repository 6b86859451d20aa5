#pragma once

// Numbers of 1 to 8 bytes, least significant byte first, as the backup, the payload and a
// program's headers store them, whatever the machine's own order.

#include <cstddef>
#include <cstdint>

namespace translation {

inline void PutLittle(std::uint64_t value, std::size_t width, char* out) {
    for (std::size_t i = 0; i < width; ++i) {
        out[i] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

inline std::uint64_t GetLittle(const char* in, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(in[i]);
    }
    return value;
}

}  // namespace translation
