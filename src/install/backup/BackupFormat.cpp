/*
 * Turns a Backup into the format Backup.h lays out, and checks and reads it back. Encoding first
 * works out each entry's offset from its header and range sizes, so entries go through a
 * positioned sink in any order; up to two lanes run at once, and an entry whose original is still
 * unread hashes it while saving its ranges. Decoding checks the magic and the trailing hash before
 * anything else, then every count, offset, flag and step rule, and throws DamagedBackup at the
 * first mismatch.
 */
#include <algorithm>
#include <exception>
#include <future>
#include <stdexcept>
#include <string_view>

#include "BackupFormat.h"
#include "InOutError.h"
#include "StepRules.h"
#include "Steps.h"
#include "Xxh64.h"

namespace install {
namespace {

// sizeof counts the terminating NUL, so the code subtracts 1 wherever it means the 8 magic bytes.
constexpr char kMagic[] = "VZALOHA2";
constexpr std::uint8_t kExisted = 1;
constexpr std::uint8_t kWhole = 2;

// Entries begin after the 8-byte magic and the 4-byte file count, at offset 12.
constexpr std::int64_t kEntriesAt = sizeof kMagic - 1 + 4;

std::string_view NameOf(const BackupEntry& file) {
    // A name's length is stored in one byte, so names are cut to 255; the size and the written
    // name both use this cut.
    return std::string_view(file.name).substr(0, 255);
}

// An entry's bytes before its ranges.
std::int64_t HeaderSize(const BackupEntry& file) {
    // Length byte, name, flags byte, size and hash (16), fingerprint count (4), 16 per
    // fingerprint, range count (4); "vorna.dat" with no fingerprints takes 1+9+1+16+4+0+4 = 35
    // bytes.
    return static_cast<std::int64_t>(1 + NameOf(file).size() + 1 + 16 + 4 +
                                     16 * file.installed.size() + 4);
}

std::int64_t RangesSize(const BackupEntry& file, const UnreadRanges* unread) {
    std::int64_t size = 0;
    // A span's length is known before its bytes are read, so the entry's size is exact in advance:
    // 16 bytes of offset and length plus the bytes.
    if (unread != nullptr) {
        for (const patch::ByteRange& span : unread->spans) {
            size += 16 + span.Length();
        }
    } else {
        for (const SavedRange& range : file.ranges) {
            size += 16 + static_cast<std::int64_t>(range.bytes.size());
        }
    }
    return size;
}

void PutHeader(Writer& out, const BackupEntry& file, std::uint64_t checksum, std::size_t ranges) {
    out.U8(static_cast<std::uint8_t>(NameOf(file).size()));
    out.Bytes(NameOf(file));
    out.U8(static_cast<std::uint8_t>((file.existed ? kExisted : 0) | (file.whole ? kWhole : 0)));
    out.U64(static_cast<std::uint64_t>(file.original.size));
    out.U64(checksum);
    out.U32(static_cast<std::uint32_t>(file.installed.size()));
    for (const Fingerprint& installed : file.installed) {
        out.U64(static_cast<std::uint64_t>(installed.size));
        out.U64(installed.checksum);
    }
    out.U32(static_cast<std::uint32_t>(ranges));
}

// One pass over the original of `size` bytes that `unread` reads: its hash, and the bytes of
// its spans put out as ranges.
std::uint64_t PutRangesWhileHashing(const UnreadRanges& unread, std::int64_t size, Writer& out) {
    translation::Xxh64 hash;
    auto span = unread.spans.begin();
    // A span may straddle windows, so its offset and length must go out only once, in the first
    // window that reaches it.
    bool begun = false;  // the span's offset and length are out
    std::int64_t at = 0;
    // ForEachPiece expects a count back; the read callback always fills the whole request.
    const auto read = [&unread](std::int64_t offset, char* into, std::size_t count) {
        unread.read(offset, into, count);
        return count;
    };
    translation::ForEachPiece(size, read, [&](const char* window, std::size_t count) {
        hash.Update(window, count);
        const std::int64_t end = at + static_cast<std::int64_t>(count);
        // E.g. windows of 4096 and span [4000,5000): the first window puts the span's head and
        // bytes 4000..4096 and breaks, and the next puts 4096..5000 and moves on to the next span.
        while (span != unread.spans.end() && span->offset < end) {
            if (!begun) {
                out.U64(static_cast<std::uint64_t>(span->offset));
                out.U64(static_cast<std::uint64_t>(span->Length()));
                begun = true;
            }
            // The span may have begun in an earlier window, so copying starts at the later of its
            // offset and this window's start.
            const std::int64_t from = std::max(span->offset, at);
            const std::int64_t to = std::min(span->end, end);
            out.Put(window + (from - at), static_cast<std::size_t>(to - from));
            if (span->end > end) {
                break;  // goes on in the next window
            }
            ++span;
            begun = false;
        }
        at = end;
    });
    // Spans left over after the whole original has passed started at or past its size.
    if (span != unread.spans.end()) {
        throw std::logic_error("a saved range reaches past the original's end");
    }
    return hash.Value();
}

// Puts one entry at `at`: its ranges first, then its header, which holds the hash that a pass
// over an unread file only gives at its end. Returns the hash.
std::uint64_t PutEntry(const BackupEntry& file, const UnreadRanges* unread, std::int64_t at,
                       const Writer::Sink& sink) {
    // The header's size depends only on the name and the fingerprints, so the ranges can be
    // written after it before the hash it holds is known.
    Writer out(sink, at + HeaderSize(file));
    // An entry whose ranges are already saved keeps its stored hash unchanged.
    std::uint64_t checksum = file.original.checksum;
    std::size_t ranges = file.ranges.size();
    if (unread != nullptr) {
        checksum = PutRangesWhileHashing(*unread, file.original.size, out);
        ranges = unread->spans.size();
    } else {
        for (const SavedRange& range : file.ranges) {
            out.U64(static_cast<std::uint64_t>(range.offset));
            out.U64(range.bytes.size());
            out.Bytes(range.bytes);
        }
    }
    out.Send();
    Writer header(sink, at);
    PutHeader(header, file, checksum, ranges);
    header.Send();
    return checksum;
}

class Reader {
public:
    // Reads little-endian numbers and bytes up to `end`, throwing DamagedBackup rather than
    // reading past it; it holds `bytes` and `where` by reference, so both must outlive it.
    Reader(const std::string& bytes, std::size_t end, const std::string& where)
        : bytes_(bytes), end_(end), where_(where) {}

    std::uint64_t Number(int width) {
        Need(static_cast<std::size_t>(width));
        const std::uint64_t value =
            translation::GetLittle(bytes_.data() + at_, static_cast<std::size_t>(width));
        at_ += static_cast<std::size_t>(width);
        return value;
    }
    std::string Bytes(std::uint64_t count) {
        Need(count);
        std::string out = bytes_.substr(at_, static_cast<std::size_t>(count));
        at_ += static_cast<std::size_t>(count);
        return out;
    }
    // A size or offset that a file can have.
    std::int64_t Position() {
        const std::uint64_t value = Number(8);
        // Below 2^62 the value stays positive as int64, and an offset plus a length cannot
        // overflow.
        Check(value < (std::uint64_t{1} << 62));
        return static_cast<std::int64_t>(value);
    }
    bool AtEnd() const { return at_ == end_; }
    std::size_t Left() const { return end_ - at_; }
    void Check(bool condition) const {
        if (!condition) {
            Fail();
        }
    }
    [[noreturn]] void Fail() const { throw DamagedBackup(where_); }

private:
    // Compared with what is left rather than at_ + count, so a huge count from the file cannot
    // wrap around.
    void Need(std::uint64_t count) const { Check(count <= end_ - at_); }

    const std::string& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
    const std::string& where_;
};

// Null when the entry's ranges are already in memory rather than read from its original.
const UnreadRanges* UnreadOf(const BackupEntry& file, const std::vector<UnreadRanges>& unread) {
    const auto found = std::find_if(unread.begin(), unread.end(),
                                    [&file](const UnreadRanges& u) { return u.name == file.name; });
    return found != unread.end() ? &*found : nullptr;
}

}  // namespace

// Builds the damaged-backup error with `where` in its message.
EInOutError DamagedBackup(const std::string& where) {
    return EInOutError(EInOutError::kDamagedBackup,
                       "Zaloha je poskozena (" + where + "), nic nebylo zmeneno");
}

Encoded EncodeEntries(const Backup& backup, const std::vector<UnreadRanges>& unread,
                      const Writer::Sink& sink) {
    const std::size_t count = backup.files.size();
    std::vector<const UnreadRanges*> reads(count);
    std::vector<std::int64_t> places(count);
    std::vector<int> lanes(count, 0);
    Encoded encoded;
    encoded.end = kEntriesAt;
    std::int64_t work[2] = {0, 0};  // bytes each lane reads from the files
    for (std::size_t i = 0; i < count; ++i) {
        const BackupEntry& file = backup.files[i];
        reads[i] = UnreadOf(file, unread);
        places[i] = encoded.end;
        encoded.end += HeaderSize(file) + RangesSize(file, reads[i]);
        if (reads[i] != nullptr) {
            // Entries that read their original go to the lane with less work so far, ties to lane
            // 0: originals of 100, 60, 50 bytes give lane 0 100 and lane 1 110. Entries with saved
            // ranges stay in lane 0.
            lanes[i] = work[1] < work[0] ? 1 : 0;
            work[lanes[i]] += file.original.size;
        }
    }
    {
        // The head is written once every place is known; it does not depend on any entry's
        // contents.
        Writer head(sink, 0);
        head.Bytes(std::string_view(kMagic, sizeof kMagic - 1));
        head.U32(static_cast<std::uint32_t>(count));
        head.Send();
    }
    std::vector<std::exception_ptr> failures(count);
    encoded.checksums.resize(count);
    // A lane stops at its first failure; the failure is kept under its entry's index so the other
    // lane can finish.
    const auto putLane = [&](int lane) {
        for (std::size_t i = 0; i < count; ++i) {
            if (lanes[i] == lane) {
                try {
                    encoded.checksums[i] = PutEntry(backup.files[i], reads[i], places[i], sink);
                } catch (...) {
                    failures[i] = std::current_exception();
                    return;
                }
            }
        }
    };
    // A second thread is asked for only when lane 1 has bytes to read; otherwise both lanes run
    // here in turn.
    if (work[1] > 0) {
        // Without a thread to be had, the second lane runs here when it is waited for.
        std::future<void> second =
            std::async(std::launch::async | std::launch::deferred, putLane, 1);
        putLane(0);
        // get waits for lane 1, or runs it now if it was deferred; putLane catches everything, so
        // nothing is thrown from here.
        second.get();
    } else {
        putLane(0);
        putLane(1);
    }
    // After both lanes are done, the failure of the earliest entry is the one thrown.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return encoded;
}

std::string EncodeBackup(const Backup& backup) {
    std::string bytes;
    // Grows the string to take each write, since entries, and each entry's header after its
    // ranges, arrive at any place.
    const Writer::Sink sink = [&bytes](std::int64_t at, const char* data, std::size_t count) {
        const auto place = static_cast<std::size_t>(at);
        if (bytes.size() < place + count) {
            bytes.resize(place + count);
        }
        std::copy_n(data, count, bytes.data() + place);
    };
    // The body is set to exactly the computed end, so the hash appended next covers every byte
    // before it.
    bytes.resize(static_cast<std::size_t>(EncodeEntries(backup, {}, sink).end));
    char little[8];
    translation::PutLittle(translation::Xxh64Of(bytes), 8, little);
    bytes.append(little, sizeof little);
    return bytes;
}

Backup DecodeBackup(const std::string& bytes, const std::string& where) {
    const std::size_t magicSize = sizeof kMagic - 1;
    Reader check(bytes, bytes.size(), where);
    // The smallest file is the magic, the 4-byte count and the 8-byte hash: 20 bytes.
    check.Check(bytes.size() >= magicSize + 12 && bytes.compare(0, magicSize, kMagic) == 0);
    const std::size_t body = bytes.size() - 8;
    const std::string stored = bytes.substr(body);
    Reader trailer(stored, 8, where);
    // The whole body is checked against its hash before any field in it is read.
    check.Check(trailer.Number(8) == translation::Xxh64Of(std::string_view(bytes).substr(0, body)));

    // This reader stops at the body's end, so the trailing hash is never read as entry data.
    Reader in(bytes, body, where);
    in.Bytes(magicSize);
    Backup backup;
    const std::uint64_t count = in.Number(4);
    // Every name is one of the steps' and none comes twice.
    in.Check(count <= translation::Steps().size());
    for (std::uint64_t i = 0; i < count; ++i) {
        BackupEntry file;
        file.name = in.Bytes(in.Number(1));
        const translation::Step* step = translation::StepOfFile(file.name);
        in.Check(step != nullptr);
        const std::uint64_t flags = in.Number(1);
        // Flag bits other than the two known ones mark the backup as damaged.
        in.Check((flags & ~std::uint64_t{kExisted | kWhole}) == 0);
        file.existed = (flags & kExisted) != 0;
        file.whole = (flags & kWhole) != 0;
        file.original.size = in.Position();
        file.original.checksum = in.Number(8);
        const std::uint64_t installed = in.Number(4);
        // Each fingerprint takes 16 bytes, so a count larger than what is left fails before
        // reserve allocates for it.
        in.Check(installed <= in.Left() / 16);
        file.installed.reserve(static_cast<std::size_t>(installed));
        for (std::uint64_t k = 0; k < installed; ++k) {
            Fingerprint fingerprint;
            fingerprint.size = in.Position();
            fingerprint.checksum = in.Number(8);
            file.installed.push_back(fingerprint);
        }
        const std::uint64_t ranges = in.Number(4);
        in.Check(ranges <= in.Left() / 16);
        file.ranges.reserve(static_cast<std::size_t>(ranges));
        // Starting at -1 lets the first range begin at 0; offset > end then requires ranges
        // ascending and not touching.
        std::int64_t end = -1;
        std::int64_t covered = 0;
        for (std::uint64_t k = 0; k < ranges; ++k) {
            SavedRange range;
            range.offset = in.Position();
            // The length is read first; Bytes fails when fewer bytes remain.
            range.bytes = in.Bytes(static_cast<std::uint64_t>(in.Position()));
            in.Check(range.offset > end && !range.bytes.empty() &&
                     range.End() <= file.original.size);
            end = range.End();
            covered += static_cast<std::int64_t>(range.bytes.size());
            file.ranges.push_back(std::move(range));
        }
        // Ranges neither overlap nor leave the original, so covering its size means a whole entry
        // holds every byte.
        in.Check(!file.whole || covered == file.original.size);
        // An entry for a file that did not exist has nothing to give back.
        in.Check(file.existed || (file.original.size == 0 && file.ranges.empty()));
        // Only entries the installer writes for the step's kind of file.
        in.Check(RulesOf(step->kind).AcceptsEntry(file));
        in.Check(backup.Find(file.name) == nullptr);
        backup.files.push_back(std::move(file));
    }
    // Bytes left between the last entry and the hash mark the backup as damaged.
    in.Check(in.AtEnd());
    return backup;
}

}  // namespace install
