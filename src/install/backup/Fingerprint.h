#pragma once

// The size and hash by which the backup knows a file (Backup.h's Fingerprint), taken of a file on
// disk or of bytes held (inside src/install only).

#include <cstdint>
#include <string>

#include "Backup.h"

namespace install {

// Of the whole file at `path`.
Fingerprint FingerprintOf(const std::string& path);
// Of the first `count` bytes of the file at `path` only (all of it when it is shorter).
Fingerprint FingerprintOfStart(const std::string& path, std::int64_t count);
Fingerprint FingerprintOfBytes(const std::string& bytes);

}  // namespace install
