/*
 * Checks vcl::Cp1250ToUtf8 against the C library's iconv, which serves as an independent
 * CP1250-to-UTF-8 table. Each of the 256 single bytes is decoded both ways. Where iconv refuses a
 * byte, the converter must give the UTF-8 replacement character instead. One further case checks
 * that a whole window caption with háček letters converts.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

#include "Cp1250.h"

namespace {

// The C library's converter, as an independent reading of the code page; empty for a byte it
// does not assign.
std::string IconvDecode(unsigned char byte) {
    // A fresh converter for each byte, so no state can carry over from an earlier byte; iconv_open
    // signals failure by returning (iconv_t)-1, not null.
    iconv_t converter = ::iconv_open("UTF-8", "CP1250");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "the C library has no CP1250 converter";
        return {};
    }
    char in[1] = {static_cast<char>(byte)};
    // Eight bytes is more than any single UTF-8 character needs, so a refused byte is the only
    // failure this call can meet.
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // iconv moves both pointers on and lowers both counts; it returns (size_t)-1 when the byte has
    // no character in the code page.
    const std::size_t result = ::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) {
        return {};
    }
    // What was written is the buffer size minus what is left: a two-byte letter leaves 6 of 8,
    // giving a string of length 2.
    return std::string(out, sizeof out - outLeft);
}

TEST(Cp1250, EveryByteDecodesAsTheCLibraryDecodesIt) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const std::string expected = IconvDecode(byte);
        const std::string decoded = vcl::Cp1250ToUtf8(std::string(1, static_cast<char>(byte)));
        if (expected.empty()) {
            EXPECT_EQ(decoded, "\xEF\xBF\xBD") << "unassigned byte " << value;
        } else {
            EXPECT_EQ(decoded, expected) << "byte " << value;
        }
    }
}

TEST(Cp1250, TheMainWindowCaptionReadsWithItsHacekLetters) {
    EXPECT_EQ(vcl::Cp1250ToUtf8("Instalace \xE8"
                                "e\x9Atiny do Tessmir: Vorna"),
              "Instalace \xC4\x8D"
              "e\xC5\xA1tiny do Tessmir: Vorna");  // "Instalace češtiny do Tessmir: Vorna"
}

}  // namespace
