#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteRange.h"
#include "Os.h"
#include "ProgressGauge.h"

namespace patch {

// A game file opened for update, as the patch routines read and write it: in as few system calls
// as the records allow, with the outcome of writing and reading one byte at a time.
//
// Reads come from a window of the file held in memory. Writes are queued while each one lies
// after the previous one, at most a page past it, inside what the window holds; the bytes in
// between are queued with the values they already have, so one system call writes the run. The
// queue is written out before it would be passed (a write before its end, a read outside the
// window) and whenever the routine calls Flush(), which it does before it raises any error and
// before it closes the file: at every point the user can see, the file holds exactly the bytes a
// byte-at-a-time routine would have written.
//
// When the system refuses or cuts short a write of the queue, the bytes asked for are written
// again one at a time, in the order they were asked for, from the first one that may be missing:
// the first of them the system refuses is the byte a byte-at-a-time routine would have failed on.
// The gauge is stopped at that byte and the system's error raised.
//
// Memory: the window (the larger of a fixed size and the largest range read) and a queue of fixed
// size; neither grows with the file. Records that jump about get a small window, one page each.
class BatchedFile {
public:
    BatchedFile(os::File& file, ProgressGauge& gauge);
    BatchedFile(const BatchedFile&) = delete;
    BatchedFile& operator=(const BatchedFile&) = delete;

    // The bytes at offset … offset + count − 1 as earlier writes left them; fewer when the file
    // ends before. Valid until the next call. nullopt when the system refused the read: the
    // caller then goes byte by byte with ReadByte, which raises the error at its byte. Raises a
    // failure of writing out the queue, which comes first.
    std::optional<std::string_view> Read(std::int64_t offset, std::size_t count);

    // Writes `count` bytes at `offset` (growing the file when they reach past its end), now or
    // with the queue.
    void Write(std::int64_t offset, const char* data, std::size_t count);

    // Writes out the queue. A failure stops the gauge at its byte and raises.
    void Flush();

    // One byte straight to or from the file, after the queue: a failure stops the gauge at
    // `offset` and raises ("Read beyond end of file" for a missing byte, "Disk full" for one that
    // was not written).
    unsigned char ReadByte(std::int64_t offset);
    void WriteByte(std::int64_t offset, unsigned char byte);

    // Whether any write reached the system (so that there is something to make durable).
    bool Wrote() const { return wrote_; }

    // For a routine that plans its writes, before the first of them: the file's size, and space
    // set aside for the file to grow into (os::File::Reserve).
    std::int64_t FileSize() const { return file_.Size(); }
    void Reserve(std::int64_t offset, std::int64_t count) { file_.Reserve(offset, count); }

private:
    bool WindowHolds(std::int64_t offset, std::int64_t count) const;
    // A large window after one that served more than the range it was read for, a small one
    // otherwise; never less than `count`.
    std::size_t NextWindowSize(std::size_t count) const;
    // Reads the window at `offset`; false, and no window, when the system refused.
    bool LoadWindow(std::int64_t offset, std::size_t count);
    bool CanQueueAfter(std::int64_t offset, std::size_t count);
    void Queue(std::int64_t offset, const char* data, std::size_t count);
    void CopyIntoWindow(std::int64_t offset, const char* data, std::size_t count);

    os::File& file_;
    ProgressGauge& gauge_;

    std::vector<char> window_;
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    // The window was cut short by the end of the file: nothing lies after it.
    bool windowReachesEnd_ = false;
    // The window served a range after the one it was read for; the first window is read large.
    bool windowServedAgain_ = true;

    std::vector<char> queue_;
    std::int64_t queueStart_ = 0;
    // The ranges asked for, ascending and apart; the bytes between them are the window's.
    std::vector<ByteRange> queuedRanges_;

    bool wrote_ = false;
};

}  // namespace patch
