#pragma once

// The hexadecimal digit, as the scripts' numbers, the lists' hashes and the stores' escapes write
// it. Not the system's: it lives in the OS layer because that is the one layer below every reader
// of these texts (the engine, the translation's lists, the finder), as SameNameIgnoringCase does.

namespace os {

// The value of one hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A digit as sha256sum writes them: 0-9 or a-f.
constexpr bool IsLowerHexDigit(char c) {
    return HexDigitValue(c) >= 0 && !(c >= 'A' && c <= 'F');
}

}  // namespace os
