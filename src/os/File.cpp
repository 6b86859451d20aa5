// Ownership of an open file, the same on every system; closing is each system's own (Release).
// Also the mutation hook, shared by both implementations.

#include "Mutation.h"
#include "Os.h"

namespace os {

namespace {
MutationHook mutationHook = nullptr;
}  // namespace

void SetMutationHook(MutationHook hook) {
    mutationHook = hook;
}

void NoteMutation() {
    if (mutationHook != nullptr) {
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
