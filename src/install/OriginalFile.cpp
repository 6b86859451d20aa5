/*
 * Rebuilds a game file's original from the file as it stands and its backup, checks it against the
 * backup, and works out which byte ranges to save before a script changes the file. Read starts
 * from the current bytes, zero past the current end, and lays the backup's saved ranges over them,
 * up to the original size. Fits and AddSpans both read through it. ChangedSpans gathers what a
 * script's pending records may write, and AddSpans merges that with the ranges already saved.
 */
#include "OriginalFile.h"

#include <algorithm>

#include "Checksum.h"

namespace install {
namespace {

// Piece size for hashing, 1 MiB, so that a whole file is never held in memory at once.
constexpr std::size_t kChunk = 1 << 20;

// Keeps [offset, min(offset + length, limit)) only when it is non-empty and starts at or after
// zero. For example, offset 90, length 20 and limit 100 give {90, 100}; offset 100 gives nothing.
void Clip(std::vector<Span>& spans, std::int64_t offset, std::int64_t length, std::int64_t limit) {
    const std::int64_t end = std::min(offset + length, limit);
    if (offset >= 0 && end > offset) {
        spans.push_back({offset, end});
    }
}

}  // namespace

OriginalFile::OriginalFile(const std::string& path, const FileBackup& backup)
    : file_(os::File::Open(path, os::File::Access::ReadShared)),
      currentSize_(file_.Size()),
      backup_(backup) {}

// Zero-fills first, so bytes past the current end, or after a read that returns nothing, stay
// zero. For example, with a current size of 100, offset 95 and count 10, 5 bytes are read and 5
// stay zero.
void OriginalFile::ReadCurrent(std::int64_t offset, char* out, std::size_t count) const {
    std::fill(out, out + count, '\0');
    if (offset >= currentSize_) {
        return;
    }
    const auto available =
        static_cast<std::size_t>(std::min<std::int64_t>(currentSize_ - offset, count));
    std::size_t done = 0;
    while (done < available) {
        const std::size_t got =
            file_.ReadAt(offset + static_cast<std::int64_t>(done), out + done, available - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
}

// Clips to the original's size, not the current size, so a shrunk file reads as zeros before the
// saved ranges are laid over it.
std::string OriginalFile::Read(std::int64_t offset, std::size_t count) const {
    const std::int64_t size = backup_.original.size;
    if (offset < 0 || offset >= size) {
        return {};
    }
    const std::int64_t end = std::min(size, offset + static_cast<std::int64_t>(count));
    std::string bytes(static_cast<std::size_t>(end - offset), '\0');
    ReadCurrent(offset, bytes.data(), bytes.size());
    // The saved ranges over it; they are in ascending order.
    auto range =
        std::lower_bound(backup_.ranges.begin(), backup_.ranges.end(), offset,
                         [](const SavedRange& r, std::int64_t at) { return r.End() <= at; });
    // Needs the ranges sorted and not overlapping for lower_bound. For example, a range at 10
    // holding 8 bytes (End 18), read at offset 14 with count 10: from is 14 and to is 18, so the
    // range's bytes 4 to 7 go to bytes[0] to bytes[3].
    for (; range != backup_.ranges.end() && range->offset < end; ++range) {
        const std::int64_t from = std::max(range->offset, offset);
        const std::int64_t to = std::min(range->End(), end);
        std::copy(range->bytes.begin() + (from - range->offset),
                  range->bytes.begin() + (to - range->offset), bytes.begin() + (from - offset));
    }
    return bytes;
}

// The last Read is short, because Read stops at the original's size.
bool OriginalFile::Fits() const {
    Crc32 crc;
    for (std::int64_t at = 0; at < backup_.original.size; at += kChunk) {
        crc.Update(Read(at, kChunk));
    }
    return crc.Value() == backup_.original.checksum;
}

// Only the saved ranges need comparing, since everywhere else the rebuilt original already is the
// current file.
bool OriginalFile::Unchanged() const {
    if (currentSize_ != backup_.original.size) {
        return false;
    }
    std::string current;
    for (const SavedRange& range : backup_.ranges) {
        current.resize(range.bytes.size());
        ReadCurrent(range.offset, current.data(), current.size());
        if (current != range.bytes) {
            return false;
        }
    }
    return true;
}

Fingerprint FingerprintOf(const std::string& path) {
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    Fingerprint fingerprint;
    fingerprint.size = file.Size();
    Crc32 crc;
    std::string buffer(kChunk, '\0');
    // Stops when a read returns nothing, so a file shorter than its reported size is hashed only
    // as far as it was read, while its size stays as reported.
    for (std::int64_t at = 0; at < fingerprint.size;) {
        const std::size_t got = file.ReadAt(at, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        crc.Update(buffer.data(), got);
        at += static_cast<std::int64_t>(got);
    }
    fingerprint.checksum = crc.Value();
    return fingerprint;
}

Fingerprint FingerprintOfBytes(const std::string& bytes) {
    return {static_cast<std::int64_t>(bytes.size()), Crc32Of(bytes)};
}

void RebuildOriginal(FileOverlay& file, const FileBackup& backup) {
    file.Resize(backup.original.size);
    for (const SavedRange& range : backup.ranges) {
        file.Write(range.offset, range.bytes);
    }
}

// Spans that touch merge too, because the test is <=. For example, {0,5}, {5,8} and {3,4} become
// {0,8}. Empty input gives an empty result.
std::vector<Span> MergeSpans(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.offset < b.offset; });
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span.offset <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, span.end);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

std::vector<Span> ChangedSpans(const GuardedScript& script, const Inspection& inspection,
                               std::int64_t originalSize) {
    std::vector<Span> spans;
    // inspection.records and script.records are indexed together, so the script must have at least
    // as many records as the inspection.
    for (std::size_t i = 0; i < inspection.records.size(); ++i) {
        const RecordFinding& finding = inspection.records[i];
        // A record that already holds its result, or that the system refuses, writes nothing; any
        // other may write some of its bytes (a mismatch writes those that match).
        if (finding.state == RecordState::Applied || finding.state == RecordState::BadOffset) {
            continue;
        }
        const GuardedRecord& record = script.records[i];
        Clip(spans, record.offset, static_cast<std::int64_t>(record.expected.size()), originalSize);
    }
    return MergeSpans(std::move(spans));
}

std::vector<Span> ChangedSpans(const BlockScript& script, const Inspection& inspection,
                               std::int64_t originalSize) {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < inspection.records.size(); ++i) {
        const RecordFinding& finding = inspection.records[i];
        if (finding.state == RecordState::Applied || finding.state == RecordState::BadOffset) {
            continue;
        }
        const BlockRecord& record = script.records[i];
        Clip(spans, record.offset, record.length, originalSize);
    }
    return MergeSpans(std::move(spans));
}

std::vector<SavedRange> AddSpans(const std::vector<SavedRange>& saved,
                                 const std::vector<Span>& spans, const OriginalFile& original) {
    std::vector<Span> all;
    all.reserve(saved.size() + spans.size());
    for (const SavedRange& range : saved) {
        all.push_back({range.offset, range.End()});
    }
    all.insert(all.end(), spans.begin(), spans.end());
    // The saved bytes stay as they are (the current file may hold a translation there); only
    // bytes no range holds yet come from the original as rebuilt.
    std::vector<SavedRange> result;
    // Each merged span is read whole from the rebuilt original, so an old range that grows keeps
    // its saved bytes and takes the rest from the file.
    for (const Span& span : MergeSpans(std::move(all))) {
        SavedRange range{
            span.offset,
            original.Read(span.offset, static_cast<std::size_t>(span.end - span.offset))};
        result.push_back(std::move(range));
    }
    return result;
}

}  // namespace install
