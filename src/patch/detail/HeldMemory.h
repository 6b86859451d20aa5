#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "HeldRecords.h"
#include "Os.h"

namespace patch {

// The memory of a script held whole: texts and records in the same few blocks of bulk memory,
// taken from the system in large pieces. An installer reads a script once per process, and there
// placing the held bytes in fresh small pages costs more than reading the script.

// Hands out pieces of bulk memory that never move, so that an address holds for the store's life.
class HeldMemory {
public:
    HeldMemory() = default;
    // Moved, never copied: the blocks go with it, so every address handed out holds.
    HeldMemory(HeldMemory&& other) noexcept
        : blocks_(std::move(other.blocks_)),
          free_(std::exchange(other.free_, nullptr)),
          left_(std::exchange(other.left_, 0)) {}
    HeldMemory& operator=(HeldMemory&&) = delete;
    HeldMemory(const HeldMemory&) = delete;
    HeldMemory& operator=(const HeldMemory&) = delete;

    // `count` bytes, aligned for any record.
    void* Take(std::size_t count);
    // A copy of `count` bytes at `data` followed by `more` bytes at `next`.
    const char* Keep(const char* data, std::size_t count, const char* next = nullptr,
                     std::size_t more = 0);

private:
    std::vector<os::BulkMemory> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace patch
