/*
 * Checks ScriptLineReader, which reads a script file line by line. ReadNumber takes one
 * blank-delimited token as a 32-bit number, ReadText takes a line's bytes up to its end, and
 * NextLine moves past that end. A line ends at a carriage return, and a line feed right after it
 * belongs to the same end; a lone line feed is an ordinary byte, and byte 26 ends the script
 * wherever it stands. Past the end, texts read empty and numbers read 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "InOutError.h"
#include "ScriptLineReader.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

class ScriptReaderTest : public ::testing::Test {
protected:
    patch::ScriptLineReader Open(const std::string& bytes) {
        return patch::ScriptLineReader(folder_.Write("script.int", bytes));
    }

    TempFolder folder_;
};

struct NumberCase {
    const char* script;
    std::optional<std::int32_t> value;  // empty: "Invalid numeric input"
};

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Hex takes $, 0x or x in either case and no sign, and its 32 bits read as two's complement, so
// $FFFFFFFF is -1 while decimal must stay in range. A token ends only at a blank or a line end:
// '1234 bytes' reads 1234, but '1234bytes' and '1.5' are invalid.
const NumberCase kNumberCases[] = {
    {"42", 42},
    {"  42\r\n", 42},
    {"\r\n\r\n\t 7\r\n", 7},  // blank lines and blanks before the number are skipped
    {"+7", 7},
    {"-12", -12},
    {"007", 7},
    {"0", 0},
    {"-0", 0},
    {"2147483647", kMax},
    {"-2147483648", kMin},
    {"1234 bytes", 1234},
    {"1234\tbytes", 1234},
    {"0x1F", 31},
    {"0X1f", 31},
    {"$1f", 31},
    {"x1F", 31},
    {"X1f", 31},
    {"$FFFFFFFF", -1},
    {"$80000000", kMin},
    {"$7fffffff", kMax},
    {"$000000001", 1},                         // leading zeros are not significant digits
    {"00000000000000000000000000000042", 42},  // 32 bytes: the longest token
    {"", 0},                                   // the end of the script reads as 0
    {"   \r\n \r\n", 0},
    {"\x1a"
     "42",
     0},  // nothing behind Ctrl-Z is read
    {"4\x1a"
     "2",
     4},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999", std::nullopt},
    {"$100000000", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"-$10", std::nullopt},
    {"+0x10", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"1234bytes", std::nullopt},
    {"12a", std::nullopt},
    {"$1G", std::nullopt},
    {"0x1g", std::nullopt},
    {"abc", std::nullopt},
    {"4\xe9", std::nullopt},
    {"1.5", std::nullopt},
};

TEST_F(ScriptReaderTest, ReadsNumberTokens) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE("script: \"" + std::string(c.script) + "\"");
        patch::ScriptLineReader reader = Open(c.script);
        if (c.value) {
            EXPECT_EQ(reader.ReadNumber(), *c.value);
        } else {
            try {
                reader.ReadNumber();
                ADD_FAILURE() << "no error raised";
            } catch (const EInOutError& error) {
                // Every invalid token raises code 106 with the same message.
                EXPECT_EQ(error.Code(), 106);
                EXPECT_EQ(error.Message(), "Invalid numeric input");
            }
        }
    }
}

TEST_F(ScriptReaderTest, TokenIsCutAfter32BytesAndNextLineSkipsTheRest) {
    patch::ScriptLineReader reader = Open(std::string(32, '0') + "7\r\n5\r\n");
    // The first 32 bytes, all zeros, form the token and read 0. The '7' after them is left on the
    // line, and NextLine drops it so that the 5 below is read.
    EXPECT_EQ(reader.ReadNumber(), 0);
    reader.NextLine();
    EXPECT_EQ(reader.ReadNumber(), 5);
}

TEST_F(ScriptReaderTest, NumberThenNextLineStartsTheFollowingLine) {
    patch::ScriptLineReader reader = Open("  42\r\nnext");
    EXPECT_EQ(reader.ReadNumber(), 42);
    reader.NextLine();
    EXPECT_EQ(reader.ReadText(), "next");
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ScriptReaderTest, ScriptOfBlanksReadsZeroAndEnds) {
    patch::ScriptLineReader reader = Open(" \t\r\n\r\n  ");
    // Blanks and blank lines are skipped in search of a token; finding none, the reader reads 0
    // and stands at the end.
    EXPECT_EQ(reader.ReadNumber(), 0);
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ScriptReaderTest, CarriageReturnBeforeCarriageReturnLineFeedMakesOneEmptyLine) {
    patch::ScriptLineReader reader = Open("a\r\r\nb");
    // 'a' ends at its CR, and the next CR with its LF makes one empty line, so the LF does not
    // start a fourth line.
    EXPECT_EQ(reader.ReadText(), "a");
    reader.NextLine();
    EXPECT_EQ(reader.ReadText(), "");
    reader.NextLine();
    EXPECT_EQ(reader.ReadText(), "b");
    reader.NextLine();
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ScriptReaderTest, LineFeedAloneIsAnOrdinaryByte) {
    patch::ScriptLineReader reader = Open("a\nb\nc\n");
    // With no CR anywhere the whole file is one line, line feeds included, and reading it reaches
    // the end.
    EXPECT_EQ(reader.ReadText(), "a\nb\nc\n");
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ScriptReaderTest, TextKeepsEveryByteButCarriageReturn) {
    const std::string line = "\t\0\xff\xe8\n x"s;
    patch::ScriptLineReader reader = Open(line + "\rnext");
    // A CR with no LF after it still ends the line.
    EXPECT_EQ(reader.ReadText(), line);
    reader.NextLine();
    EXPECT_EQ(reader.ReadText(), "next");
}

TEST_F(ScriptReaderTest, CtrlZEndsTheScriptWhereverItStands) {
    patch::ScriptLineReader reader = Open(
        "abc\x1a"
        "def\r\n12\r\n");
    EXPECT_EQ(reader.ReadText(), "abc");
    EXPECT_TRUE(reader.AtEnd());
    // NextLine at the end stays at the end, and the bytes after byte 26 are never reached.
    reader.NextLine();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadText(), "");
    EXPECT_EQ(reader.ReadNumber(), 0);
}

TEST_F(ScriptReaderTest, EmptyScriptReadsEmptyTextsAndZeros) {
    patch::ScriptLineReader reader = Open("");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadText(), "");
    reader.NextLine();
    EXPECT_EQ(reader.ReadNumber(), 0);
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ScriptReaderTest, LongLinesAndLineEndsAcrossReadBuffersStayWhole) {
    // Lines longer than any buffer, with a line end split between two reads of the file.
    const std::string first(65535, 'a');
    const std::string second(200000, 'b');
    patch::ScriptLineReader reader = Open(first + "\r\n" + second + "\r\n" + "end");
    EXPECT_EQ(reader.ReadText(), first);
    reader.NextLine();
    EXPECT_EQ(reader.ReadText(), second);
    reader.NextLine();
    EXPECT_EQ(reader.ReadText(), "end");
}

TEST_F(ScriptReaderTest, FinalCarriageReturnEndsTheScript) {
    patch::ScriptLineReader reader = Open("abc\r");
    EXPECT_EQ(reader.ReadText(), "abc");
    // The final CR is still unread after ReadText, so the reader is not at the end until NextLine
    // takes it.
    EXPECT_FALSE(reader.AtEnd());
    reader.NextLine();
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ScriptReaderTest, MissingScriptIsFileNotFound) {
    try {
        patch::ScriptLineReader reader(folder_.File("missing.int"));
        FAIL() << "opened a missing script";
    } catch (const EInOutError& error) {
        // The constructor raises code 2 before any read.
        EXPECT_EQ(error.Code(), 2);
        EXPECT_EQ(error.Message(), "File not found");
    }
}

}  // namespace
