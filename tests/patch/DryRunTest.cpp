/*
 * Tests the dry run of two patch-script kinds: guarded records (offset, expected bytes,
 * replacement) and blocks (offset, length, text). patch::Inspect plays them onto an in-memory
 * FileOverlay of the game file. The fixture writes the game and the script into a temporary
 * folder, runs the inspection and keeps the overlay's final bytes in after_. Tests can then check
 * the state of each record, the verdicts built from those states and the bytes the patch would
 * leave. A randomized test compares the overlay with what the reference routines write to disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "DryRun.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

class DryRunTest : public ::testing::Test {
protected:
    patch::Inspection Guarded(const std::string& game, const std::string& script) {
        patch::FileOverlay file(folder_.Write("vornam.exe", game));
        patch::Inspection inspection =
            patch::Inspect(file, patch::ReadGuardedScript(folder_.Write("s", script)));
        // Reading Size() bytes from offset 0 takes the whole overlay, including any bytes the
        // script appends past the original end.
        after_ = file.Read(0, static_cast<std::size_t>(file.Size()));
        return inspection;
    }
    patch::Inspection Block(const std::string& game, const std::string& script) {
        patch::FileOverlay file(folder_.Write("vorna.dat", game));
        patch::Inspection inspection =
            patch::Inspect(file, patch::ReadBlockScript(folder_.Write("s", script)));
        after_ = file.Read(0, static_cast<std::size_t>(file.Size()));
        return inspection;
    }

    TempFolder folder_;
    // The file as the dry run leaves it.
    std::string after_;
};

struct GuardedCase {
    const char* name;
    const char* game;
    const char* record;  // offset, expected and replacement lines
    patch::RecordState state;
};

// With offset 2, expected 234 and replacement abc, bytes 2 to 4 decide the state. All expected
// gives Applies and all replacement gives Applied. A mix such as a3c gives Partial, and any byte
// fitting neither, like # in a#c, gives Mismatch. Offset 8 needs bytes 8 to 10 of a ten-byte file,
// so it is PastEnd.
const GuardedCase kGuardedCases[] = {
    {"expected bytes found", "0123456789", "2\r\n234\r\nabc\r\n", patch::RecordState::Applies},
    {"replacement found", "01abc56789", "2\r\n234\r\nabc\r\n", patch::RecordState::Applied},
    {"partly replaced", "01a3c56789", "2\r\n234\r\nabc\r\n", patch::RecordState::Partial},
    {"neither at one byte", "01a#c56789", "2\r\n234\r\nabc\r\n", patch::RecordState::Mismatch},
    {"past the end", "0123456789", "8\r\n890\r\nxyz\r\n", patch::RecordState::PastEnd},
    {"negative offset", "0123456789", "-1\r\n0\r\nx\r\n", patch::RecordState::BadOffset},
    // A byte whose replacement is itself counts for both sides.
    {"unchanged bytes ignored", "01a3456789", "2\r\n234\r\na3b\r\n", patch::RecordState::Partial},
    {"changes nothing", "0123456789", "2\r\n23\r\n23\r\n", patch::RecordState::Applied},
};

TEST_F(DryRunTest, JudgesEachGuardedRecordByTheBytesItMeets) {
    for (const GuardedCase& c : kGuardedCases) {
        SCOPED_TRACE(c.name);
        const patch::Inspection inspection = Guarded(c.game, "10\r\n"s + c.record);
        ASSERT_EQ(inspection.records.size(), 1u);
        EXPECT_EQ(inspection.records[0].state, c.state);
        EXPECT_EQ(inspection.records[0].line, 2);
        EXPECT_TRUE(inspection.SizeMatches());
    }
}

// Record one turns 23 at offset 2 into ab, giving 01ab456789. Record two expects b4 at offset 3,
// which exists only after record one, so both apply and the overlay ends as 01aQR56789.
TEST_F(DryRunTest, LaterRecordsSeeWhatEarlierOnesWouldWrite) {
    const patch::Inspection inspection =
        Guarded("0123456789", "10\r\n2\r\n23\r\nab\r\n3\r\nb4\r\nQR\r\n");
    ASSERT_EQ(inspection.records.size(), 2u);
    EXPECT_EQ(inspection.records[0].state, patch::RecordState::Applies);
    EXPECT_EQ(inspection.records[1].state, patch::RecordState::Applies);
    EXPECT_EQ(after_, "01aQR56789");
    EXPECT_EQ(ReadFileBytes(folder_.File("vornam.exe")), "0123456789");  // nothing written
}

// Block one writes ab over 01 (Applies), and block two finds 45 already at offset 4 (Applied).
// Block three is five bytes at offset 8, so it reaches past the ten-byte end (PastEnd), yet it is
// still written and grows the overlay to 13 bytes.
TEST_F(DryRunTest, JudgesBlocksAndGrowsTheFileInMemory) {
    const patch::Inspection inspection =
        Block("0123456789", "10\r\n0\r\n2\r\nab\r\n4\r\n2\r\n45\r\n8\r\n5\r\nxy\r\nz\r\n");
    ASSERT_EQ(inspection.records.size(), 3u);
    EXPECT_EQ(inspection.records[0].state, patch::RecordState::Applies);
    EXPECT_EQ(inspection.records[1].state, patch::RecordState::Applied);
    EXPECT_EQ(inspection.records[2].state, patch::RecordState::PastEnd);
    EXPECT_EQ(inspection.sizeBefore, 10);
    EXPECT_EQ(inspection.sizeAfter, 13);
    EXPECT_EQ(after_, "ab234567xy\rz\r");  // the script ends inside the last block
}

struct VerdictCase {
    const char* name;
    const char* game;
    patch::ScriptVerdict verdict;
};

// One way of summing up a dry run, and what it says of each file: guarded files judged by one
// script, then block files, each with its own.
struct SummaryCases {
    const char* name;
    patch::ScriptVerdict (*summarize)(const patch::Inspection&);
    std::vector<VerdictCase> guarded;
    std::vector<VerdictCase> block;
};

// Three records: 12 to AB at offset 1, 67 to XY at offset 6, and 4 to 4 at offset 4. The last
// changes nothing, so it fits the original and the translation alike.
const std::string kVerdictScript = "10\r\n1\r\n12\r\nAB\r\n6\r\n67\r\nXY\r\n4\r\n4\r\n4\r\n";
// Two blocks on a four-byte file: ab at offset 0 and xyz at offset 3, the second reaching two
// bytes past the end.
const std::string kVerdictBlocks = "4\r\n0\r\n2\r\nab\r\n3\r\n3\r\nxyz\r\n";

// A block file that has not grown yet is the original; one holding its blocks is translated.
const std::vector<VerdictCase> kBlockVerdicts = {
    {"not grown yet", "0123", patch::ScriptVerdict::Original},
    {"holding its blocks", "ab2xyz", patch::ScriptVerdict::Translated},
    {"one block written", "ab23", patch::ScriptVerdict::PartlyTranslated},
};

// Summarize calls a shorter file, or any byte fitting neither side, ChangedElsewhere, while a
// half-applied record still counts as partly translated. SummarizeFittingBytes gives
// ChangedElsewhere only for 0##345##89, where no byte of the changing records fits, and keeps a
// shorter file Original or Translated by the bytes it does hold.
const SummaryCases kSummaries[] = {
    {"SummarizesTheWholeFile",
     &patch::Summarize,
     {
         {"original", "0123456789", patch::ScriptVerdict::Original},
         {"translated", "0AB345XY89", patch::ScriptVerdict::Translated},
         {"one record applied", "0AB3456789", patch::ScriptVerdict::PartlyTranslated},
         {"one record half applied", "0A23456789", patch::ScriptVerdict::PartlyTranslated},
         {"another version", "0AB345##89", patch::ScriptVerdict::ChangedElsewhere},
         {"a shorter file", "0AB345", patch::ScriptVerdict::ChangedElsewhere},
     },
     kBlockVerdicts},
    // Bytes that fit neither a record's expected value nor its replacement count for nothing:
    // the same file read by the bytes that do fit.
    {"SummarizesTheFittingBytesOfTheWholeFile",
     &patch::SummarizeFittingBytes,
     {
         {"original", "0123456789", patch::ScriptVerdict::Original},
         {"translated", "0AB345XY89", patch::ScriptVerdict::Translated},
         {"one record applied", "0AB3456789", patch::ScriptVerdict::PartlyTranslated},
         {"one record made for another release", "0123##6789", patch::ScriptVerdict::Original},
         {"one byte of a record that does not fit", "01#3456789", patch::ScriptVerdict::Original},
         {"translated, one record not fitting", "0AB345##89", patch::ScriptVerdict::Translated},
         {"a byte of each kind in one record", "0A#3456789",
          patch::ScriptVerdict::PartlyTranslated},
         {"nothing fits", "0##345##89", patch::ScriptVerdict::ChangedElsewhere},
         {"a shorter original", "012345", patch::ScriptVerdict::Original},
         {"a shorter translation", "0AB345", patch::ScriptVerdict::Translated},
     },
     kBlockVerdicts},
};

TEST_F(DryRunTest, EachSummaryGivesEachFileItsVerdict) {
    for (const SummaryCases& summary : kSummaries) {
        SCOPED_TRACE(summary.name);
        for (const VerdictCase& c : summary.guarded) {
            SCOPED_TRACE(c.name);
            // Guarded and Block rewrite the game file on every call, so each case is judged on its
            // own bytes and not on a previous case's result.
            EXPECT_EQ(summary.summarize(Guarded(c.game, kVerdictScript)), c.verdict);
        }
        for (const VerdictCase& c : summary.block) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(summary.summarize(Block(c.game, kVerdictBlocks)), c.verdict);
        }
    }
}

// The first record, 0 to x at offset 0, is kept and applied to the overlay. The second pairs three
// expected bytes with one replacement byte, so reading stops with kInvalidGuardedRecord at that
// record's offset line, 5.
TEST_F(DryRunTest, KeepsTheScriptsFaultAfterTheRecordsBeforeIt) {
    const patch::Inspection inspection = Guarded("0123", "4\r\n0\r\n0\r\nx\r\n1\r\n123\r\nx\r\n");
    ASSERT_EQ(inspection.records.size(), 1u);
    ASSERT_TRUE(inspection.fault);
    EXPECT_EQ(inspection.fault->error.Code(), EInOutError::kInvalidGuardedRecord);
    EXPECT_EQ(inspection.fault->line, 5);
    EXPECT_EQ(after_, "x123");
}

// Writing ab at 2 and then cutting to 3 bytes leaves 01a, and Read stops at the end rather than
// failing on the count 100. Writing Z at 6 fills offsets 3 to 5 with zeros, and growing to 9
// appends zeros after Z.
TEST(FileOverlayTest, ACutAndALaterWriteLeaveZerosBetween) {
    TempFolder folder;
    patch::FileOverlay file(folder.Write("f", "0123456789"));
    file.Write(2, "ab");
    file.Resize(3);
    EXPECT_EQ(file.Read(0, 100), "01a");
    file.Write(6, "Z");
    EXPECT_EQ(file.Read(0, 100), "01a\0\0\0Z"s);
    file.Resize(9);
    EXPECT_EQ(file.Size(), 9);
    EXPECT_EQ(file.Read(5, 100), "\0Z\0\0"s);
}

// The dry run leaves the overlay as the byte-at-a-time routine leaves the file, on generated
// scripts with overlapping records and bytes that match in part.
TEST(InspectionDifferentialTest, TheOverlayEndsAsTheReferenceLeavesTheFile) {
    TempFolder folder;
    RecordingReporter reporter;
    // A fixed seed makes the 300 rounds the same on every run, so a failing round can be replayed.
    std::mt19937 random(20261216);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto bytes = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "ab01\n"[pick(0, 4)];  // few values: records match in part and overlap
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int size = pick(1, 40);
        const std::string game = bytes(size);
        std::string guarded = std::to_string(size) + "\r\n";
        std::string block = std::to_string(size) + "\r\n";
        for (int records = pick(1, 8); records > 0; --records) {
            // The length never exceeds the file size, and the offset is at most size minus length,
            // so every guarded record lies inside the game.
            const int length = pick(0, std::min(6, size));
            const int offset = pick(0, std::max(0, size - length));
            // Half the time the expected bytes are copied from the game so the record applies;
            // otherwise they are random bytes that may fit only in part.
            const std::string expected = (offset + length <= size && pick(0, 1))
                                             ? game.substr(static_cast<std::size_t>(offset),
                                                           static_cast<std::size_t>(length))
                                             : bytes(length);
            guarded += std::to_string(offset) + "\r\n" + expected + "\r\n" + bytes(length) + "\r\n";
            const std::string text = bytes(length);
            // Block offsets run up to four past the end, so blocks can start beyond the file,
            // leave gaps and make it grow.
            block += std::to_string(pick(0, size + 4)) + "\r\n" + std::to_string(length) + "\r\n" +
                     text + "\r\n";
        }
        for (const bool blocks : {false, true}) {
            // The game is written afresh for each kind because the reference routine changes the
            // file on disk.
            const std::string gamePath = folder.Write("game", game);
            const std::string scriptPath = folder.Write("script", blocks ? block : guarded);
            // The dry run's result is taken, and the file let go, before the reference runs.
            std::string dryRun;
            {
                patch::FileOverlay overlay(gamePath);
                if (blocks) {
                    patch::Inspect(overlay, patch::ReadBlockScript(scriptPath));
                } else {
                    patch::Inspect(overlay, patch::ReadGuardedScript(scriptPath));
                }
                // 1000 exceeds any size reachable here (at most 40 + 4 + 6 = 50 bytes), so this
                // reads the whole overlay.
                dryRun = overlay.Read(0, 1000);
            }
            if (blocks) {
                reference::ApplyBlockPatch(gamePath, scriptPath, reporter);
            } else {
                reference::ApplyGuardedPatch(gamePath, scriptPath, reporter);
            }
            // The script is printed with a failure so the mismatching case can be rebuilt.
            EXPECT_EQ(dryRun, ReadFileBytes(gamePath)) << (blocks ? block : guarded);
        }
    }
}

}  // namespace
