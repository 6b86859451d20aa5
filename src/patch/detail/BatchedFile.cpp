#include "BatchedFile.h"

#include <algorithm>
#include <cstring>

#include "InOutError.h"

namespace patch {

namespace {

// Large enough that a window or a queue serves hundreds of nearby records with one system call,
// small enough to stay out of the way of the rest of the program.
constexpr std::size_t kWindowSize = 256 * 1024;
// The window read after one that served a single range: records here and there then cost a page
// each instead of a large window each.
constexpr std::size_t kSmallWindowSize = 4096;
constexpr std::size_t kQueueCapacity = 256 * 1024;
// The largest run of unchanged bytes written between two queued writes: within a page the disk
// writes the page anyway, so the bytes cost nothing there but a copy.
constexpr std::int64_t kMaxGap = 4096;
// Bounds the list of queued ranges when records match only here and there.
constexpr std::size_t kMaxRanges = 16384;

}  // namespace

BatchedFile::BatchedFile(os::File& file, ProgressGauge& gauge) : file_(file), gauge_(gauge) {}

bool BatchedFile::WindowHolds(std::int64_t offset, std::int64_t count) const {
    return offset >= windowStart_ &&
           offset + count <= windowStart_ + static_cast<std::int64_t>(windowLength_);
}

std::size_t BatchedFile::NextWindowSize(std::size_t count) const {
    return std::max(count, windowServedAgain_ ? kWindowSize : kSmallWindowSize);
}

bool BatchedFile::LoadWindow(std::int64_t offset, std::size_t count) {
    windowServedAgain_ = false;
    windowLength_ = 0;
    windowReachesEnd_ = false;
    if (window_.size() < count) {
        window_.resize(count);
    }
    std::size_t got = 0;
    try {
        got = file_.ReadAt(offset, window_.data(), count);
    } catch (const EInOutError&) {
        return false;
    }
    windowStart_ = offset;
    windowLength_ = got;
    windowReachesEnd_ = got < count;
    return true;
}

std::optional<std::string_view> BatchedFile::Read(std::int64_t offset, std::size_t count) {
    const auto length = static_cast<std::int64_t>(count);
    const std::int64_t windowEnd = windowStart_ + static_cast<std::int64_t>(windowLength_);
    if (!WindowHolds(offset, length) && !(windowReachesEnd_ && offset >= windowStart_)) {
        // The new window must see every byte asked for so far.
        Flush();
        if (!LoadWindow(offset, NextWindowSize(count))) {
            return std::nullopt;
        }
        return std::string_view(window_.data(), std::min(count, windowLength_));
    }
    windowServedAgain_ = true;
    // Held, or cut short by the end of the file that the window reaches.
    const std::int64_t end = std::min(offset + length, windowEnd);
    if (end <= offset) {
        return std::string_view();
    }
    return std::string_view(window_.data() + (offset - windowStart_),
                            static_cast<std::size_t>(end - offset));
}

bool BatchedFile::CanQueueAfter(std::int64_t offset, std::size_t count) {
    const std::int64_t queueEnd = queueStart_ + static_cast<std::int64_t>(queue_.size());
    if (offset < queueEnd || offset - queueEnd > kMaxGap ||
        queue_.size() + static_cast<std::size_t>(offset - queueEnd) + count > kQueueCapacity ||
        queuedRanges_.size() >= kMaxRanges) {
        return false;
    }
    const std::int64_t gap = offset - queueEnd;
    if (gap == 0) {
        return true;
    }
    if (WindowHolds(queueEnd, gap)) {
        windowServedAgain_ = true;
        return true;
    }
    // Past the end of the file the bytes in between are a hole: leave it one.
    if (windowReachesEnd_ && queueEnd >= windowStart_) {
        return false;
    }
    // Nothing queued lies at or after the queue's end, so the file itself holds those bytes.
    return LoadWindow(queueEnd, NextWindowSize(static_cast<std::size_t>(gap))) &&
           WindowHolds(queueEnd, gap);
}

void BatchedFile::Write(std::int64_t offset, const char* data, std::size_t count) {
    while (count > 0) {
        const std::size_t piece = std::min(count, kQueueCapacity);
        Queue(offset, data, piece);
        offset += static_cast<std::int64_t>(piece);
        data += piece;
        count -= piece;
    }
}

void BatchedFile::Queue(std::int64_t offset, const char* data, std::size_t count) {
    if (!queuedRanges_.empty() && !CanQueueAfter(offset, count)) {
        Flush();
    }
    if (queuedRanges_.empty()) {
        queueStart_ = offset;
        queue_.clear();
        queuedRanges_.push_back({offset, offset});
    } else {
        const std::int64_t queueEnd = queueStart_ + static_cast<std::int64_t>(queue_.size());
        if (offset > queueEnd) {
            const char* gap = window_.data() + (queueEnd - windowStart_);
            queue_.insert(queue_.end(), gap, gap + (offset - queueEnd));
            queuedRanges_.push_back({offset, offset});
        }
    }
    queue_.insert(queue_.end(), data, data + count);
    queuedRanges_.back().end = offset + static_cast<std::int64_t>(count);
    CopyIntoWindow(offset, data, count);
}

void BatchedFile::CopyIntoWindow(std::int64_t offset, const char* data, std::size_t count) {
    const std::int64_t windowEnd = windowStart_ + static_cast<std::int64_t>(windowLength_);
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    if (end > windowEnd) {
        // The file may now reach further than the window knows.
        windowReachesEnd_ = false;
    }
    const std::int64_t from = std::max(offset, windowStart_);
    const std::int64_t to = std::min(end, windowEnd);
    if (from < to) {
        std::memcpy(window_.data() + (from - windowStart_), data + (from - offset),
                    static_cast<std::size_t>(to - from));
    }
}

void BatchedFile::Flush() {
    if (queuedRanges_.empty()) {
        return;
    }
    std::size_t written = 0;
    try {
        written = file_.WriteAt(queueStart_, queue_.data(), queue_.size());
    } catch (const EInOutError&) {
        written = 0;  // how far it got is unknown: every byte is written again below
    }
    wrote_ = wrote_ || written > 0;
    if (written == queue_.size()) {
        queue_.clear();
        queuedRanges_.clear();
        return;
    }
    std::vector<char> bytes;
    bytes.swap(queue_);
    const auto ranges = std::move(queuedRanges_);
    queuedRanges_.clear();
    const std::int64_t start = queueStart_;
    const std::int64_t firstUnsure = start + static_cast<std::int64_t>(written);
    for (const ByteRange& range : ranges) {
        for (std::int64_t offset = std::max(range.offset, firstUnsure); offset < range.end;
             ++offset) {
            WriteByte(offset, static_cast<unsigned char>(bytes[offset - start]));
        }
    }
}

unsigned char BatchedFile::ReadByte(std::int64_t offset) {
    Flush();
    unsigned char byte = 0;
    std::size_t got = 0;
    try {
        got = file_.ReadAt(offset, &byte, 1);
    } catch (const EInOutError&) {
        gauge_.Stop(offset);
        throw;
    }
    if (got != 1) {
        gauge_.Stop(offset);
        throw EInOutError(EInOutError::kReadBeyondEnd);
    }
    return byte;
}

void BatchedFile::WriteByte(std::int64_t offset, unsigned char byte) {
    Flush();
    std::size_t written = 0;
    try {
        written = file_.WriteAt(offset, &byte, 1);
    } catch (const EInOutError&) {
        gauge_.Stop(offset);
        throw;
    }
    if (written != 1) {
        gauge_.Stop(offset);
        throw EInOutError(EInOutError::kDiskFull);
    }
    wrote_ = true;
    CopyIntoWindow(offset, reinterpret_cast<const char*>(&byte), 1);
}

}  // namespace patch
