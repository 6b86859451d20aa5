#pragma once

// A patched game file's original, as its backup rebuilds it from the file as it stands: read,
// put into an overlay, or written back into the file (inside src/install only).

#include <cstdint>
#include <string>
#include <vector>

#include "Backup.h"
#include "ByteRange.h"
#include "FileOverlay.h"
#include "Os.h"

namespace install {

// The file at `path` cut or extended to the original size with the backup's ranges put back:
// read only, nothing is written.
class OriginalFile {
public:
    OriginalFile(const std::string& path, const BackupEntry& backup);

    // The original's bytes at offset … offset + count − 1 (fewer at its end).
    std::string Read(std::int64_t offset, std::size_t count) const;
    // The same into `out`; returns how many.
    std::size_t ReadInto(std::int64_t offset, char* out, std::size_t count) const;
    // Whether the rebuilt file is the original: its hash is the backup's.
    bool Fits() const;
    // Whether the file as it stands already is the original (assuming it fits).
    bool Unchanged() const;

    struct Scan {
        // The hash of the original as rebuilt.
        std::uint64_t checksum = 0;
        // The file as it stands is the rebuilt original: its size, and the saved ranges' bytes.
        bool unchanged = false;
        // The backup's ranges and `spans`, merged, with the rebuilt original's bytes.
        std::vector<SavedRange> ranges;
    };
    // All of the above in one pass over the file, in large pieces: what the installation needs
    // of a file before it changes it.
    Scan ScanWith(const std::vector<patch::ByteRange>& spans) const;

private:
    // The current file's bytes, zero past its end.
    void ReadCurrent(std::int64_t offset, char* out, std::size_t count) const;

    os::File file_;
    std::int64_t currentSize_;
    const BackupEntry& backup_;
};

// Gives the file at `path` the backup's original bytes and size (it fits the backup). Only the
// pieces that differ are written, one write per group of ranges; then the file is flushed.
void WriteBackOriginal(const std::string& path, const BackupEntry& backup);

// Puts the backup's original into the overlay of the file as it stands.
void RebuildOriginal(patch::FileOverlay& file, const BackupEntry& backup);

// Sorts and merges ranges that overlap or touch.
std::vector<patch::ByteRange> MergeSpans(std::vector<patch::ByteRange> spans);

}  // namespace install
