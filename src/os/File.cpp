// Ownership of an open file, the same on every system; closing is each system's own (Release).
// Also the mutation hook, shared by both implementations.

#include <mutex>

#include "Mutation.h"
#include "Os.h"

namespace os {

namespace {
MutationHook mutationHook = nullptr;
// The backup is written on two threads: the hook sees their operations one at a time.
std::mutex mutationOrder;
}  // namespace

void SetMutationHook(MutationHook hook) {
    mutationHook = hook;
}

void NoteMutation() {
    if (mutationHook != nullptr) {
        const std::lock_guard<std::mutex> one(mutationOrder);
        mutationHook();
    }
}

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
