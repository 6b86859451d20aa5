#include "HeldMemory.h"

#include <cstdint>
#include <cstring>

namespace patch {

namespace {

// One large page: a script's held bytes take a few of them.
constexpr std::size_t kBlockSize = os::BulkMemory::kGranule;
// Pieces from this size on get memory of their own, so that a block's unused end stays small.
constexpr std::size_t kOwnBlockFrom = 64 * 1024;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

}  // namespace

void* HeldMemory::Take(std::size_t count) {
    if (count >= kOwnBlockFrom) {
        // Memory of its own, of the piece's size; the block being filled keeps its room.
        blocks_.emplace_back(count);
        return blocks_.back().Data();
    }
    const std::size_t padding =
        (kAlignment - reinterpret_cast<std::uintptr_t>(free_) % kAlignment) % kAlignment;
    if (count + padding > left_) {
        blocks_.emplace_back(kBlockSize);
        free_ = blocks_.back().Data();
        left_ = blocks_.back().Size();
    } else {
        free_ += padding;
        left_ -= padding;
    }
    void* piece = free_;
    free_ += count;
    left_ -= count;
    return piece;
}

const char* HeldMemory::Keep(const char* data, std::size_t count, const char* next,
                             std::size_t more) {
    const std::size_t total = count + more;
    char* kept;
    if (total >= kOwnBlockFrom || total > left_) {
        kept = static_cast<char*>(Take(total));
    } else {
        // Texts need no alignment: they are packed.
        kept = free_;
        free_ += total;
        left_ -= total;
    }
    if (count > 0) {
        std::memcpy(kept, data, count);
    }
    if (more > 0) {
        std::memcpy(kept + count, next, more);
    }
    return kept;
}

void HeldMemoryRelease::operator()(HeldMemory* memory) const noexcept {
    delete memory;
}

HeldMemoryPointer NewHeldMemory() {
    return HeldMemoryPointer(new HeldMemory);
}

void* TakeHeldMemory(HeldMemory& memory, std::size_t count) {
    return memory.Take(count);
}

}  // namespace patch
