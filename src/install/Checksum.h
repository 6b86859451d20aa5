#pragma once

// The checksum the backup keeps of each whole original file, and of itself, and the one a
// one-file installer keeps of its payload: a 64-bit hash by the XXH64 algorithm (seed 0), which
// reads 32 bytes per step in four independent lanes. The backup hashes every game file whole
// before the first change, so its speed counts (`backup_bench --hash-speed`).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace install {

class Hash64 {
public:
    void Update(const void* data, std::size_t count);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    std::uint64_t Value() const;

private:
    std::uint64_t lanes_[4] = {0x9E3779B185EBCA87ull + 0xC2B2AE3D27D4EB4Full, 0xC2B2AE3D27D4EB4Full,
                               0, 0 - 0x9E3779B185EBCA87ull};
    unsigned char pending_[32] = {};
    std::size_t pendingCount_ = 0;
    std::uint64_t total_ = 0;
};

std::uint64_t Hash64Of(std::string_view bytes);

}  // namespace install
