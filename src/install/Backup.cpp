/*
 * Turns a Backup into its file form and back, and writes, reads and removes that file in the
 * game's backup folder. The form is little-endian. It holds the magic, a file count, and for each
 * file its name, flags, original and installed fingerprints and saved ranges, followed by a 64-bit
 * hash of every byte before it. Writer streams the encoding through a fixed buffer into a string
 * or straight into a file. Reader walks a bounded span and throws kDamagedBackup at the first byte
 * that breaks the form. WriteFileDurably writes through a temporary file that is renamed over the
 * target.
 */
#include "Backup.h"

#include <algorithm>
#include <functional>

#include "Checksum.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"

namespace install {
namespace {

constexpr const char* kBackupFile = "zaloha.dat";
constexpr char kMagic[] = "VZALOHA2";
// Flag bits of a file's entry: whether the file existed before, and whether its ranges hold all of
// its original bytes.
constexpr std::uint8_t kExisted = 1;
constexpr std::uint8_t kWhole = 2;

// The encoding goes out in pieces through a buffer of a fixed size, to a file or a string: a
// backup is as large as the bytes the installation changes, and memory the process has not
// touched before costs a page fault a page, more than the copy itself.
class Writer {
public:
    using Sink = std::function<void(const char*, std::size_t)>;

    explicit Writer(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kPiece); }

    void U8(std::uint8_t value) { Number(value, 1); }
    void U32(std::uint32_t value) { Number(value, 4); }
    void U64(std::uint64_t value) { Number(value, 8); }
    void Bytes(const std::string& bytes) { Put(bytes.data(), bytes.size()); }
    // `count` bytes at `offset` that `from` reads into the buffer, a piece at a time.
    void Fill(std::int64_t offset, std::size_t count, const UnreadRanges& from) {
        while (count > 0) {
            if (buffer_.size() == kPiece) {
                Send();
            }
            const std::size_t at = buffer_.size();
            const std::size_t piece = std::min(count, kPiece - at);
            buffer_.resize(at + piece);
            from.read(offset, buffer_.data() + at, piece);
            offset += static_cast<std::int64_t>(piece);
            count -= piece;
        }
    }
    // Sends what is buffered, then the hash of every byte before it.
    void Finish() {
        Send();
        char little[8];
        // The hash covers the bytes in the order the sink got them and is not hashed itself. This
        // matches what DecodeBackup recomputes over all but the last 8 bytes.
        Little(hash_.Value(), 8, little);
        sink_(little, sizeof little);
    }

private:
    static constexpr std::size_t kPiece = 256 * 1024;

    // Little-endian: 0x0102 at width 2 gives the bytes 0x02, 0x01.
    static void Little(std::uint64_t value, int width, char* out) {
        for (int i = 0; i < width; ++i) {
            out[i] = static_cast<char>(value >> (8 * i));
        }
    }
    void Number(std::uint64_t value, int width) {
        char little[8];
        Little(value, width, little);
        Put(little, static_cast<std::size_t>(width));
    }
    void Put(const char* data, std::size_t count) {
        // The buffer is sent first so that bytes reach the sink in order. Data of at least a whole
        // piece then skips the buffer.
        if (buffer_.size() + count > kPiece) {
            Send();
        }
        if (count >= kPiece) {
            hash_.Update(data, count);
            sink_(data, count);
        } else {
            buffer_.append(data, count);
        }
    }
    void Send() {
        if (!buffer_.empty()) {
            hash_.Update(buffer_);
            sink_(buffer_.data(), buffer_.size());
            buffer_.clear();
        }
    }

    Sink sink_;
    std::string buffer_;
    Hash64 hash_;
};

// The size of EncodeBackup's output, used only to reserve the string once. It counts 8 magic
// bytes, 4 for the count and 8 for the hash. Each file adds 1 + name + 1 flag + 16 original + 4 +
// 16 per installed fingerprint + 4, and each range adds 16 plus its bytes.
std::size_t EncodedSize(const Backup& backup) {
    std::size_t size = sizeof kMagic - 1 + 4 + 8;
    for (const FileBackup& file : backup.files) {
        size += 1 + std::min<std::size_t>(file.name.size(), 255) + 1 + 16 + 4 +
                16 * file.installed.size() + 4;
        for (const SavedRange& range : file.ranges) {
            size += 16 + range.bytes.size();
        }
    }
    return size;
}

class Reader {
public:
    // Reads `bytes` from the start up to `end`, which may stop short of the string's size to leave
    // a trailer out; `where` names the file in the error.
    Reader(const std::string& bytes, std::size_t end, const std::string& where)
        : bytes_(bytes), end_(end), where_(where) {}

    std::uint64_t Number(int width) {
        Need(static_cast<std::size_t>(width));
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i]))
                     << (8 * i);
        }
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
        // Values of 2^62 or more are refused, so that the sum of an offset and a length stays
        // inside std::int64_t.
        Check(value < (std::uint64_t{1} << 62));
        return static_cast<std::int64_t>(value);
    }
    bool AtEnd() const { return at_ == end_; }
    void Check(bool condition) const {
        if (!condition) {
            Fail();
        }
    }
    [[noreturn]] void Fail() const {
        throw EInOutError(EInOutError::kDamagedBackup,
                          "Zaloha je poskozena (" + where_ + "), nic nebylo zmeneno");
    }

private:
    // Because Need keeps at_ within end_, end_ - at_ never wraps.
    void Need(std::uint64_t count) const { Check(count <= end_ - at_); }

    const std::string& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
    const std::string& where_;
};

// A write that takes no bytes is treated as a full disk instead of being retried forever.
void WriteAll(os::File& file, const char* bytes, std::size_t count) {
    std::size_t put = 0;
    while (put < count) {
        const std::size_t done = file.Write(bytes + put, count - put);
        if (done == 0) {
            throw EInOutError(EInOutError::kDiskFull);
        }
        put += done;
    }
}

}  // namespace

const FileBackup* Backup::Find(const std::string& name) const {
    for (const FileBackup& file : files) {
        if (file.name == name) {
            return &file;
        }
    }
    return nullptr;
}

// A file that is already held keeps its place in the list and takes the new entry.
void Backup::Put(FileBackup file) {
    for (FileBackup& existing : files) {
        if (existing.name == file.name) {
            existing = std::move(file);
            return;
        }
    }
    files.push_back(std::move(file));
}

std::string BackupFolderPath(const std::string& gameFolder) {
    return gameFolder + BackupFolderName() + os::PathSeparator();
}

namespace {

void Encode(const Backup& backup, Writer& out, const std::vector<UnreadRanges>& unread = {}) {
    // The magic is written without its terminating NUL.
    out.Bytes(std::string(kMagic, sizeof kMagic - 1));
    out.U32(static_cast<std::uint32_t>(backup.files.size()));
    for (const FileBackup& file : backup.files) {
        out.U8(static_cast<std::uint8_t>(file.name.size()));
        out.Bytes(file.name.substr(0, 255));
        out.U8(
            static_cast<std::uint8_t>((file.existed ? kExisted : 0) | (file.whole ? kWhole : 0)));
        out.U64(static_cast<std::uint64_t>(file.original.size));
        out.U64(file.original.checksum);
        out.U32(static_cast<std::uint32_t>(file.installed.size()));
        for (const Fingerprint& installed : file.installed) {
            out.U64(static_cast<std::uint64_t>(installed.size));
            out.U64(installed.checksum);
        }
        // For a file listed in `unread`, the ranges come from its [offset, end) spans and are read
        // through Fill at this moment, instead of being taken from the entry's own ranges.
        const auto read =
            std::find_if(unread.begin(), unread.end(),
                         [&file](const UnreadRanges& u) { return u.name == file.name; });
        if (read != unread.end()) {
            out.U32(static_cast<std::uint32_t>(read->spans.size()));
            for (const auto& [offset, end] : read->spans) {
                out.U64(static_cast<std::uint64_t>(offset));
                out.U64(static_cast<std::uint64_t>(end - offset));
                out.Fill(offset, static_cast<std::size_t>(end - offset), *read);
            }
            continue;
        }
        out.U32(static_cast<std::uint32_t>(file.ranges.size()));
        for (const SavedRange& range : file.ranges) {
            out.U64(static_cast<std::uint64_t>(range.offset));
            out.U64(range.bytes.size());
            out.Bytes(range.bytes);
        }
    }
    out.Finish();
}

}  // namespace

std::string EncodeBackup(const Backup& backup) {
    std::string bytes;
    bytes.reserve(EncodedSize(backup));
    Writer out([&bytes](const char* data, std::size_t count) { bytes.append(data, count); });
    Encode(backup, out);
    return bytes;
}

Backup DecodeBackup(const std::string& bytes, const std::string& where) {
    const std::size_t magicSize = sizeof kMagic - 1;
    Reader check(bytes, bytes.size(), where);
    // The shortest valid file is the 8-byte magic, a 4-byte count of zero and the 8-byte hash, 20
    // bytes in all.
    check.Check(bytes.size() >= magicSize + 12 && bytes.compare(0, magicSize, kMagic) == 0);
    const std::size_t body = bytes.size() - 8;
    const std::string stored = bytes.substr(body);
    Reader trailer(stored, 8, where);
    // The hash is checked before any field is read, so a torn or altered file fails here rather
    // than partway through.
    check.Check(trailer.Number(8) == Hash64Of(std::string_view(bytes).substr(0, body)));

    // The body Reader stops before the hash, so AtEnd below means that every byte up to the hash
    // was consumed.
    Reader in(bytes, body, where);
    in.Bytes(magicSize);
    Backup backup;
    const std::uint64_t count = in.Number(4);
    for (std::uint64_t i = 0; i < count; ++i) {
        FileBackup file;
        file.name = in.Bytes(in.Number(1));
        const std::uint64_t flags = in.Number(1);
        // Unknown flag bits mark the backup as damaged.
        in.Check((flags & ~std::uint64_t{kExisted | kWhole}) == 0);
        file.existed = (flags & kExisted) != 0;
        file.whole = (flags & kWhole) != 0;
        file.original.size = in.Position();
        file.original.checksum = in.Number(8);
        const std::uint64_t installed = in.Number(4);
        for (std::uint64_t k = 0; k < installed; ++k) {
            Fingerprint fingerprint;
            fingerprint.size = in.Position();
            fingerprint.checksum = in.Number(8);
            file.installed.push_back(fingerprint);
        }
        const std::uint64_t ranges = in.Number(4);
        std::int64_t end = -1;
        std::int64_t covered = 0;
        for (std::uint64_t k = 0; k < ranges; ++k) {
            SavedRange range;
            range.offset = in.Position();
            range.bytes = in.Bytes(static_cast<std::uint64_t>(in.Position()));
            // Each range must be non-empty, must start past the previous range's End(), and must
            // end within the original size.
            in.Check(range.offset > end && !range.bytes.empty() &&
                     range.End() <= file.original.size);
            end = range.End();
            covered += static_cast<std::int64_t>(range.bytes.size());
            file.ranges.push_back(std::move(range));
        }
        // A whole file's ranges must add up to its original size, and a file that did not exist
        // has nothing to restore.
        in.Check(!file.whole || covered == file.original.size);
        in.Check(file.existed || (file.original.size == 0 && file.ranges.empty()));
        // Each name may appear only once.
        in.Check(backup.Find(file.name) == nullptr);
        backup.files.push_back(std::move(file));
    }
    in.Check(in.AtEnd());
    return backup;
}

std::optional<Backup> ReadBackup(const std::string& gameFolder) {
    const std::string path = BackupFolderPath(gameFolder) + kBackupFile;
    if (!os::FileExists(path)) {
        return std::nullopt;
    }
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    // If the file turns out shorter than Size(), only the bytes read are kept, and the hash check
    // then refuses it.
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t got = file.Read(bytes.data() + done, bytes.size() - done);
        if (got == 0) {
            bytes.resize(done);
            break;
        }
        done += got;
    }
    file.Close();
    // `where` is given relative to the game folder, which is how the error message shows it.
    return DecodeBackup(bytes, std::string(BackupFolderName()) + "/" + kBackupFile);
}

void WriteFileDurably(const std::string& folder, const std::string& name,
                      const std::string& bytes) {
    WriteFileDurably(folder, name,
                     [&bytes](os::File& file) { WriteAll(file, bytes.data(), bytes.size()); });
}

void WriteFileDurably(const std::string& folder, const std::string& name,
                      const std::function<void(os::File&)>& write) {
    // The target is touched only by the rename, so a failure before it leaves the earlier file in
    // place. Flushing the folder afterwards carries the rename itself to disk.
    const std::string temporary = folder + name + ".tmp";
    try {
        os::File file = os::File::Open(temporary, os::File::Access::Replace);
        write(file);
        file.Flush();
        file.Close();
        os::RenameOver(temporary, folder + name);
        os::FlushFolder(folder);
    } catch (...) {
        try {
            os::RemoveFile(temporary);
        } catch (const EInOutError&) {
            // The failure that matters is the one already on its way.
        }
        throw;
    }
}

bool CreateBackupFolder(const std::string& gameFolder) {
    const std::string folder = BackupFolderPath(gameFolder);
    // Returns true only when this call made the folder.
    if (os::FolderExists(folder)) {
        return false;
    }
    os::CreateFolder(folder);
    return true;
}

void WriteBackup(const std::string& gameFolder, const Backup& backup,
                 const std::vector<UnreadRanges>& unread) {
    CreateBackupFolder(gameFolder);
    // The encoding streams straight into the temporary file, reading the `unread` ranges from
    // their files as it goes.
    WriteFileDurably(BackupFolderPath(gameFolder), kBackupFile, [&](os::File& file) {
        Writer out([&file](const char* data, std::size_t count) { WriteAll(file, data, count); });
        Encode(backup, out, unread);
    });
    // The folder's own entry in the game folder, flushed last: the flushes before it have mostly
    // carried it to disk already, so that on a journalling file system this one costs little.
    os::FlushFolder(gameFolder);
}

void RemoveBackup(const std::string& gameFolder) {
    const std::string folder = BackupFolderPath(gameFolder);
    // The backup file is removed and flushed first, so a failure below still leaves no backup for
    // ReadBackup to find.
    os::RemoveFile(folder + kBackupFile);
    os::FlushFolder(folder);
    try {
        for (const std::string& name : os::FilesIn(folder)) {
            os::RemoveFile(folder + name);
        }
        os::RemoveFolder(folder);
        os::FlushFolder(gameFolder);
    } catch (const EInOutError&) {
        // The backup is gone with its file; a leftover (the uninstaller that runs from here)
        // holds nothing a later run reads.
    }
}

}  // namespace install
