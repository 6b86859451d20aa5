/*
 * Gives back a game file's original bytes, taking the current file's bytes up to the original size
 * and laying the backup entry's saved ranges over them. Bytes past the file's present end read as
 * zeros. OriginalFile reads that image, checks its hash (Fits) and checks whether the file still
 * holds the saved bytes (Unchanged). ScanWith does both in one pass and also collects requested
 * spans. WriteBackOriginal puts the saved ranges back on disk, and RebuildOriginal puts them into
 * an overlay. The ascending order of the saved ranges is relied on by GroupRanges, the lower_bound
 * in ReadInto and ScanWith's running iterators.
 */
#include "OriginalFile.h"

#include <algorithm>

#include "Pieces.h"

#include "Xxh64.h"

namespace install {
namespace {

// The pass over a file in ScanWith puts the saved ranges into each piece before hashing it.
constexpr std::size_t kChunk = translation::kPieceSize;
// Saved ranges within this many bytes of one another are read and written as one piece.
constexpr std::int64_t kGroupSize = 256 * 1024;

// Neighbouring saved ranges, ranges[first] … ranges[last − 1], covering `range`, so that
// they are read and written in one piece.
struct RangeGroup {
    std::size_t first = 0;
    std::size_t last = 0;
    patch::ByteRange range;
};

// A range joins the last group while its end lies within kGroupSize of the group's start. For
// example, with ranges [0,10), [100,200) and [300000,300010), the first two form the group {0, 2,
// [0,200)}, and the third starts a new group, since 300010 exceeds 262144.
std::vector<RangeGroup> GroupRanges(const std::vector<SavedRange>& ranges) {
    std::vector<RangeGroup> groups;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!groups.empty() && ranges[i].End() - groups.back().range.offset <= kGroupSize) {
            groups.back().last = i + 1;
            groups.back().range.end = ranges[i].End();
        } else {
            groups.push_back({i, i + 1, {ranges[i].offset, ranges[i].End()}});
        }
    }
    return groups;
}

}  // namespace

// The current size is taken once here, and ReadCurrent judges the file's end by it from then on.
OriginalFile::OriginalFile(const std::string& path, const BackupEntry& backup)
    : file_(os::File::Open(path, os::File::Access::ReadShared)),
      currentSize_(file_.Size()),
      backup_(backup) {}

void OriginalFile::ReadCurrent(std::int64_t offset, char* out, std::size_t count) const {
    // The original may be longer than the file is now, so these bytes come back as zeros without a
    // read.
    if (offset >= currentSize_) {
        std::fill(out, out + count, '\0');
        return;
    }
    file_.ReadAtZeroFilled(offset, out, count);
}

// The string is cut to what ReadInto gave: it is empty at or past the original size, and shorter
// when the request runs over the original's end.
std::string OriginalFile::Read(std::int64_t offset, std::size_t count) const {
    std::string bytes(count, '\0');
    bytes.resize(ReadInto(offset, bytes.data(), count));
    return bytes;
}

std::size_t OriginalFile::ReadInto(std::int64_t offset, char* out, std::size_t count) const {
    const std::int64_t size = backup_.original.size;
    if (offset < 0 || offset >= size) {
        return 0;
    }
    // Reads are clamped at the original size: with offset 90, count 20 and size 100, the length is
    // 10.
    const std::int64_t end = std::min(size, offset + static_cast<std::int64_t>(count));
    const auto length = static_cast<std::size_t>(end - offset);
    ReadCurrent(offset, out, length);
    // The saved ranges over it; they are in ascending order.
    auto range =
        std::lower_bound(backup_.ranges.begin(), backup_.ranges.end(), offset,
                         [](const SavedRange& r, std::int64_t at) { return r.End() <= at; });
    // lower_bound finds the first range ending after `offset`, and each range starting before
    // `end` copies only its overlap. For example, a range [80,95) read at offset 90 puts its bytes
    // 10 to 14 into out[0..5).
    for (; range != backup_.ranges.end() && range->offset < end; ++range) {
        const std::int64_t from = std::max(range->offset, offset);
        const std::int64_t to = std::min(range->End(), end);
        std::copy(range->bytes.begin() + (from - range->offset),
                  range->bytes.begin() + (to - range->offset), out + (from - offset));
    }
    return length;
}

bool OriginalFile::Fits() const {
    translation::Xxh64 hash;
    translation::ForEachPiece(
        backup_.original.size,
        [this](std::int64_t at, char* out, std::size_t count) { return ReadInto(at, out, count); },
        [&hash](const char* bytes, std::size_t count) { hash.Update(bytes, count); });
    // The image is hashed as ReadInto builds it, so a match means the current bytes and the saved
    // ranges together make up the recorded original.
    return hash.Value() == backup_.original.checksum;
}

bool OriginalFile::Unchanged() const {
    // A different size already means the file is not the original, so no bytes are read.
    if (currentSize_ != backup_.original.size) {
        return false;
    }
    std::string current;
    for (const RangeGroup& group : GroupRanges(backup_.ranges)) {
        current.resize(static_cast<std::size_t>(group.range.Length()));
        ReadCurrent(group.range.offset, current.data(), current.size());
        for (std::size_t i = group.first; i < group.last; ++i) {
            const SavedRange& range = backup_.ranges[i];
            // The range's place in the group buffer is its offset minus the group's start.
            if (current.compare(static_cast<std::size_t>(range.offset - group.range.offset),
                                range.bytes.size(), range.bytes) != 0) {
                return false;
            }
        }
    }
    return true;
}

// One pass over the original in kChunk windows. Each window holds the current bytes with the saved
// ranges compared and then copied in; it is hashed and then copied into the merged spans of the
// saved ranges and `spans`. The result carries the original's hash, whether the file still held
// the saved bytes, and the original bytes of every merged span.
OriginalFile::Scan OriginalFile::ScanWith(const std::vector<patch::ByteRange>& spans) const {
    std::vector<patch::ByteRange> all;
    all.reserve(backup_.ranges.size() + spans.size());
    for (const SavedRange& range : backup_.ranges) {
        all.push_back({range.offset, range.End()});
    }
    all.insert(all.end(), spans.begin(), spans.end());
    Scan scan;
    for (const patch::ByteRange& span : MergeSpans(std::move(all))) {
        scan.ranges.push_back(
            {span.offset, std::string(static_cast<std::size_t>(span.end - span.offset), '\0')});
    }
    // Starts from whether the sizes match, and once a compare fails it stays false.
    scan.unchanged = currentSize_ == backup_.original.size;

    translation::Xxh64 hash;
    std::string window;
    auto saved = backup_.ranges.begin();
    auto wanted = scan.ranges.begin();
    const std::int64_t size = backup_.original.size;
    // An original of size 0 gives no window, and the checksum is then that of no bytes.
    for (std::int64_t at = 0; at < size; at += kChunk) {
        const std::int64_t end = std::min<std::int64_t>(size, at + kChunk);
        window.resize(static_cast<std::size_t>(end - at));
        ReadCurrent(at, window.data(), window.size());
        // The saved ranges over the file's bytes: first compared, then put back.
        for (; saved != backup_.ranges.end() && saved->offset < end; ++saved) {
            const std::int64_t from = std::max(saved->offset, at);
            const std::int64_t to = std::min(saved->End(), end);
            const auto length = static_cast<std::size_t>(to - from);
            const char* source = saved->bytes.data() + (from - saved->offset);
            char* target = window.data() + (from - at);
            if (scan.unchanged && !std::equal(source, source + length, target)) {
                scan.unchanged = false;
            }
            std::copy_n(source, length, target);
            // The iterator stays on a range that runs on past this window, so the next window
            // copies the rest of it.
            if (saved->End() > end) {
                break;  // goes on in the next window
            }
        }
        hash.Update(window);
        for (; wanted != scan.ranges.end() && wanted->offset < end; ++wanted) {
            const std::int64_t from = std::max(wanted->offset, at);
            const std::int64_t to = std::min(wanted->End(), end);
            std::copy_n(window.data() + (from - at), static_cast<std::size_t>(to - from),
                        wanted->bytes.data() + (from - wanted->offset));
            if (wanted->End() > end) {
                break;
            }
        }
    }
    scan.checksum = hash.Value();
    return scan;
}

// Works group by group: it reads the group, lays the saved bytes over a copy, and writes only when
// something differs or the read came up short.
void WriteBackOriginal(const std::string& path, const BackupEntry& backup) {
    os::File file = os::File::Open(path, os::File::Access::Update);
    std::string current;
    for (const RangeGroup& group : GroupRanges(backup.ranges)) {
        const auto length = static_cast<std::size_t>(group.range.Length());
        current.resize(length);
        const std::size_t done = file.ReadAt(group.range.offset, current.data(), length);
        // Bytes past a short read count as zeros, so `wanted` differs from `current` only through
        // the saved ranges.
        std::fill(current.begin() + static_cast<std::ptrdiff_t>(done), current.end(), '\0');
        std::string wanted = current;
        for (std::size_t i = group.first; i < group.last; ++i) {
            const SavedRange& range = backup.ranges[i];
            std::copy(range.bytes.begin(), range.bytes.end(),
                      wanted.begin() + (range.offset - group.range.offset));
        }
        if (done < length || wanted != current) {
            // One write for the group; the bytes between its ranges keep the values they hold.
            file.WriteAllAt(group.range.offset, wanted.data(), length);
        }
    }
    // The size is set after the writes, so a file longer than the original is cut back to it.
    if (file.Size() != backup.original.size) {
        file.Resize(backup.original.size);
    }
    file.Flush();
    file.Close();
}

// The overlay takes the original size first and then each saved range; any bytes outside the
// ranges stay as the overlay holds them.
void RebuildOriginal(patch::FileOverlay& file, const BackupEntry& backup) {
    file.Resize(backup.original.size);
    for (const SavedRange& range : backup.ranges) {
        file.Write(range.offset, range.bytes);
    }
}

// Spans are sorted by offset, and overlapping or touching ones are joined: [0,5), [5,8) and
// [10,12) become [0,8) and [10,12). An empty input gives an empty result.
std::vector<patch::ByteRange> MergeSpans(std::vector<patch::ByteRange> spans) {
    std::sort(spans.begin(), spans.end(), [](const patch::ByteRange& a, const patch::ByteRange& b) {
        return a.offset < b.offset;
    });
    std::vector<patch::ByteRange> merged;
    for (const patch::ByteRange& span : spans) {
        if (!merged.empty() && span.offset <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, span.end);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

}  // namespace install
