#pragma once

// SHA-256, for the int folder's list of checksums (ChecksumList.h): the hash that `sha256sum`
// writes and checks, so that a translator and a player can check the same files with it.
// Our own code rather than a library's: Debian packages no library with SHA-256 for MinGW, and
// the 32-bit Windows program must carry the same code as the Linux one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace translation {

class Sha256 {
public:
    void Update(const void* data, std::size_t count);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything given so far; more may be given after.
    std::array<unsigned char, 32> Digest() const;
    // The digest as 64 lower-case hexadecimal digits, as sha256sum writes it.
    std::string HexDigest() const;

private:
    std::uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char pending_[64] = {};
    std::size_t pendingCount_ = 0;
    std::uint64_t total_ = 0;
};

// The code that compresses the blocks: the processor's SHA extensions where it has them, chosen
// once at run time, the portable code elsewhere. Both give the same digests.
enum class Sha256Code { kPortable, kShaExtensions };
// Whether this processor runs `code` (the portable code runs everywhere).
bool Sha256CodeRuns(Sha256Code code);
Sha256Code Sha256CodeInUse();
// Every hash uses `code` from now on: for the tests and the benchmark, which meet each code on
// every machine. Throws std::invalid_argument when this processor cannot run it.
void UseSha256Code(Sha256Code code);

// The hex digest of `bytes`.
std::string Sha256HexOf(std::string_view bytes);
// The hex digest of the file at `path`, read a piece at a time. Raises EInOutError when it
// cannot be read.
std::string Sha256HexOfFile(const std::string& path);

}  // namespace translation
