/*
 * Feeds `take` consecutive pieces that `read` returns, reusing one buffer, and stops at `size` or
 * at the first empty read.
 */
#include "Pieces.h"

#include <algorithm>
#include <string>

namespace translation {

std::int64_t ForEachPiece(std::int64_t size, const ReadPiece& read, const TakePiece& take) {
    // The buffer is only as large as the range when that is under kPieceSize; a negative size
    // gives an empty buffer and no reads.
    std::string piece(
        static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, std::int64_t{kPieceSize})),
        '\0');
    std::int64_t at = 0;
    while (at < size) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(size - at, static_cast<std::int64_t>(piece.size())));
        const std::size_t got = read(at, piece.data(), want);
        if (got == 0) {
            break;
        }
        take(piece.data(), got);
        at += static_cast<std::int64_t>(got);
    }
    return at;
}

}  // namespace translation
