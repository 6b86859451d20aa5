#pragma once

// A game file as the maker reads it: a piece at a time, never whole, with its SHA-256 taken from
// the pieces read along it (the originals' list needs the original's, and the maker reads every
// byte of it once, in order).

#include <cstdint>
#include <string>

#include "Os.h"
#include "ScriptMaker.h"
#include "Sha256.h"

namespace vorna_int {

class FileOnDisk final : public FileVersion {
public:
    // Raises EInOutError when the file cannot be opened.
    explicit FileOnDisk(const std::string& path);

    std::int64_t Size() const override { return size_; }
    // Raises EInOutError, its message naming the file, when the bytes cannot be read (the file
    // shrank meanwhile, too).
    void Read(std::int64_t offset, char* into, std::size_t count) const override;
    // The hash of the whole file: what was read along it so far, and the rest read now.
    std::string Sha256Hex() const;

private:
    std::string path_;
    os::File file_;
    std::int64_t size_ = 0;
    // The bytes [0, hashed_) are in hash_.
    mutable translation::Sha256 hash_;
    mutable std::int64_t hashed_ = 0;
};

// Whether `a` and `b` both hold the bytes [offset, offset + count) and they are the same,
// compared a piece at a time (an empty range is the same anywhere).
bool SameRange(const FileVersion& a, const FileVersion& b, std::int64_t offset, std::int64_t count);

}  // namespace vorna_int
