#pragma once

// The records of a script held whole (PatchScript.h), in memory that the engine keeps for them
// (detail/HeldMemory.h, which the users of a script never see).

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace patch {

class HeldMemory;

struct HeldMemoryRelease {
    void operator()(HeldMemory* memory) const noexcept;
};
// The memory of one script; its address holds while the script lives, moves included.
using HeldMemoryPointer = std::unique_ptr<HeldMemory, HeldMemoryRelease>;
HeldMemoryPointer NewHeldMemory();
// `count` bytes of `memory`, aligned for any record.
void* TakeHeldMemory(HeldMemory& memory, std::size_t count);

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
            runs_.push_back(
                static_cast<Record*>(TakeHeldMemory(*memory_, sizeof(Record) << kRunShift)));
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

}  // namespace patch
