#pragma once

// A game file's original, as its backup rebuilds it from the file as it stands, and the ranges a
// run of a script changes in it.

#include <cstdint>
#include <string>
#include <vector>

#include "Backup.h"
#include "ByteRange.h"
#include "FileOverlay.h"
#include "Os.h"
#include "PatchScript.h"

namespace install {

// The file at `path` cut or extended to the original size with the backup's ranges put back:
// read only, nothing is written.
class OriginalFile {
public:
    OriginalFile(const std::string& path, const FileBackup& backup);

    // The original's bytes at offset … offset + count − 1 (fewer at its end).
    std::string Read(std::int64_t offset, std::size_t count) const;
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
    Scan ScanWith(const std::vector<ByteRange>& spans) const;

private:
    // The current file's bytes, zero past its end.
    void ReadCurrent(std::int64_t offset, char* out, std::size_t count) const;

    os::File file_;
    std::int64_t currentSize_;
    const FileBackup& backup_;
};

// Neighbouring saved ranges, ranges[first] … ranges[last − 1], covering `range`, so that
// they are read and written in one piece.
struct RangeGroup {
    std::size_t first = 0;
    std::size_t last = 0;
    ByteRange range;
};
std::vector<RangeGroup> GroupRanges(const std::vector<SavedRange>& ranges);

// Gives the file at `path` the backup's original bytes and size (it fits the backup). Only the
// pieces that differ are written, one write per group of ranges; then the file is flushed.
void WriteBackOriginal(const std::string& path, const FileBackup& backup);

// The size and hash of the whole file at `path`, or of `bytes`.
Fingerprint FingerprintOf(const std::string& path);
// Of the first `count` bytes of the file at `path` only (all of it when it is shorter).
Fingerprint FingerprintOfStart(const std::string& path, std::int64_t count);
Fingerprint FingerprintOfBytes(const std::string& bytes);

// Puts the backup's original into the overlay of the file as it stands.
void RebuildOriginal(FileOverlay& file, const FileBackup& backup);

// Sorts and merges ranges that overlap or touch.
std::vector<ByteRange> MergeSpans(std::vector<ByteRange> spans);

// The ranges of the original that a run of the script may write: every record's range, limited
// to the original's size (what grows past it needs no saving), in ascending order and merged.
// A block record writes its range whole, a guarded record only bytes inside its range; so this
// holds every byte a dry run could find changing, on the original as on a partly translated
// file, and needs no pass over the file. Beyond it, it keeps the few records a dry run would find
// applied already.
// Made for both formats (GuardedScript, BlockScript).
template <typename Record>
std::vector<ByteRange> RecordSpans(const HeldScript<Record>& script, std::int64_t originalSize);

}  // namespace install
