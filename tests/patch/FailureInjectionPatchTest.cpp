// The engine and the byte-at-a-time reference against file systems that fail: a full disk (a
// small tmpfs, /dev/full), a file size limit, a read-only file, files that vanish or shrink while
// a routine runs. Both must leave the same bytes and raise the same error at the same byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BlockPatch.h"
#include "FileSizeLimit.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "PathRoutines.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "RoutineRun.h"
#include "TempFolder.h"
#include "Tmpfs.h"

namespace {

// Pairs a case name with two Routine values that are run on the same inputs, so that the engine's
// outcome can be checked against the reference's.
struct Engines {
    const char* name;
    Routine engine;
    Routine reference;
};

const Engines kGuarded{"guarded", kApplyGuardedPatch, reference::ApplyGuardedPatch};
const Engines kBlock{"block", kApplyBlockPatch, reference::ApplyBlockPatch};

// Runs the notice's action when the routine shows its notice: the one moment, after both files
// are open, at which the world can change under a running routine.
class NoticeHookReporter : public RecordingReporter {
public:
    // Left empty, nothing extra runs, and the reporter only records as its base does.
    std::function<void()> atNotice;
    // The notice is recorded before the hook runs, so it shows up in the outcome's notices even
    // when the hook removes or cuts the files.
    void ShowNotice(const std::string& text) override {
        RecordingReporter::ShowNotice(text);
        if (atNotice) {
            atNotice();
        }
    }
};

using Outcome = RoutineOutcome;

// The hook is called from inside the routine, while the routine still holds both files open.
Outcome RunWithNoticeHook(const Routine& routine, const std::string& gamePath,
                          const std::string& scriptPath, const std::function<void()>& atNotice) {
    NoticeHookReporter reporter;
    reporter.atNotice = atNotice;
    return RunRoutine(routine, gamePath, scriptPath, reporter);
}

// Compares every field of the two outcomes. The sizes are checked on their own first so that a
// length mismatch fails with two short numbers. EXPECT_TRUE on the bytes keeps gtest from printing
// files that may be megabytes long.
void ExpectSame(const Outcome& actual, const Outcome& expected) {
    EXPECT_EQ(actual.failed, expected.failed);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.message, expected.message);
    EXPECT_EQ(actual.fileExists, expected.fileExists);
    EXPECT_EQ(actual.file.size(), expected.file.size());
    EXPECT_TRUE(actual.file == expected.file);
    EXPECT_EQ(actual.notices, expected.notices);
    EXPECT_EQ(actual.lastPosition, expected.lastPosition);
}

std::string Repeat(char c, std::size_t count) {
    return std::string(count, c);
}

// One routine run on a tmpfs of diskSize bytes, holding only the game file and the optional
// filler. block picks kBlock or kGuarded.
struct FullDiskCase {
    const char* name;
    std::size_t diskSize;
    std::string game;
    std::string script;
    bool block;
    // Bytes of a file written beside the game file first, to fill the disk.
    std::size_t filler;
};

// The game file is 8192 bytes and each disk is 32768. Every block case asks the file to grow well
// past the disk. The contiguous script writes 400 records of 100 bytes from offset 8192, the last
// ending at 8192 + 400 * 100 = 48192.
std::vector<FullDiskCase> FullDiskCases() {
    const std::string game(8192, 'g');
    std::string contiguous = "8192\r\n";
    for (int r = 0; r < 400; ++r) {
        contiguous += std::to_string(8192 + r * 100) + "\r\n100\r\n" +
                      Repeat(static_cast<char>('A' + r % 26), 100) + "\r\n";
    }
    // The same records out of order, with one inside the file last: the space is found missing
    // before anything is written, and the records go one after the other.
    std::vector<int> order(400);
    // 157 and 400 share no factor, so r * 157 % 400 visits each record once: 0, 157, 314, 71, and
    // so on.
    for (int r = 0; r < 400; ++r) {
        order[static_cast<std::size_t>(r)] = (r * 157) % 400;
    }
    std::string shuffled = "8192\r\n";
    for (const int r : order) {
        shuffled += std::to_string(8192 + r * 100) + "\r\n100\r\n" +
                    Repeat(static_cast<char>('A' + r % 26), 100) + "\r\n";
    }
    // The final record lies inside the existing file, so it can be written only if the routine
    // gets past the records that do not fit.
    shuffled += "0\r\n4\r\nlast\r\n";
    // 50 records at offsets 0, 150, … 7350, each turning "ggggg" into "HELLO". They all lie inside
    // the 8192-byte file, so the writes need no new space on a disk the filler has packed full.
    std::string guarded = "8192\r\n";
    for (int r = 0; r < 50; ++r) {
        guarded += std::to_string(r * 150) + "\r\nggggg\r\nHELLO\r\n";
    }
    return {
        {"one large block fills the disk", 32768, game,
         "8192\r\n0\r\n5\r\nfirst\r\n8192\r\n40960\r\n" + Repeat('x', 40960) +
             "\r\n0\r\n4\r\nlast\r\n",
         true, 0},
        {"records that follow each other fill the disk", 32768, game, contiguous, true, 0},
        {"records out of order fill the disk", 32768, game, shuffled, true, 0},
        {"carriage-return padding fills the disk", 32768, game,
         "8192\r\n4000\r\n100000\r\nab\r\ncd", true, 0},
        {"guarded bytes are rewritten in place on a full disk", 32768, game, guarded, false,
         1 << 20},
    };
}

class FullDiskTest : public ::testing::Test {
protected:
    // The script is written outside the tmpfs, so a full disk never touches it. If the mount
    // fails, skipped_ is set and an empty outcome comes back, and the caller must check skipped_
    // before using it.
    Outcome RunOnSmallDisk(const Routine& routine, const FullDiskCase& c) {
        TempFolder folder;
        const std::string script = folder.Write("patch.int", c.script);
        const Tmpfs disk(folder.Path() / "disk", "size=" + std::to_string(c.diskSize));
        if (!disk.Mounted()) {
            skipped_ = true;
            return {};
        }
        const std::string game = (folder.Path() / "disk" / "game.dat").string();
        WriteFile(game, c.game);
        if (c.filler > 0) {
            FillDisk((folder.Path() / "disk" / "filler").string(), c.filler);
        }
        return RunRoutine(routine, game, script);
    }

    // The ASSERTs here end only this helper, not the test that called it.
    static void WriteFile(const std::string& path, const std::string& bytes) {
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        ASSERT_EQ(std::fclose(out), 0);
    }

    // Writes up to `bytes` into `path`, stopping when the disk is full.
    static void FillDisk(const std::string& path, std::size_t bytes) {
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string chunk(4096, 'f');
        for (std::size_t done = 0; done < bytes; done += chunk.size()) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
                break;
            }
        }
        std::fclose(out);
    }

    // Set by the first run of a case, which is always the reference's.
    bool skipped_ = false;
};

// The reference runs first, and its mount result decides whether the case is skipped. A block case
// must end in Disk full. The guarded case must succeed, so the comparison covers a success on a
// full disk as well.
TEST_F(FullDiskTest, EngineStopsAtTheReferencesByteWithDiskFull) {
    for (const FullDiskCase& c : FullDiskCases()) {
        SCOPED_TRACE(c.name);
        const Engines& engines = c.block ? kBlock : kGuarded;
        const Outcome expected = RunOnSmallDisk(engines.reference, c);
        if (skipped_) {
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        }
        const Outcome actual = RunOnSmallDisk(engines.engine, c);
        ExpectSame(actual, expected);
        if (c.block) {
            // The case is only worth something if the disk really filled up.
            EXPECT_EQ(expected.code, EInOutError::kDiskFull);
            EXPECT_EQ(expected.message, "Disk full");
        } else {
            EXPECT_FALSE(expected.failed);
        }
    }
}

// /dev/full reads as endless zero bytes and refuses every write with "No space left on device".
TEST(DeviceFullTest, EngineFailsAtTheReferencesByte) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Each case has fails set to whether the reference must raise Disk full. The file and notices
    // are left out of the comparison below.
    struct Case {
        const char* name;
        const Engines* engines;
        std::string script;
        bool fails;
    };
    using namespace std::string_literals;
    // /dev/full has size 0, which matches every script's first line. The block case must write
    // "abcd" and fail. The second case needs the s suffix to keep its two zero bytes, which match
    // what /dev/full reads, so a write is tried. "abc" matches no zero byte, so nothing is
    // written.
    const Case cases[] = {
        {"block", &kBlock, "0\r\n3\r\n4\r\nabcd\r\n", true},
        {"guarded zero bytes", &kGuarded, "0\r\n5\r\nab\0\0c\r\nxyzuv\r\n"s, true},
        {"guarded bytes that are not there", &kGuarded, "0\r\n5\r\nabc\r\nxyz\r\n", false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = folder.Write("patch.int", c.script);
        const Outcome expected = RunRoutine(c.engines->reference, "/dev/full", script);
        const Outcome actual = RunRoutine(c.engines->engine, "/dev/full", script);
        EXPECT_EQ(actual.failed, expected.failed);
        EXPECT_EQ(actual.code, expected.code);
        EXPECT_EQ(actual.message, expected.message);
        EXPECT_EQ(actual.lastPosition, expected.lastPosition);
        EXPECT_EQ(expected.failed, c.fails);
        if (c.fails) {
            EXPECT_EQ(expected.message, "Disk full");
        }
    }
}

// A file size limit makes the system refuse a write outright after it wrote part of it: the
// engine cannot tell how far its write got and must still fail where the reference fails.
TEST(FileSizeLimitTest, EngineFailsAtTheReferencesByteWithTheSystemsError) {
    // The script expects 1000 bytes, then writes "abc" at 0 and 30 records of 90 bytes from 1000.
    // Record 14 covers 2260 to 2350, so the 2345-byte limit cuts it after 85 bytes, and both
    // routines must stop at 2345.
    std::string script = "1000\r\n0\r\n3\r\nabc\r\n";
    for (int r = 0; r < 30; ++r) {
        script += std::to_string(1000 + r * 90) + "\r\n90\r\n" +
                  Repeat(static_cast<char>('a' + r % 26), 90) + "\r\n";
    }
    TempFolder folder;
    const std::string scriptPath = folder.Write("patch.int", script);
    std::vector<Outcome> outcomes;
    // The reference goes first, so outcomes[0] is its outcome. The game file is rewritten and the
    // limit is made anew inside each iteration.
    for (const Routine* routine : {&kBlock.reference, &kBlock.engine}) {
        const std::string game = folder.Write("game.dat", Repeat('.', 1000));
        const FileSizeLimit limit(2345);
        ASSERT_TRUE(limit.Applied());
        outcomes.push_back(RunRoutine(*routine, game, scriptPath));
    }
    ExpectSame(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[0].lastPosition, 2345);
    EXPECT_EQ(outcomes[0].file.size(), 2345u);
    EXPECT_EQ(outcomes[0].message, "I/O error " + std::to_string(EFBIG));
}

// The one-byte record at offset 0 would change "0123" under either routine. Both must refuse to
// open the file and leave it as it was.
TEST(ReadOnlyFileTest, BothRefuseAndLeaveTheFileAlone) {
    for (const Engines* engines : {&kGuarded, &kBlock}) {
        SCOPED_TRACE(engines->name);
        TempFolder folder;
        const std::string script = folder.Write("patch.int", "4\r\n0\r\n1\r\nA\r\n");
        std::vector<Outcome> outcomes;
        for (const Routine* routine : {&engines->reference, &engines->engine}) {
            const std::string game = folder.Write("game.dat", "0123");
            MakeReadOnly(game);
            outcomes.push_back(RunRoutine(*routine, game, script));
            // Removed so that the next iteration's Write creates a new file instead of meeting a
            // read-only one.
            std::filesystem::remove(game);
        }
        ExpectSame(outcomes[1], outcomes[0]);
        EXPECT_EQ(outcomes[0].message, "File access denied");
        EXPECT_EQ(outcomes[0].file, "0123");
    }
}

struct VanishingCase {
    const char* name;
    const Engines* engines;
    std::string game;
    // The script's first line says 1 while the game file holds 10 bytes.
    std::string script;  // with a wrong expected size, so that the notice is shown
    // What happens at the notice, given the game file's and the script's paths.
    std::function<void(const std::string&, const std::string&)> atNotice;
};

TEST(VanishingFileTest, EngineEndsAsTheReferenceDoes) {
    const auto removeGame = [](const std::string& game, const std::string&) {
        std::filesystem::remove(game);
    };
    const auto shrinkGame = [](const std::string& game, const std::string&) {
        std::filesystem::resize_file(game, 6);
    };
    const auto removeScript = [](const std::string&, const std::string& script) {
        std::filesystem::remove(script);
    };
    // Three guarded records replace all 10 bytes. The block script writes "xyz" at offset 12, past
    // the end of the file, so the file grows. After the file is cut to 6 bytes, the guarded record
    // at 8 and the block at 12 lie past its end.
    const std::string records = "0\r\n0123\r\nABCD\r\n4\r\n4567\r\nEFGH\r\n8\r\n89\r\nIJ\r\n";
    const std::string blocks = "0\r\n2\r\nab\r\n12\r\n3\r\nxyz\r\n";
    const VanishingCase cases[] = {
        {"guarded, game file removed", &kGuarded, "0123456789", "1\r\n" + records, removeGame},
        {"guarded, game file cut short", &kGuarded, "0123456789", "1\r\n" + records, shrinkGame},
        {"guarded, script removed", &kGuarded, "0123456789", "1\r\n" + records, removeScript},
        {"block, game file removed", &kBlock, "0123456789", "1\r\n" + blocks, removeGame},
        {"block, game file cut short", &kBlock, "0123456789", "1\r\n" + blocks, shrinkGame},
        {"block, script removed", &kBlock, "0123456789", "1\r\n" + blocks, removeScript},
    };
    for (const VanishingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Outcome> outcomes;
        for (const Routine* routine : {&c.engines->reference, &c.engines->engine}) {
            // Each routine gets a fresh folder, because the hook removes or cuts the files of the
            // run before. The lambda refers to game and script, which live through the call.
            TempFolder folder;
            const std::string game = folder.Write("game.dat", c.game);
            const std::string script = folder.Write("patch.int", c.script);
            outcomes.push_back(
                RunWithNoticeHook(*routine, game, script, [&] { c.atNotice(game, script); }));
        }
        ExpectSame(outcomes[1], outcomes[0]);
        // Exactly one notice shows that the hook ran once and at the expected moment.
        EXPECT_EQ(outcomes[0].notices.size(), 1u);
    }
}

TEST(MissingFileTest, BothReportTheGameFileFirstThenTheScript) {
    for (const Engines* engines : {&kGuarded, &kBlock}) {
        SCOPED_TRACE(engines->name);
        TempFolder folder;
        const std::string game = folder.Write("game.dat", "0123");
        // In the first pair neither file exists. In the second only the script is missing. Both
        // must end in "File not found".
        const std::vector<std::pair<std::string, std::string>> paths = {
            {folder.File("missing.dat"), folder.File("missing.int")},
            {game, folder.File("missing.int")},
        };
        for (const auto& [gamePath, scriptPath] : paths) {
            const Outcome expected = RunRoutine(engines->reference, gamePath, scriptPath);
            const Outcome actual = RunRoutine(engines->engine, gamePath, scriptPath);
            ExpectSame(actual, expected);
            EXPECT_EQ(expected.message, "File not found");
        }
    }
}

}  // namespace
