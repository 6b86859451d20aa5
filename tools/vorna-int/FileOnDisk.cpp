/*
 * FileOnDisk reads a file by offset through an os::File opened for shared reading, and fixes its
 * size when it opens the file. Each read that starts exactly where hashing stopped feeds a running
 * SHA-256, so reading the file front to back hashes it along the way. Sha256Hex then reads only
 * what is left. SameRange compares a range of two FileVersions a bounded piece at a time.
 */
#include "FileOnDisk.h"

#include <algorithm>
#include <vector>

namespace vorna_int {

FileOnDisk::FileOnDisk(const std::string& path)
    : path_(path), file_(os::File::Open(path, os::File::Access::ReadShared)), size_(file_.Size()) {}

void FileOnDisk::Read(std::int64_t offset, char* into, std::size_t count) const {
    try {
        // A short read becomes kReadBeyondEnd; the catch below also catches this throw, so that
        // message too gets the path prefix.
        if (file_.ReadAt(offset, into, count) != count) {
            throw EInOutError(EInOutError::kReadBeyondEnd);
        }
    } catch (const EInOutError& error) {
        throw EInOutError(error.Code(), path_ + ": " + error.Message());
    }
    // Only reads that continue the hash extend it. After [0,100) has been read, a read at 100
    // extends the hash to 200, while a read at 50 or at 300 leaves it alone.
    if (offset == hashed_) {
        hash_.Update(into, count);
        hashed_ += static_cast<std::int64_t>(count);
    }
}

std::string FileOnDisk::Sha256Hex() const {
    // The buffer is the rest of the file capped at kMakerPieceBytes; when everything is hashed
    // already it is empty and the loop does not run.
    std::vector<char> piece(std::min<std::int64_t>(size_ - hashed_, kMakerPieceBytes));
    while (hashed_ < size_) {
        // Each read starts at hashed_, so it always extends the hash and advances hashed_ until it
        // reaches size_; a failed read throws out of here.
        Read(hashed_, piece.data(),
             std::min(piece.size(), static_cast<std::size_t>(size_ - hashed_)));
    }
    return hash_.HexDigest();
}

bool SameRange(const FileVersion& a, const FileVersion& b, std::int64_t offset,
               std::int64_t count) {
    // An empty range counts as equal even at offsets outside both files.
    if (count == 0) {
        return true;
    }
    // A range that does not fit inside both files counts as different instead of raising a read
    // error.
    if (offset < 0 || count < 0 || offset + count > a.Size() || offset + count > b.Size()) {
        return false;
    }
    const auto pieceBytes =
        static_cast<std::size_t>(std::min<std::int64_t>(count, kMakerPieceBytes));
    std::vector<char> fromA(pieceBytes);
    std::vector<char> fromB(pieceBytes);
    // Reads both files in pieces of at most pieceBytes and stops at the first piece that differs.
    for (std::int64_t at = offset; at < offset + count;) {
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(pieceBytes), offset + count - at));
        a.Read(at, fromA.data(), n);
        b.Read(at, fromB.data(), n);
        if (!std::equal(fromA.begin(), fromA.begin() + static_cast<std::ptrdiff_t>(n),
                        fromB.begin())) {
            return false;
        }
        at += static_cast<std::int64_t>(n);
    }
    return true;
}

}  // namespace vorna_int
