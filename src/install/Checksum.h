#pragma once

// The checksum the backup keeps of each whole original file: CRC-32 (the polynomial of zip and
// PNG, reflected, initial and final value 0xFFFFFFFF), eight bytes per table step.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace install {

class Crc32 {
public:
    void Update(const void* data, std::size_t count);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    std::uint32_t Value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

std::uint32_t Crc32Of(std::string_view bytes);

}  // namespace install
