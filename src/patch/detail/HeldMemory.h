#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "Os.h"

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

// Records in the order they were added, in runs of a fixed count that never move: growing copies
// nothing, and an index finds its record with a shift.
template <typename Record>
class HeldRecords {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    explicit HeldRecords(HeldMemory& memory) : memory_(&memory) {}
    // The records of `other`, whose memory has moved to `memory`.
    HeldRecords(HeldRecords&& other, HeldMemory& memory) noexcept
        : memory_(&memory), runs_(std::move(other.runs_)), size_(std::exchange(other.size_, 0)) {}
    HeldRecords(HeldRecords&&) = delete;
    HeldRecords& operator=(HeldRecords&&) = delete;

    void push_back(const Record& record) {
        if ((size_ & kRunMask) == 0) {
            runs_.push_back(static_cast<Record*>(memory_->Take(sizeof(Record) << kRunShift)));
        }
        runs_.back()[size_ & kRunMask] = record;
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Record& operator[](std::size_t i) const { return runs_[i >> kRunShift][i & kRunMask]; }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = const Record*;
        using reference = const Record&;

        Iterator() = default;
        Iterator(const HeldRecords* records, std::size_t i) : records_(records), i_(i) {}
        const Record& operator*() const { return (*records_)[i_]; }
        const Record* operator->() const { return &(*records_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }

    private:
        const HeldRecords* records_ = nullptr;
        std::size_t i_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }

private:
    // 1024 records a run: a few tens of KiB, packed into the blocks beside the texts.
    static constexpr unsigned kRunShift = 10;
    static constexpr std::size_t kRunMask = (std::size_t{1} << kRunShift) - 1;

    HeldMemory* memory_;
    std::vector<Record*> runs_;
    std::size_t size_ = 0;
};
