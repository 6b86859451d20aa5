#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Os.h"

namespace patch {

// A file as a run would leave it, worked out in memory: the file on disk is only read.
//
// Writes and cuts are kept in pages of the overlay; reads see them over the file's own bytes.
// Memory grows with the pages written, not with the file. What a cut removed and a later write
// past it reveals again reads as zero bytes, as a file extended by a write does.
class FileOverlay {
public:
    // Opens `path` for reading; the file is matched as os::File::Open matches it.
    explicit FileOverlay(const std::string& path);

    std::int64_t Size() const { return size_; }

    // The bytes at offset … offset + count − 1; fewer when the file ends before.
    std::string Read(std::int64_t offset, std::size_t count);
    // Writes `data` at `offset`, growing the file when it reaches past its end.
    void Write(std::int64_t offset, std::string_view data);
    // Cuts the file to `size` bytes (a larger size adds zero bytes).
    void Resize(std::int64_t size);

private:
    static constexpr std::size_t kPageSize = 4096;
    // The page holding `offset`, read from the file when it is first written.
    std::vector<char>& PageFor(std::int64_t pageIndex);
    // Bytes of the file on disk, as far as the overlay has not cut them away (zero beyond).
    void ReadBase(std::int64_t offset, char* out, std::size_t count) const;

    // Reads a window of the file around `offset` into `window_`, so that the records of a script,
    // which mostly follow one another along the file, cost one system call per window.
    bool FillWindow(std::int64_t offset, std::size_t count) const;
    static constexpr std::size_t kWindowSize = 256 * 1024;

    os::File file_;
    mutable std::string window_;
    mutable std::int64_t windowStart_ = 0;
    std::int64_t fileSize_ = 0;
    // Bytes of the file on disk from here on were cut away and read as zero.
    std::int64_t baseLimit_ = 0;
    std::int64_t size_ = 0;
    std::unordered_map<std::int64_t, std::vector<char>> pages_;
};

}  // namespace patch
