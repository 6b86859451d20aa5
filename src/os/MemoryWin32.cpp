// Win32 implementation of the bulk memory part of Os.h: committed pages from VirtualAlloc. Large
// pages there need a privilege that a player's account does not hold, so the pages are small.

#include <windows.h>

#include <new>

#include "Os.h"

namespace os {

BulkMemory::BulkMemory(std::size_t size) {
    constexpr std::size_t kSmallPage = 4096;
    size_ = size == 0 ? kSmallPage : (size + kSmallPage - 1) / kSmallPage * kSmallPage;
    mapping_ = ::VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mapping_ == nullptr) {
        throw std::bad_alloc();
    }
    mappingSize_ = size_;
    data_ = static_cast<char*>(mapping_);
}

BulkMemory::~BulkMemory() {
    if (mapping_ != nullptr) {
        ::VirtualFree(mapping_, 0, MEM_RELEASE);
    }
}

}  // namespace os
