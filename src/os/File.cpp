// Ownership of an open file and its whole writes, the same on every system; closing is each
// system's own (Release). Also the mutation hook, shared by both implementations.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "CopyWay.h"
#include "Mutation.h"
#include "Os.h"

namespace os {

namespace {
MutationHook mutationHook = nullptr;
// The backup is written on two threads: the hook sees their operations one at a time.
std::mutex mutationOrder;
std::atomic<bool> copyInsideSystem{true};
}  // namespace

void AllowCopyInsideSystem(bool allow) {
    copyInsideSystem = allow;
}

bool CopyInsideSystemAllowed() {
    return copyInsideSystem;
}

std::int64_t CopyThroughBuffer(File& input, File& output, std::int64_t count) {
    // Large enough that a program of tens of megabytes takes few calls.
    std::string buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, 1 << 20)), '\0');
    std::int64_t copied = 0;
    while (copied < count) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(buffer.size())));
        const std::size_t got = input.Read(buffer.data(), want);
        if (got == 0) {
            break;
        }
        output.WriteAll(buffer.data(), got);
        copied += static_cast<std::int64_t>(got);
    }
    return copied;
}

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

void File::ReadAtZeroFilled(std::int64_t offset, void* buffer, std::size_t count) const {
    const std::size_t got = ReadAt(offset, buffer, count);
    std::memset(static_cast<char*>(buffer) + got, 0, count - got);
}

std::string File::ReadStringAt(std::int64_t offset, std::size_t count) const {
    std::string bytes(count, '\0');
    bytes.resize(ReadAt(offset, bytes.data(), count));
    return bytes;
}

void File::WriteAll(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    for (std::size_t put = 0; put < count;) {
        const std::size_t done = Write(bytes + put, count - put);
        if (done == 0) {
            throw EInOutError(EInOutError::kDiskFull);
        }
        put += done;
    }
}

void File::WriteAllAt(std::int64_t offset, const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    for (std::size_t put = 0; put < count;) {
        const std::size_t done =
            WriteAt(offset + static_cast<std::int64_t>(put), bytes + put, count - put);
        if (done == 0) {
            throw EInOutError(EInOutError::kDiskFull);
        }
        put += done;
    }
}

}  // namespace os
