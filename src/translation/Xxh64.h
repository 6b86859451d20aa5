#pragma once

// The checksum the backup keeps of each whole original file, and of itself, and the one a
// one-file installer keeps of its payload: xxHash's XXH64 (seed 0). The backup hashes every game
// file whole before the first change, so its speed counts (`backup_bench --hash-speed`).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace translation {

class Xxh64 {
public:
    // Room for xxHash's state, kept out of this header (Xxh64.cpp checks that it fits).
    static constexpr std::size_t kStateSize = 88;

    Xxh64();
    void Update(const void* data, std::size_t count);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    std::uint64_t Value() const;

private:
    alignas(std::uint64_t) unsigned char state_[kStateSize];
};

std::uint64_t Xxh64Of(std::string_view bytes);

}  // namespace translation
