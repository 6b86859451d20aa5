/*
 * Picks the Czech noun form that a count needs and prefixes the count.
 */
#include "CzechCount.h"

namespace vorna_int {

std::string Counted(std::int64_t count, const char* one, const char* twoToFour, const char* many) {
    // Only exactly 2, 3 and 4 take twoToFour; 0, negatives and 22 take many, e.g. Bytes(22) gives
    // "22 bajtu".
    const char* noun = count == 1 ? one : count >= 2 && count <= 4 ? twoToFour : many;
    return std::to_string(count) + ' ' + noun;
}

std::string Bytes(std::int64_t count) {
    return Counted(count, "bajt", "bajty", "bajtu");
}

}  // namespace vorna_int
