#pragma once

// A number with its noun in the Czech form the number asks for: "1 bajt", "3 bajty", "5 bajtu".

#include <cstdint>
#include <string>

namespace vorna_int {

std::string Counted(std::int64_t count, const char* one, const char* twoToFour, const char* many);
std::string Bytes(std::int64_t count);

}  // namespace vorna_int
