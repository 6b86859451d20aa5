// The writer's line rules read back by the engine's reader, and the maker's rules: where records
// are merged, split and refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PatchScript.h"
#include "PatchScriptWriter.h"
#include "ScriptMaker.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

// The six blocks sit 100 bytes apart, so none overlaps the next; the longest is five bytes. The
// "s" suffix on the last literal keeps its leading NUL, which a plain C string would end on. Each
// block must come back with the same offset, text and length in both offset bases, and with no
// padding.
TEST(PatchScriptWriter, BlocksWithLineFeedsAfterCarriageReturnsReadBackWhole) {
    // A CR LF inside the block needs a line that starts with a line feed; a block ending in a
    // carriage return ends with an empty line; one starting with a line feed keeps it.
    const std::vector<std::string> blocks{"a\r\nb"s, "\r\n\r\n"s, "x\r"s,
                                          "\nx\n"s,  "\r"s,       "\0\n\r\n\r"s};
    // Filled in the same order as `blocks`, so index i of the read-back records must match block
    // i.
    std::vector<patch::BlockRecordToWrite> records;
    std::int32_t offset = 0;
    for (const std::string& text : blocks) {
        patch::BlockRecordToWrite record;
        record.offset = offset;
        record.text = text;
        records.push_back(record);
        offset += 100;
    }
    // Each base is a separate written script in its own temp folder, so the reader must accept
    // decimal and hexadecimal offsets alike.
    for (const patch::OffsetBase base :
         {patch::OffsetBase::Decimal, patch::OffsetBase::Hexadecimal}) {
        TempFolder folder;
        // 1000 is the size the script declares; it must come back as `expectedSize`, independent
        // of the records.
        const std::string script = patch::FormatBlockScript(1000, records, base);
        const patch::BlockScript read = patch::ReadBlockScript(folder.Write("vorna.int", script));
        ASSERT_FALSE(read.fault);
        EXPECT_EQ(read.expectedSize, 1000);
        ASSERT_EQ(read.records.size(), blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(read.records[i].offset, records[i].offset);
            EXPECT_EQ(read.records[i].text, blocks[i]);
            EXPECT_EQ(read.records[i].length, static_cast<std::int32_t>(blocks[i].size()));
            EXPECT_EQ(read.records[i].padding, 0);
        }
    }
}

// Guarded records keep their expected and replacement texts byte for byte, even texts made only of
// line feeds. An offset near the top of the 32-bit range survives a hexadecimal round trip.
TEST(PatchScriptWriter, GuardedTextsWithLineFeedsReadBackAndHexOffsetsToo) {
    std::vector<patch::GuardedRecordToWrite> records(2);
    records[0].offset = 0;
    records[0].expected = "\nab\n";
    records[0].replacement = "\n\n\n\n";
    // 0x7fffffff - 1 = 0x7ffffffe, one below the largest signed 32-bit value.
    records[1].offset = 0x7fffffff - 1;
    // One NUL byte; without the "s" suffix the string would be empty.
    records[1].expected = "\0"s;
    records[1].replacement = "\xff";
    TempFolder folder;
    const std::string script =
        patch::FormatGuardedScript(5, records, patch::OffsetBase::Hexadecimal);
    // The first six characters are the declared size "5", a CR LF line end, and then the start of
    // offset 0 written as "0x0".
    EXPECT_EQ(script.substr(0, 6), "5\r\n0x0");
    const patch::GuardedScript read = patch::ReadGuardedScript(folder.Write("vornam.int", script));
    ASSERT_FALSE(read.fault);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].expected, records[0].expected);
    EXPECT_EQ(read.records[0].replacement, records[0].replacement);
    EXPECT_EQ(read.records[1].offset, 0x7ffffffe);
    EXPECT_EQ(read.records[1].expected, records[1].expected);
}

// Each row is a record the writer must throw `UnwritableRecord` for, with the offset the refusal
// should report. A carriage return or a byte 26 is reported at record offset + index, e.g. 10 + 2
// = 12. Texts of different lengths, empty texts and a negative offset are reported at the record's
// own offset.
TEST(PatchScriptWriter, RefusesWhatWouldNotReadBack) {
    const auto guarded = [](std::int32_t offset, const std::string& expected,
                            const std::string& replacement) {
        patch::GuardedRecordToWrite record;
        record.offset = offset;
        record.expected = expected;
        record.replacement = replacement;
        return std::vector<patch::GuardedRecordToWrite>{record};
    };
    struct Row {
        std::vector<patch::GuardedRecordToWrite> records;
        std::int64_t offset;
    };
    const std::vector<Row> rows{
        {guarded(10, "ab\rc", "abcd"), 12},
        {guarded(10, "abcd",
                 "ab\x1a"
                 "d"),
         12},
        {guarded(10, "abc", "ab"), 10},
        {guarded(10, "", ""), 10},
        {guarded(-1, "a", "b"), -1},
    };
    for (const Row& row : rows) {
        // The call is only for its throw; if it returns, the record was written and the row fails.
        try {
            patch::FormatGuardedScript(100, row.records, patch::OffsetBase::Decimal);
            ADD_FAILURE() << "written: " << row.records[0].expected;
        } catch (const patch::UnwritableRecord& refused) {
            EXPECT_EQ(refused.Offset(), row.offset) << refused.what();
        }
    }
    // In a block the CR LF is allowed, but the byte 26 at index 3 is refused at 7 + 3 = 10.
    patch::BlockRecordToWrite block;
    block.offset = 7;
    block.text = "a\r\n\x1a";
    try {
        patch::FormatBlockScript(100, {block}, patch::OffsetBase::Decimal);
        ADD_FAILURE() << "a block with a byte 26 was written";
    } catch (const patch::UnwritableRecord& refused) {
        EXPECT_EQ(refused.Offset(), 10);
        // The reason is compared whole, not searched for as a substring.
        EXPECT_EQ(refused.Reason(), "bajt 26 by ukoncil skript");
    }
}

// Two one-byte changes in 40 unchanged bytes; the rows cover both sides of the merge threshold for
// one-digit and two-digit second offsets.
TEST(ScriptMaker, MergesTwoRunsExactlyWhenOneRecordCostsLess) {
    // Guarded: merged iff 2 x gap < digits of the second offset + 6. With one-digit offsets a gap
    // of 3 is merged (6 < 7), a gap of 4 is not (8 > 7); with two-digit ones a gap of 3 is merged
    // and 4 is not (8 = 8 is no saving).
    struct Row {
        std::size_t first;
        std::size_t second;
        std::size_t records;
    };
    // Each row is the two changed offsets and how many records the maker must produce for them.
    for (const Row& row : {Row{0, 4, 1}, Row{0, 5, 2}, Row{10, 14, 1}, Row{10, 15, 2}}) {
        std::string original(40, 'o');
        std::string translated = original;
        translated[row.first] = 't';
        translated[row.second] = 't';
        const auto records =
            vorna_int::MakeGuardedRecords(original, translated, patch::OffsetBase::Decimal);
        EXPECT_EQ(records.size(), row.records) << row.first << " " << row.second;
        // Whichever way it went, the other way would not be smaller.
        const std::size_t separate = patch::GuardedRecordCost(static_cast<std::int64_t>(row.first),
                                                              1, patch::OffsetBase::Decimal) +
                                     patch::GuardedRecordCost(static_cast<std::int64_t>(row.second),
                                                              1, patch::OffsetBase::Decimal);
        const std::size_t merged =
            patch::GuardedRecordCost(static_cast<std::int64_t>(row.first),
                                     row.second - row.first + 1, patch::OffsetBase::Decimal);
        // The maker's choice must match the writer's cost function. The merged record runs from
        // first to second inclusive, e.g. 0..4 is 5 bytes. One record must mean a strictly smaller
        // cost.
        EXPECT_EQ(records.size() == 1, merged < separate);
    }
}

TEST(ScriptMaker, SplitsAroundUnchangedBytesThatNoTextHolds) {
    // An unchanged carriage return between two changes splits a guarded record, not a block.
    const std::string original = "aa\rbb";
    // Bytes 0 and 4 change; the carriage return at 2 stays as it was.
    const std::string translated = "xa\rbx";
    const auto guarded =
        vorna_int::MakeGuardedRecords(original, translated, patch::OffsetBase::Decimal);
    ASSERT_EQ(guarded.size(), 2u);
    EXPECT_EQ(guarded[0].offset, 0);
    // The second guarded record starts at the second change, so the unchanged CR is not inside
    // either record.
    EXPECT_EQ(guarded[1].offset, 4);
    const auto blocks =
        vorna_int::MakeBlockRecords(original, translated, patch::OffsetBase::Decimal);
    ASSERT_EQ(blocks.size(), 1u);
    // A block record can carry the unchanged CR inside its text, so one block covers all five
    // bytes.
    EXPECT_EQ(blocks[0].text, "xa\rbx");
    // An unchanged byte 26 splits both.
    EXPECT_EQ(vorna_int::MakeBlockRecords("aa\x1a"
                                          "bb",
                                          "xa\x1a"
                                          "bx",
                                          patch::OffsetBase::Decimal)
                  .size(),
              2u);
    // The guarded maker splits at the unchanged byte 26 just as it does at a carriage return.
    EXPECT_EQ(vorna_int::MakeGuardedRecords("aa\x1a"
                                            "bb",
                                            "xa\x1a"
                                            "bx",
                                            patch::OffsetBase::Decimal)
                  .size(),
              2u);
}

// Two versions of a file from `seed`: changes of up to 8 bytes, gaps on both sides of the
// longest one a record is merged over, carriage returns and bytes 26 among the unchanged bytes,
// and `growth` new bytes.
std::pair<std::string, std::string> Versions(unsigned seed, std::size_t growth) {
    // A fixed seed makes each pair the same on every run, so a failing seed can be reproduced.
    std::mt19937 random(seed);
    std::string original(3000, '\0');
    for (char& byte : original) {
        // The seven-byte alphabet gives roughly two sevenths carriage returns and bytes 26 among
        // the original bytes.
        byte = "ab c\r\n\x1a"[random() % 7];
    }
    std::string translated = original;
    for (std::size_t at = 0; at < translated.size();) {
        // Change runs of 0 to 8 bytes; a run of 0 leaves only a gap.
        const std::size_t changed = random() % 9;
        // `std::min` keeps the last run from writing past the 3000 bytes.
        for (std::size_t i = at; i < std::min(at + changed, translated.size()); ++i) {
            // A guarded record cannot change a carriage return or a byte 26.
            if (original[i] != '\r' && original[i] != '\x1a') {
                // Uppercase letters never occur in the original alphabet, so every byte written
                // here really differs from the original.
                translated[i] = static_cast<char>('A' + random() % 26);
            }
        }
        // Gaps of 0 to 70 unchanged bytes: both sides of the longest one merged over.
        at += changed + 60 + random() % 11 - (random() % 2 == 0 ? 60 : 0);
    }
    // The new bytes come only after the 3000 original ones, so the block maker sees growth and
    // never a change in length inside the file.
    for (std::size_t i = 0; i < growth; ++i) {
        translated.push_back(static_cast<char>('a' + random() % 26));
    }
    return {original, translated};
}

// Reading the versions in pieces of any size must give exactly the records that one large piece
// gives, for blocks and for guarded records.
TEST(ScriptMaker, RecordsDoNotDependOnThePiecesTheFilesAreReadIn) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Seeds divisible by 3 (3, 6, ..., 18) add 100 new bytes; the others keep the size.
        const auto [original, translated] = Versions(seed, seed % 3 == 0 ? 100 : 0);
        // The guarded maker refuses a change in size, so it gets the translation cut back to the
        // original 3000 bytes.
        const std::string same(translated.begin(), translated.begin() + 3000);
        const vorna_int::BytesVersion from(original);
        const vorna_int::BytesVersion to(translated);
        const vorna_int::BytesVersion toSameSize(same);
        // 1 << 20 bytes is far more than the 3100 at most, so this is the single-piece result the
        // others are checked against.
        const auto blocks =
            vorna_int::MakeBlockRecords(from, to, patch::OffsetBase::Decimal, 1 << 20);
        const auto guarded = vorna_int::MakeGuardedRecords(from, toSameSize,
                                                           patch::OffsetBase::Hexadecimal, 1 << 20);
        // Guards against a seed that produced too few records for the piece sizes to matter.
        ASSERT_GT(blocks.size(), 10u);
        // Pieces of 1 and 2 bytes, the sizes on both sides of 64, and 1000 make pieces end inside
        // change runs and gaps alike.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{63},
                                        std::size_t{64}, std::size_t{65}, std::size_t{1000}}) {
            const auto inPieces =
                vorna_int::MakeBlockRecords(from, to, patch::OffsetBase::Decimal, piece);
            ASSERT_EQ(inPieces.size(), blocks.size()) << seed << " " << piece;
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                EXPECT_EQ(inPieces[i].offset, blocks[i].offset);
                EXPECT_EQ(inPieces[i].text, blocks[i].text);
                EXPECT_EQ(inPieces[i].length, blocks[i].length);
            }
            const auto guardedInPieces = vorna_int::MakeGuardedRecords(
                from, toSameSize, patch::OffsetBase::Hexadecimal, piece);
            ASSERT_EQ(guardedInPieces.size(), guarded.size()) << seed << " " << piece;
            for (std::size_t i = 0; i < guarded.size(); ++i) {
                EXPECT_EQ(guardedInPieces[i].offset, guarded[i].offset);
                EXPECT_EQ(guardedInPieces[i].expected, guarded[i].expected);
                EXPECT_EQ(guardedInPieces[i].replacement, guarded[i].replacement);
            }
        }
    }
}

// Each row says whether the block maker or the guarded maker runs, and the two versions. It also
// gives the offset the refusal must carry and a substring of its message. A size check fails with
// offset -1, before any byte is looked at.
TEST(ScriptMaker, RefusesWithTheOffsetAndTheSizes) {
    struct Row {
        bool block;
        std::string original;
        std::string translated;
        std::int64_t offset;
        std::string reason;
    };
    const std::vector<Row> rows{
        {false, "abcd", "ab\rd", 2, "prelozeny bajt je 13"},
        {false, "ab\rd", "abcd", 2, "puvodni bajt je 13"},
        {false, "abcd", "abc\x1a", 3, "prelozeny bajt je 26"},
        {false, "abcd", "abcde", -1,
         "hlidany soubor se nesmi zvetsit ani zmensit: puvodni soubor ma 4 bajty, preklad 5"},
        {true, "abcd",
         "a\x1a"
         "cd",
         1, "prelozeny bajt je 26"},
        {true, "abcd", "abcd\x1a", 4, "novy bajt je 26"},
        {true, "abcd", "abc", -1,
         "blokovy soubor se nesmi zmensit: puvodni soubor ma 4 bajty, preklad 3"},
    };
    for (const Row& row : rows) {
        try {
            if (row.block) {
                vorna_int::MakeBlockRecords(row.original, row.translated,
                                            patch::OffsetBase::Decimal);
            } else {
                vorna_int::MakeGuardedRecords(row.original, row.translated,
                                              patch::OffsetBase::Decimal);
            }
            ADD_FAILURE() << "made: " << row.translated;
        } catch (const vorna_int::Refusal& refusal) {
            EXPECT_EQ(refusal.Offset(), row.offset) << refusal.what();
            // Only a substring is required, so the message may carry more around the reason.
            EXPECT_NE(std::string(refusal.what()).find(row.reason), std::string::npos)
                << refusal.what();
        }
    }
    // A changed carriage return in a block is written as a line end.
    EXPECT_EQ(vorna_int::MakeBlockRecords("abcd", "a\r\nd", patch::OffsetBase::Decimal).size(), 1u);
}

}  // namespace
