/*
 * Checks the guarded patch routine of each engine in kPatchEngines: a script gives the file's
 * expected size, then records of offset, expected bytes and replacement. A byte is replaced only
 * where the file holds the expected byte. Patch writes both files into the test's folder, runs the
 * routine and reads the game file back. reporter_ collects across every call within one test.
 */
#include <gtest/gtest.h>

#include <string>

#include "PatchEngines.h"
#include "RecordingReporter.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

class GuardedPatchTest : public ::testing::TestWithParam<PatchEngine> {
protected:
    // Writes the game file and the script, applies the script and returns the game file's bytes.
    std::string Patch(const std::string& game, const std::string& script) {
        const std::string gamePath = folder_.Write("vornam.exe", game);
        GetParam().guarded(gamePath, folder_.Write("vornam.int", script), reporter_);
        return folder_.Read("vornam.exe");
    }

    void ExpectPatchFails(const std::string& game, const std::string& script, int code,
                          const std::string& message) {
        const std::string gamePath = folder_.Write("vornam.exe", game);
        const std::string scriptPath = folder_.Write("vornam.int", script);
        ExpectInOutError([&] { GetParam().guarded(gamePath, scriptPath, reporter_); }, code,
                         message);
    }

    TempFolder folder_;
    RecordingReporter reporter_;
};

TEST_P(GuardedPatchTest, ReplacesMatchingBytesAndIgnoresTheLongerReplacementsTail) {
    // Bytes 2 to 4 match "234" and become "XYZ". 'W' has no expected byte and is dropped. The last
    // position 4 is the last byte compared, 2 + 3 - 1.
    EXPECT_EQ(Patch("0123456789", "10\r\n2\r\n234\r\nXYZW\r\n"), "01XYZ56789");
    EXPECT_TRUE(reporter_.notices.empty());
    ASSERT_EQ(reporter_.maxima.size(), 1u);
    EXPECT_EQ(reporter_.maxima[0], 10);
    EXPECT_EQ(reporter_.lastPosition, 4);
}

TEST_P(GuardedPatchTest, ReplacesOnlyTheBytesThatMatch) {
    // Byte 3 holds '3', not 'x', so it stays.
    EXPECT_EQ(Patch("0123456789", "10\r\n2\r\n2x4\r\nABC\r\n"), "01A3C56789");
}

TEST_P(GuardedPatchTest, ComparesRawBytesWithoutCaseFolding) {
    const std::string game = "ab\xe8\0cd"s;
    // 'a' and 'b' differ from 'A' and 'B' and are kept. \xe8 and \0 match and become 'z' and '!'.
    EXPECT_EQ(Patch(game, "6\r\n0\r\nAB\xe8\0\r\nxyz!\r\n"s), "abz!cd");
}

TEST_P(GuardedPatchTest, LaterRecordsSeeWhatEarlierOnesWrote) {
    // The second record expects 'b', which the first one wrote at byte 3. The offset written "$8"
    // lands on byte 8.
    const std::string script = "10\r\n2\r\n23\r\nab\r\n3\r\nb4\r\nQR\r\n$8\r\n8\r\n#\r\n";
    EXPECT_EQ(Patch("0123456789", script), "01aQR567#9");
}

TEST_P(GuardedPatchTest, SecondRunChangesNothingMore) {
    // On the second run only byte 2 matches ('2'), and it is replaced by '2', so the file is
    // unchanged.
    const std::string script = "10\r\n1\r\n123\r\n321\r\n0\r\n0\r\nX\r\n";
    const std::string once = Patch("0123456789", script);
    EXPECT_EQ(once, "X321456789");
    GetParam().guarded(folder_.File("vornam.exe"), folder_.File("vornam.int"), reporter_);
    EXPECT_EQ(folder_.Read("vornam.exe"), once);
}

TEST_P(GuardedPatchTest, LineEndsMayBeCarriageReturnsAloneAndTrailingBlanksAreHarmless) {
    // Lines end in lone carriage returns, and the offset "0x2" lands on byte 2.
    EXPECT_EQ(Patch("0123456789", "10\r0x2\r23\rab\r\r\n\r\n   \r\n"), "01ab456789");
}

TEST_P(GuardedPatchTest, SizeMismatchShowsTheNoticeAndGoesOn) {
    EXPECT_EQ(Patch("0123456789", "11\r\n0\r\n0\r\nA\r\n"), "A123456789");
    ASSERT_EQ(reporter_.notices.size(), 1u);
    EXPECT_EQ(reporter_.notices[0], "Nesedi velikost souboru, ale zkusim instalovat dale...");
}

TEST_P(GuardedPatchTest, EmptyScriptExpectsAnEmptyFileAndChangesNothing) {
    // An empty script expects size 0. The 4-byte file gets the notice, and the empty one does not.
    EXPECT_EQ(Patch("0123", ""), "0123");
    EXPECT_EQ(reporter_.notices.size(), 1u);

    reporter_.notices.clear();
    EXPECT_EQ(Patch("", ""), "");
    EXPECT_TRUE(reporter_.notices.empty());
}

TEST_P(GuardedPatchTest, RecordPastTheEndHandlesTheBytesBeforeItThenFails) {
    // Bytes 2 and 3 are replaced before reading byte 4 fails.
    ExpectPatchFails("0123", "4\r\n2\r\n23XY\r\nABCD\r\n", 100, "Read beyond end of file");
    EXPECT_EQ(folder_.Read("vornam.exe"), "01AB");
    EXPECT_EQ(reporter_.lastPosition, 4);
}

TEST_P(GuardedPatchTest, ShorterReplacementIsRefusedBeforeAnyByteOfItsRecord) {
    // The first record is applied. The second record's "xy" is shorter than "567", so it is
    // refused before any of its bytes are changed.
    ExpectPatchFails("0123456789", "10\r\n0\r\n0\r\nA\r\n5\r\n567\r\nxy\r\n", 1001,
                     "Invalid patch record at offset 5: the replacement is shorter than the "
                     "expected bytes");
    EXPECT_EQ(folder_.Read("vornam.exe"), "A123456789");
}

TEST_P(GuardedPatchTest, OffsetThatIsNoNumberFails) {
    ExpectPatchFails("0123", "4\r\n0\r\n0\r\nA\r\noffset\r\n1\r\nB\r\n", 106,
                     "Invalid numeric input");
    EXPECT_EQ(folder_.Read("vornam.exe"), "A123");
}

TEST_P(GuardedPatchTest, NegativeOffsetIsRefusedByTheSystem) {
    // The file must stay "0123". The error carries the system's number in its message.
    const std::string gamePath = folder_.Write("vornam.exe", "0123");
    const std::string scriptPath = folder_.Write("vornam.int", "4\r\n-1\r\n0\r\nA\r\n");
    try {
        GetParam().guarded(gamePath, scriptPath, reporter_);
        FAIL() << "a negative offset was accepted";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kUnmappedSystemError);
        EXPECT_EQ(error.Message(), "I/O error " + std::to_string(error.SystemError()));
    }
    EXPECT_EQ(folder_.Read("vornam.exe"), "0123");
}

TEST_P(GuardedPatchTest, FindsTheGameFileWhateverTheCaseOfItsName) {
    // The file is written as VORNAM.EXE but named in lowercase to the routine.
    folder_.Write("VORNAM.EXE", "0123");
    const std::string scriptPath = folder_.Write("vornam.int", "4\r\n1\r\n1\r\nX\r\n");
    GetParam().guarded(folder_.File("vornam.exe"), scriptPath, reporter_);
    EXPECT_EQ(folder_.Read("VORNAM.EXE"), "0X23");
}

INSTANTIATE_TEST_SUITE_P(Engines, GuardedPatchTest, ::testing::ValuesIn(kPatchEngines), EngineName);

}  // namespace
