/*
 * Takes the size and XXH64 hash of a file on disk, of just its first bytes, or of bytes already
 * held in memory. The file forms read a piece at a time through ForEachPiece, so a large file is
 * never held whole in memory.
 */
#include "Fingerprint.h"

#include <algorithm>
#include <limits>

#include "Os.h"
#include "Pieces.h"
#include "Xxh64.h"

namespace install {

Fingerprint FingerprintOf(const std::string& path) {
    return FingerprintOfStart(path, std::numeric_limits<std::int64_t>::max());
}

Fingerprint FingerprintOfStart(const std::string& path, std::int64_t count) {
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    Fingerprint fingerprint;
    // Capped at `count`: asking for 4 bytes of a 10-byte file hashes bytes 0 to 3 and gives size
    // 4, and FingerprintOf's maximum count makes this the whole file.
    fingerprint.size = std::min(file.Size(), count);
    translation::Xxh64 hash;
    translation::ForEachPiece(
        fingerprint.size,
        [&file](std::int64_t at, char* out, std::size_t want) {
            return file.ReadAt(at, out, want);
        },
        [&hash](const char* bytes, std::size_t got) { hash.Update(bytes, got); });
    fingerprint.checksum = hash.Value();
    return fingerprint;
}

Fingerprint FingerprintOfBytes(const std::string& bytes) {
    return {static_cast<std::int64_t>(bytes.size()), translation::Xxh64Of(bytes)};
}

}  // namespace install
