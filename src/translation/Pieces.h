#pragma once

// The one loop that takes a file's bytes a piece at a time, for its hash (SHA-256 or XXH64) or a
// comparison, so that a whole file is never in memory at once.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace translation {

// Small enough that a piece read is still in the processor's cache when it is hashed.
inline constexpr std::size_t kPieceSize = 256 * 1024;

// Puts at most `count` bytes at `offset` into `out`; returns how many (fewer only at the end).
using ReadPiece = std::function<std::size_t(std::int64_t offset, char* out, std::size_t count)>;
// Takes the next `count` bytes, in order.
using TakePiece = std::function<void(const char* bytes, std::size_t count)>;

// Hands `take` the first `size` bytes that `read` gives, a piece of at most kPieceSize bytes at a
// time, in order, until `size` or until `read` gives nothing; returns how many it handed.
std::int64_t ForEachPiece(std::int64_t size, const ReadPiece& read, const TakePiece& take);

}  // namespace translation
