// Ownership of a folder's lock, the same on every system; taking and giving it up are each
// system's own (FolderLockPosix.cpp, FolderLockWin32.cpp).

#include "FolderLock.h"

#include <utility>

namespace os {

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) {
            Release(handle_);
        }
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (handle_ != kNoHandle) {
        Release(handle_);
    }
}

}  // namespace os
