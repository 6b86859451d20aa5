/*
 * Checks how patch scripts are read in two formats, each opening with a size header. Guarded
 * records hold an offset, an expected text and a replacement text. Block records hold an offset, a
 * length, and lines joined until that length is reached. Scripts are written into the fixture's
 * folder and read back, or read from memory and compared through the text form Described builds;
 * faults must keep the records before them and name a script line.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InOutError.h"
#include "PatchScript.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

class PatchScriptTest : public ::testing::Test {
protected:
    patch::GuardedScript Guarded(const std::string& bytes) {
        return patch::ReadGuardedScript(folder_.Write("vornam.int", bytes));
    }
    patch::BlockScript Block(const std::string& bytes) {
        return patch::ReadBlockScript(folder_.Write("vorna.int", bytes));
    }

    TempFolder folder_;
};

TEST_F(PatchScriptTest, GuardedRecordsCarryTheLineOfTheirOffset) {
    // Blank lines before an offset are skipped; the record begins where its number stands.
    const patch::GuardedScript script =
        Guarded("10\r\n2\r\nab\r\nAB\r\n\r\n\r\n  $7 x\r\n\r\nQ\r\n");
    ASSERT_EQ(script.expectedSize, 10);
    ASSERT_EQ(script.records.size(), 2u);
    EXPECT_EQ(script.records[0].offset, 2);
    EXPECT_EQ(script.records[0].expected, "ab");
    EXPECT_EQ(script.records[0].replacement, "AB");
    EXPECT_EQ(script.records[0].line, 2);
    EXPECT_EQ(script.records[1].offset, 7);
    EXPECT_EQ(script.records[1].expected, "");  // an empty expected text changes nothing
    EXPECT_EQ(script.records[1].replacement, "Q");
    EXPECT_EQ(script.records[1].line, 7);
    EXPECT_FALSE(script.fault);
}

TEST_F(PatchScriptTest, LineFeedsAloneAndByte26FollowTheLineRules) {
    // A line feed alone is part of a text; nothing after a byte 26 is read.
    const patch::GuardedScript script =
        Guarded("4\r\n0\r\na\nb\r\nc\nd\r\n1\x1a\r\n9\r\nzz\r\nzz\r\n"s);
    ASSERT_EQ(script.records.size(), 2u);
    EXPECT_EQ(script.records[0].expected, "a\nb");
    EXPECT_EQ(script.records[1].offset, 1);
    EXPECT_EQ(script.records[1].expected, "");
}

TEST_F(PatchScriptTest, AnEmptyScriptHoldsOneEmptyRecord) {
    const patch::GuardedScript script = Guarded("");
    // The header reads as 0 from no bytes, and a record is still read after it, at offset 0 with
    // empty texts.
    EXPECT_EQ(script.expectedSize, 0);
    ASSERT_EQ(script.records.size(), 1u);
    EXPECT_EQ(script.records[0].offset, 0);
    EXPECT_EQ(script.records[0].expected, "");
}

// One malformed script: blocks picks the block reader over the guarded one, code and line are the
// fault expected, recordsBefore counts the records kept before it, and headerRead tells whether
// the size header was read.
struct FaultCase {
    const char* name;
    std::string script;
    bool blocks;
    int code;
    int line;
    std::size_t recordsBefore;
    bool headerRead;
};

const FaultCase kFaultCases[] = {
    {"header", "12x\r\n0\r\na\r\nb\r\n", false, EInOutError::kInvalidNumber, 1, 0, false},
    {"header after blank lines", "\r\n\r\n-$1\r\n", false, EInOutError::kInvalidNumber, 3, 0,
     false},
    {"guarded offset", "4\r\n0\r\na\r\nb\r\n\r\nzero\r\na\r\nb\r\n", false,
     EInOutError::kInvalidNumber, 6, 1, true},
    {"short replacement", "4\r\n0\r\na\r\nb\r\n1\r\nabc\r\nAB\r\n", false,
     EInOutError::kInvalidGuardedRecord, 5, 1, true},
    {"block length", "4\r\n0\r\n1\r\nx\r\n3\r\nthree\r\n", true, EInOutError::kInvalidNumber, 6, 1,
     true},
    {"block longer than its length", "4\r\n0\r\n1\r\nx\r\n3\r\n2\r\nabc\r\n", true,
     EInOutError::kInvalidBlockRecord, 5, 1, true},
    {"negative block length", "4\r\n0\r\n-1\r\n\r\n", true, EInOutError::kInvalidBlockRecord, 2, 0,
     true},
    {"joined lines pass the length", "4\r\n0\r\n4\r\nab\r\ncd\r\n", true,
     EInOutError::kInvalidBlockRecord, 2, 0, true},
};

TEST_F(PatchScriptTest, FaultsKeepTheRecordsBeforeThemAndNameTheirLine) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        std::optional<patch::ScriptFault> fault;
        std::size_t records = 0;
        bool headerRead = false;
        if (c.blocks) {
            const patch::BlockScript script = Block(c.script);
            fault = script.fault;
            records = script.records.size();
            // An empty size means the fault came while the header itself was read.
            headerRead = script.expectedSize.has_value();
        } else {
            const patch::GuardedScript script = Guarded(c.script);
            fault = script.fault;
            records = script.records.size();
            headerRead = script.expectedSize.has_value();
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->error.Code(), c.code);
        EXPECT_EQ(fault->line, c.line);
        EXPECT_EQ(records, c.recordsBefore);
        EXPECT_EQ(headerRead, c.headerRead);
    }
}

TEST_F(PatchScriptTest, BlocksJoinTheirLinesWithSingleCarriageReturns) {
    const patch::BlockScript script =
        Block("20\r\n3\r\n14\r\nfirst\r\n\r\nthird!!\r\n$10\r\n2\r\nok\r\n"s);
    ASSERT_EQ(script.records.size(), 2u);
    EXPECT_EQ(script.records[0].offset, 3);
    EXPECT_EQ(script.records[0].length, 14);
    EXPECT_EQ(script.records[0].text, "first\r\rthird!!");
    EXPECT_EQ(script.records[0].padding, 0);
    EXPECT_EQ(script.records[0].line, 2);
    EXPECT_EQ(script.records[1].offset, 16);
    EXPECT_EQ(script.records[1].line, 7);
}

TEST_F(PatchScriptTest, ABlockTheScriptEndsInsideIsPaddedByCount) {
    // A huge padding is kept as a count: the block is not built in memory.
    const patch::BlockScript script = Block("20\r\n0\r\n2000000000\r\nab"s);
    ASSERT_EQ(script.records.size(), 1u);
    EXPECT_EQ(script.records[0].text, "ab");
    // The script ends after 'ab', 2 of 2000000000 bytes, so the 1999999998 missing bytes are held
    // as a padding count beside the text, and no fault is raised.
    EXPECT_EQ(script.records[0].padding, 2000000000 - 2);
    EXPECT_FALSE(script.fault);
}

std::string Described(const patch::HeldGuardedRecord& record) {
    return std::string(record.expected) + ">" + std::string(record.replacement);
}

std::string Described(const patch::HeldBlockRecord& record) {
    return std::to_string(record.length) + ":" + std::string(record.text) + "+" +
           std::to_string(record.padding);
}

// The held form of either format, field by field, so that two readings can be compared (appended
// piece by piece: GCC 12 takes `"," + std::to_string(n)` for an overlapping copy).
template <typename Record>
std::string Described(const patch::HeldScript<Record>& script) {
    // '-' stands for a header that was not read, so it differs from a size of 0.
    std::string text = script.expectedSize ? std::to_string(*script.expectedSize) : "-";
    for (const Record& record : script.records) {
        text += '|';
        text += std::to_string(record.offset);
        text += '@';
        text += std::to_string(record.line);
        text += ':';
        text += Described(record);
    }
    text += script.writesInScriptOrder ? "|along" : "|listed";
    for (const patch::PlannedRecord& planned : script.writeOrder) {
        text += ',';
        text += std::to_string(planned.record);
    }
    if (script.fault) {
        text += "|fault ";
        text += std::to_string(script.fault->error.Code());
        text += '@';
        text += std::to_string(script.fault->line);
    }
    return text;
}

TEST_F(PatchScriptTest, BytesInMemoryReadAsTheSameFileDoes) {
    // The bool picks the block reader. Besides scripts from earlier tests, these add guarded and
    // block records out of order, a block of length 0, a last line with no line end, and an empty
    // script of each format.
    std::vector<std::pair<std::string, bool>> scripts = {
        {"10\r\n2\r\nab\r\nAB\r\n\r\n\r\n  $7 x\r\n\r\nQ\r\n", false},
        {"4\r\n0\r\na\nb\r\nc\nd\r\n1\x1a\r\n9\r\nzz\r\nzz\r\n"s, false},
        {"9\r\n5\r\nab\r\nAB\r\n1\r\nx\r\nY\r\n5\r\nc\r\nC\r\n", false},
        {"20\r\n3\r\n14\r\nfirst\r\n\r\nthird!!\r\n$10\r\n2\r\nok\r\n"s, true},
        {"20\r\n9\r\n2\r\nab\r\n1\r\n0\r\n\r\n0\r\n2\r\nxy"s, true},
        {"", false},
        {"", true},
    };
    for (const FaultCase& c : kFaultCases) {
        scripts.emplace_back(c.script, c.blocks);
    }
    for (const auto& [bytes, blocks] : scripts) {
        SCOPED_TRACE(bytes);
        if (blocks) {
            const patch::BlockScript fromMemory =
                patch::ReadBlockScript(patch::ScriptSource::InMemory(bytes));
            EXPECT_EQ(Described(fromMemory), Described(Block(bytes)));
        } else {
            const patch::GuardedScript fromMemory =
                patch::ReadGuardedScript(patch::ScriptSource::InMemory(bytes));
            EXPECT_EQ(Described(fromMemory), Described(Guarded(bytes)));
        }
    }
}

TEST_F(PatchScriptTest, TheWriteOrderListsTheWritingRecordsByOffset) {
    // Along the file, every record writing: the script's own order, nothing listed.
    const patch::GuardedScript along =
        Guarded("9\r\n1\r\na\r\nA\r\n1\r\nb\r\nB\r\n4\r\nc\r\nC\r\n");
    // Offsets 1, 1 and 4 count as along the file even though the first two share an offset.
    EXPECT_TRUE(along.writesInScriptOrder);
    EXPECT_TRUE(along.writeOrder.empty());
    // Out of order, with records that write nothing: those are left out, equal offsets keep the
    // script's order.
    const patch::GuardedScript guarded =
        Guarded("9\r\n5\r\nab\r\nAB\r\n1\r\n\r\nQ\r\n1\r\nx\r\nY\r\n5\r\nc\r\nC\r\n");
    ASSERT_EQ(guarded.records.size(), 4u);
    EXPECT_FALSE(guarded.writesInScriptOrder);
    // Record 1, whose expected text is empty, writes nothing and is left out. Record 2 at offset 1
    // comes first, then records 0 and 3, both at 5, in script order. A range runs from the offset
    // to the offset plus the expected length, so record 0 at 5 with 'ab' gives {5, 7}.
    ASSERT_EQ(guarded.writeOrder.size(), 3u);
    EXPECT_EQ(guarded.writeOrder[0].record, 2u);
    EXPECT_EQ(guarded.writeOrder[0].range, (patch::ByteRange{1, 2}));
    EXPECT_EQ(guarded.writeOrder[1].record, 0u);
    EXPECT_EQ(guarded.writeOrder[1].range, (patch::ByteRange{5, 7}));
    EXPECT_EQ(guarded.writeOrder[2].record, 3u);
    // A block of no bytes along the file still lists the others.
    const patch::BlockScript blocks = Block("20\r\n1\r\n2\r\nab\r\n3\r\n0\r\n\r\n4\r\n1\r\nc\r\n");
    // The block at offset 3 has length 0 and writes nothing, so the order is listed even though
    // offsets 1, 3 and 4 rise, and that block is left out.
    EXPECT_FALSE(blocks.writesInScriptOrder);
    ASSERT_EQ(blocks.writeOrder.size(), 2u);
    EXPECT_EQ(blocks.writeOrder[0].record, 0u);
    EXPECT_EQ(blocks.writeOrder[1].record, 2u);
}

TEST(GuardedRuleTest, ReplacesOnlyTheBytesThatHoldTheirExpectedValue) {
    std::string file = "abcdef";
    // Each byte that equals its expected byte takes its replacement: 'abcdef' against 'aXcdYf'
    // matches at 0, 2, 3 and 5, giving '1b34e6'.
    patch::ApplyGuardedRule(file.data(), "aXcdYf", "123456", 6);
    EXPECT_EQ(file, "1b34e6");
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    patch::ForEachReplacedRun("abcdef", "aXcdYf", 6, [&](std::size_t from, std::size_t to) {
        runs.emplace_back(from, to);
    });
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, 1}, {2, 4}, {5, 6}};
    EXPECT_EQ(runs, expected);
    // A byte that already holds its replacement is no expected byte: it stays.
    std::string translated = "1b34e6";
    // Only byte 1, 'b', equals its expected byte, and its replacement is 'b' too, so nothing
    // changes.
    patch::ApplyGuardedRule(translated.data(), "abcdef", "1b34e6", 6);
    EXPECT_EQ(translated, "1b34e6");
}

TEST_F(PatchScriptTest, AMissingScriptRaisesItsError) {
    try {
        patch::ReadGuardedScript(folder_.File("missing.int"));
        ADD_FAILURE() << "a missing script was read";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kFileNotFound);
    }
}

}  // namespace
