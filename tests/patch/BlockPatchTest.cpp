/*
 * Runs the block patcher of each engine in kPatchEngines on small game files and checks the bytes
 * it leaves, the notices, the progress maximum and the last position that RecordingReporter
 * collects. A block script is a line with the expected file size, then records of an offset, a
 * length and text lines that are written joined by single carriage returns. A second suite checks,
 * for each engine and both kinds of script, how missing, read-only or misplaced files fail before
 * any byte is written.
 */
#include <gtest/gtest.h>

#include <string>

#include "PatchEngines.h"
#include "RecordingReporter.h"
#include "TempFolder.h"

namespace {

class BlockPatchTest : public ::testing::TestWithParam<PatchEngine> {
protected:
    // The game and the script are written under fixed names in the temporary folder, and the game
    // file's bytes are read back after the patch.
    std::string Patch(const std::string& game, const std::string& script) {
        const std::string gamePath = folder_.Write("vorna.dat", game);
        GetParam().block(gamePath, folder_.Write("vorna.int", script), reporter_);
        return folder_.Read("vorna.dat");
    }

    void ExpectPatchFails(const std::string& game, const std::string& script, int code,
                          const std::string& message) {
        const std::string gamePath = folder_.Write("vorna.dat", game);
        const std::string scriptPath = folder_.Write("vorna.int", script);
        // ExpectInOutError runs the patch and checks the EInOutError code and message it raises.
        ExpectInOutError([&] { GetParam().block(gamePath, scriptPath, reporter_); }, code, message);
    }

    TempFolder folder_;
    RecordingReporter reporter_;
};

TEST_P(BlockPatchTest, WritesAOneLineBlockAtItsOffset) {
    // The declared size 10 matches the file. The record has offset 2 and length 3, so "abc"
    // replaces bytes 2 to 4. The maximum reported is 10, and the last position is 4 = 2 + 3 - 1.
    EXPECT_EQ(Patch("0123456789", "10\r\n2\r\n3\r\nabc\r\n"), "01abc56789");
    EXPECT_TRUE(reporter_.notices.empty());
    ASSERT_EQ(reporter_.maxima.size(), 1u);
    EXPECT_EQ(reporter_.maxima[0], 10);
    EXPECT_EQ(reporter_.lastPosition, 4);
}

TEST_P(BlockPatchTest, JoinsLinesWithSingleCarriageReturns) {
    const std::string game(20, '.');
    // The length 14 is "hello" (5), a carriage return (1), the empty line (0), a carriage return
    // (1) and "1234567" (7). It is written from byte 1, which leaves the last 5 dots of 20.
    EXPECT_EQ(Patch(game, "20\r\n1\r\n14\r\nhello\r\n\r\n1234567\r\n"), ".hello\r\r1234567.....");
}

TEST_P(BlockPatchTest, EmptyBlockWritesNothing) {
    EXPECT_EQ(Patch("0123", "4\r\n2\r\n0\r\n\r\n"), "0123");
}

TEST_P(BlockPatchTest, BlockPastTheEndGrowsTheFile) {
    // The block covers bytes 2 to 6 of a 4-byte file, so the file grows to 7 bytes.
    EXPECT_EQ(Patch("0123", "4\r\n2\r\n5\r\nabcde\r\n"), "01abcde");
}

TEST_P(BlockPatchTest, ScriptEndingInsideABlockPadsItWithCarriageReturns) {
    // Length 6 but only "ab" before the script ends, so four carriage returns fill bytes 3 to 6.
    EXPECT_EQ(Patch("0123456789", "10\r\n1\r\n6\r\nab"), "0ab\r\r\r\r789");
}

TEST_P(BlockPatchTest, RecordsApplyInOrderAndLaterOnesWin) {
    // "$5" is hex for offset 5, so "xyz" covers bytes 5 to 7. The second record then writes
    // "ABCDEF" over bytes 0 to 5, which includes the 'x'.
    EXPECT_EQ(Patch("0123456789", "10\r\n$5\r\n3\r\nxyz\r\n0\r\n6\r\nABCDEF\r\n"), "ABCDEFyz89");
}

TEST_P(BlockPatchTest, BytesAreWrittenAsTheyStandInTheScript) {
    // The 15 bytes include a tab and bytes above 127, and they must reach the file unchanged.
    const std::string text = "Zme\xf2te cestu \t\xe8";
    EXPECT_EQ(Patch(std::string(20, ' '), "20\r\n0\r\n15\r\n" + text + "\r\n"),
              text + std::string(5, ' '));
}

TEST_P(BlockPatchTest, SizeMismatchShowsTheNoticeAndGoesOn) {
    // The declared 5 differs from the 4-byte file. The notice is reported, and the record is still
    // written.
    EXPECT_EQ(Patch("0123", "5\r\n0\r\n1\r\nA\r\n"), "A123");
    EXPECT_EQ(reporter_.notices,
              std::vector<std::string>{"Nesedi velikost souboru, ale zkusim instalovat dale..."});
}

// An empty script counts as a declared size of 0, so a 4-byte file draws the notice and an empty
// file does not.
TEST_P(BlockPatchTest, EmptyScriptExpectsAnEmptyFileAndWritesNothing) {
    EXPECT_EQ(Patch("0123", ""), "0123");
    EXPECT_EQ(reporter_.notices.size(), 1u);

    reporter_.notices.clear();
    EXPECT_EQ(Patch("", ""), "");
    EXPECT_TRUE(reporter_.notices.empty());
}

TEST_P(BlockPatchTest, LengthThatNoLinesCanMakeIsRefusedBeforeAnyByteOfItsRecord) {
    struct Case {
        const char* what;
        const char* record;
        const char* message;
    };
    const Case cases[] = {
        {"first line longer than the length", "4\r\n2\r\nabc\r\n",
         "Invalid block record at offset 4: its lines do not add up to the length 2"},
        {"joined lines passing the length", "4\r\n5\r\nabc\r\ndef\r\n",
         "Invalid block record at offset 4: its lines do not add up to the length 5"},
        {"negative length", "4\r\n-1\r\n\r\n",
         "Invalid block record at offset 4: its lines do not add up to the length -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first record writes 'A' at 0. The faulty record at offset 4 then fails with code
        // 1002 before writing any of its bytes, so the file reads "A123456789".
        ExpectPatchFails("0123456789", std::string("10\r\n0\r\n1\r\nA\r\n") + c.record, 1002,
                         c.message);
        EXPECT_EQ(folder_.Read("vorna.dat"), "A123456789");
    }
}

TEST_P(BlockPatchTest, LengthThatIsNoNumberFails) {
    // "long" as the length raises code 106 within the first record, so the file keeps all its
    // bytes.
    ExpectPatchFails("0123", "4\r\n0\r\nlong\r\nA\r\n", 106, "Invalid numeric input");
    EXPECT_EQ(folder_.Read("vorna.dat"), "0123");
}

// One instance per engine, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, BlockPatchTest, ::testing::ValuesIn(kPatchEngines), EngineName);

// Failures of opening, shared by both kinds of script.
enum class ScriptKind { Guarded, Block };

struct OpenCase {
    PatchEngine engine;
    ScriptKind kind;
};

class PatchOpenFailureTest : public ::testing::TestWithParam<OpenCase> {
protected:
    // The script kind of the parameter chooses between the engine's guarded and block routines.
    void Apply(const std::string& gamePath, const std::string& scriptPath) {
        const OpenCase& c = GetParam();
        (c.kind == ScriptKind::Guarded ? c.engine.guarded : c.engine.block)(gamePath, scriptPath,
                                                                            reporter_);
    }

    TempFolder folder_;
    RecordingReporter reporter_;
};

TEST_P(PatchOpenFailureTest, MissingGameFileIsReportedBeforeAMissingScript) {
    // Neither file exists, and the failure must be code 2 for the game file before the script is
    // looked at.
    ExpectInOutError([&] { Apply(folder_.File("game.dat"), folder_.File("script.int")); }, 2,
                     "File not found");
}

TEST_P(PatchOpenFailureTest, MissingScriptIsFileNotFound) {
    const std::string gamePath = folder_.Write("game.dat", "0123");
    ExpectInOutError([&] { Apply(gamePath, folder_.File("script.int")); }, 2, "File not found");
    // A missing script must fail without changing the game file that was already opened.
    EXPECT_EQ(folder_.Read("game.dat"), "0123");
}

TEST_P(PatchOpenFailureTest, MissingFolderIsInvalidFilename) {
    const std::string scriptPath = folder_.Write("script.int", "4\r\n0\r\n1\r\nA\r\n");
    // A path through a missing folder is code 3, unlike a missing file in an existing folder.
    ExpectInOutError([&] { Apply(folder_.File("nowhere/game.dat"), scriptPath); }, 3,
                     "Invalid filename");
}

TEST_P(PatchOpenFailureTest, ReadOnlyGameFileIsRefusedEvenForAnAdministrator) {
    const std::string gamePath = folder_.Write("game.dat", "0123");
    const std::string scriptPath = folder_.Write("script.int", "4\r\n0\r\n1\r\nA\r\n");
    // With the read-only attribute set, opening for writing must fail with code 5, and the file
    // keeps its bytes.
    MakeReadOnly(gamePath);
    ExpectInOutError([&] { Apply(gamePath, scriptPath); }, 5, "File access denied");
    EXPECT_EQ(folder_.Read("game.dat"), "0123");
}

TEST_P(PatchOpenFailureTest, FolderInPlaceOfTheGameFileIsAccessDenied) {
    const std::string scriptPath = folder_.Write("script.int", "4\r\n0\r\n1\r\nA\r\n");
    // Writing "game.dat/inside" makes game.dat a folder holding one file.
    folder_.Write("game.dat/inside", "");
    ExpectInOutError([&] { Apply(folder_.File("game.dat"), scriptPath); }, 5, "File access denied");
}

// Each engine appears twice, once with guarded scripts and once with block scripts.
std::vector<OpenCase> AllOpenCases() {
    std::vector<OpenCase> cases;
    for (const PatchEngine& engine : kPatchEngines) {
        cases.push_back({engine, ScriptKind::Guarded});
        cases.push_back({engine, ScriptKind::Block});
    }
    return cases;
}

std::string OpenCaseName(const ::testing::TestParamInfo<OpenCase>& param) {
    // The engine's name followed by the script kind gives each instance its own test name.
    return std::string(param.param.engine.name) +
           (param.param.kind == ScriptKind::Guarded ? "Guarded" : "Block");
}

INSTANTIATE_TEST_SUITE_P(Engines, PatchOpenFailureTest, ::testing::ValuesIn(AllOpenCases()),
                         OpenCaseName);

}  // namespace
