#include "Fingerprint.h"

#include <algorithm>
#include <limits>

#include "Os.h"
#include "Xxh64.h"

namespace install {

Fingerprint FingerprintOf(const std::string& path) {
    return FingerprintOfStart(path, std::numeric_limits<std::int64_t>::max());
}

Fingerprint FingerprintOfStart(const std::string& path, std::int64_t count) {
    // Small enough that a piece read is still in the cache when it is hashed.
    constexpr std::size_t kChunk = 256 * 1024;
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    Fingerprint fingerprint;
    fingerprint.size = std::min(file.Size(), count);
    translation::Xxh64 hash;
    std::string buffer(kChunk, '\0');
    for (std::int64_t at = 0; at < fingerprint.size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(
            fingerprint.size - at, static_cast<std::int64_t>(buffer.size())));
        const std::size_t got = file.ReadAt(at, buffer.data(), want);
        if (got == 0) {
            break;
        }
        hash.Update(buffer.data(), got);
        at += static_cast<std::int64_t>(got);
    }
    fingerprint.checksum = hash.Value();
    return fingerprint;
}

Fingerprint FingerprintOfBytes(const std::string& bytes) {
    return {static_cast<std::int64_t>(bytes.size()), translation::Xxh64Of(bytes)};
}

}  // namespace install
