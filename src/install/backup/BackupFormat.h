#pragma once

// The backup's bytes (their layout: Backup.h), inside src/install only: the encoding that both
// the encoding in memory (EncodeBackup) and the writer of the backup file (WriteBackup) run, and
// the decoding.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Backup.h"
#include "InOutError.h"
#include "LittleEndian.h"
#include "Pieces.h"

namespace install {

// The size of the pieces the backup is read and put out in.
inline constexpr std::size_t kPiece = translation::kPieceSize;

// The encoding goes out in pieces through a buffer of a fixed size, to a file or a string, at
// positions the layout gives: a backup is as large as the bytes the installation changes, and
// memory the process has not touched before costs a page fault a page, more than the copy itself.
class Writer {
public:
    // Puts `count` bytes at position `at` of the backup.
    using Sink = std::function<void(std::int64_t at, const char* bytes, std::size_t count)>;

    Writer(const Sink& sink, std::int64_t at) : sink_(sink), at_(at) { buffer_.reserve(kPiece); }

    void U8(std::uint8_t value) { Number(value, 1); }
    void U32(std::uint32_t value) { Number(value, 4); }
    void U64(std::uint64_t value) { Number(value, 8); }
    void Bytes(std::string_view bytes) { Put(bytes.data(), bytes.size()); }
    void Put(const char* data, std::size_t count) {
        if (buffer_.size() + count > kPiece) {
            Send();
        }
        if (count >= kPiece) {
            sink_(at_, data, count);
            at_ += static_cast<std::int64_t>(count);
        } else {
            buffer_.append(data, count);
        }
    }
    void Send() {
        if (!buffer_.empty()) {
            sink_(at_, buffer_.data(), buffer_.size());
            at_ += static_cast<std::int64_t>(buffer_.size());
            buffer_.clear();
        }
    }

private:
    void Number(std::uint64_t value, int width) {
        char little[8];
        translation::PutLittle(value, static_cast<std::size_t>(width), little);
        Put(little, static_cast<std::size_t>(width));
    }

    const Sink& sink_;
    std::int64_t at_;
    std::string buffer_;
};

// What EncodeEntries put out: the count of bytes before the trailing hash, and each entry's hash
// (taken from its file for the entries read as they are written).
struct Encoded {
    std::int64_t end = 0;
    std::vector<std::uint64_t> checksums;
};

// Puts every byte of the backup before its trailing hash through `sink`; the entries whose files
// are read (`unread`) are hashed as they are put. Each entry has its place worked out first, so
// that the files read whole are read and hashed on two threads, each putting its entries at their
// places.
Encoded EncodeEntries(const Backup& backup, const std::vector<UnreadRanges>& unread,
                      const Writer::Sink& sink);

// The encoding itself, for the tests.
std::string EncodeBackup(const Backup& backup);
// The error of a backup the installer would not have written, naming `where` (the backup's
// file, or its folder): "Zaloha je poskozena (cestina-zaloha/zaloha.dat), nic nebylo zmeneno".
EInOutError DamagedBackup(const std::string& where);

// Raises DamagedBackup(where) when `bytes` are no backup.
Backup DecodeBackup(const std::string& bytes, const std::string& where);

}  // namespace install
