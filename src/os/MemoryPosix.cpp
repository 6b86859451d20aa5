// POSIX implementation of the bulk memory part of Os.h: anonymous mappings aligned to the large
// page size and marked for large pages where the system has them (Linux's transparent huge
// pages; elsewhere, or where they are off, the mapping keeps small pages).

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "Os.h"

namespace os {

BulkMemory::BulkMemory(std::size_t size) {
    constexpr std::size_t kSmallPage = 4096;
    size_ = size == 0 ? kSmallPage : (size + kSmallPage - 1) / kSmallPage * kSmallPage;
    // One granule more than asked for, so that an aligned start lies inside.
    mappingSize_ = size_ + kGranule;
    void* mapping =
        ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::bad_alloc();
    }
    mapping_ = mapping;
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = (start + kGranule - 1) / kGranule * kGranule;
    data_ = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    // Advice only: without large pages the memory works the same, in small pages.
    ::madvise(data_, size_, MADV_HUGEPAGE);
#endif
}

BulkMemory::~BulkMemory() {
    if (mapping_ != nullptr) {
        ::munmap(mapping_, mappingSize_);
    }
}

}  // namespace os
