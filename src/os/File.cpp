// Ownership of an open file, the same on every system; closing is each system's own (Release).

#include "Os.h"

namespace os {

File::File(File&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNoHandle;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) {
            Release(handle_);
        }
        handle_ = other.handle_;
        other.handle_ = kNoHandle;
    }
    return *this;
}

File::~File() {
    if (IsOpen()) {
        Release(handle_);
    }
}

}  // namespace os
