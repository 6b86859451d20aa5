// The engine against the byte-at-a-time reference when the device refuses one byte of the game
// file, tried at every byte the reference writes in small cases; and a file size limit tried at
// every size a growing script passes through.
//
// The refusal stands in for a failing sector or a disk that fills up under a write in place: the
// test program's own write() and pwrite() come first for the engine's calls, and while a refusal
// is armed a write that reaches the refused byte writes the bytes before it and fails there.
//
// With the records along the file, both must end exactly alike. With records out of order the
// engine writes in the order of offsets, so the file may differ where the reference would have
// stopped earlier in the script; what must hold is that both fail with the same error at the same
// byte, and that the engine's file holds the complete result before that byte and the original
// from it on.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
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

namespace {

// What the interposed calls do to the file with this device and inode.
struct Device {
    bool armed = false;
    dev_t device = 0;
    ino_t inode = 0;
    // Refuse the byte at `refused` with `error`; or, when `refused` is negative, record every
    // byte written into `written` when it is set.
    std::int64_t refused = -1;
    int error = EIO;
    std::set<std::int64_t>* written = nullptr;
};

Device device;

bool IsTheGameFile(int fd) {
    struct stat info {};
    return device.armed && ::fstat(fd, &info) == 0 && info.st_dev == device.device &&
           info.st_ino == device.inode;
}

// The bytes of a write at `position` that may go to the file: all, fewer (up to the refused
// byte), or none (-1, errno set) when the write starts at it.
long long Allowed(std::int64_t position, std::size_t count) {
    if (device.refused < 0) {
        if (device.written == nullptr) {
            return static_cast<long long>(count);
        }
        for (std::size_t i = 0; i < count; ++i) {
            device.written->insert(position + static_cast<std::int64_t>(i));
        }
        return static_cast<long long>(count);
    }
    const std::int64_t end = position + static_cast<std::int64_t>(count);
    if (device.refused < position || device.refused >= end) {
        return static_cast<long long>(count);
    }
    if (device.refused == position) {
        errno = device.error;
        return -1;
    }
    return device.refused - position;
}

ssize_t WriteAtPosition(int fd, const void* data, std::size_t count, off_t position) {
    if (IsTheGameFile(fd)) {
        const long long allowed = Allowed(position, count);
        if (allowed < 0) {
            return -1;
        }
        count = static_cast<std::size_t>(allowed);
    }
    return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, data, count, position));
}

}  // namespace

// The engine writes with pwrite, the reference with write: both pass through here first.
extern "C" ssize_t pwrite(int fd, const void* data, std::size_t count, off_t position) {
    return WriteAtPosition(fd, data, count, position);
}

extern "C" ssize_t pwrite64(int fd, const void* data, std::size_t count, off64_t position) {
    return WriteAtPosition(fd, data, count, position);
}

extern "C" ssize_t write(int fd, const void* data, std::size_t count) {
    if (IsTheGameFile(fd)) {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        const long long allowed = Allowed(position, count);
        if (allowed < 0) {
            return -1;
        }
        count = static_cast<std::size_t>(allowed);
    }
    return static_cast<ssize_t>(::syscall(SYS_write, fd, data, count));
}

namespace {

using Outcome = RoutineOutcome;

// Runs `routine` on a fresh copy of `game`, with the device set up by `arm` once the copy exists.
Outcome RunOnDevice(const Routine& routine, const std::string& game, const std::string& script,
                    const std::function<void(Device&)>& arm) {
    const Outcome outcome = RunOnCopies(routine, game, script, [&](const std::string& gamePath) {
        struct stat info {};
        EXPECT_EQ(::stat(gamePath.c_str(), &info), 0);
        device = Device{};
        device.device = info.st_dev;
        device.inode = info.st_ino;
        arm(device);
        device.armed = true;
    });
    device.armed = false;
    return outcome;
}

struct RefusalCase {
    const char* name;
    bool block;
    // The records lie along the file in the script's order, none overlapping another.
    bool alongTheFile;
    std::string game;
    std::string script;
};

std::string Game(std::size_t size) {
    std::string game(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        game[i] = static_cast<char>('a' + i % 4);
    }
    return game;
}

std::string BlockRecord(std::int64_t offset, const std::string& text) {
    return std::to_string(offset) + "\r\n" + std::to_string(text.size()) + "\r\n" + text + "\r\n";
}

std::string GuardedRecord(std::int64_t offset, const std::string& expected,
                          const std::string& replacement) {
    return std::to_string(offset) + "\r\n" + expected + "\r\n" + replacement + "\r\n";
}

std::vector<RefusalCase> RefusalCases() {
    const std::string game = Game(400);
    std::mt19937 random(3);
    // Blocks along the file, some a page apart (written as one run with the bytes between).
    std::vector<std::string> along;
    for (int r = 0; r < 12; ++r) {
        along.push_back(BlockRecord(r * 30 + (r % 3), std::string(8 + r % 5, 'A' + r)));
    }
    std::string blocksAlong = "400\r\n";
    for (const auto& record : along) {
        blocksAlong += record;
    }
    // The same blocks and more out of order: overlapping, undone, growing the file past a hole.
    std::vector<std::string> shuffled = along;
    shuffled.push_back(BlockRecord(35, "overlaps two"));
    shuffled.push_back(BlockRecord(398, "grows the file"));
    shuffled.push_back(BlockRecord(430, "past a hole"));
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    shuffled.push_back(BlockRecord(60, game.substr(60, 12)));  // undoes what was written there
    std::string blocksShuffled = "400\r\n";
    for (const auto& record : shuffled) {
        blocksShuffled += record;
    }
    // Guarded records along the file, a fifth not matching, and the same out of order with
    // records that expect what others wrote.
    std::vector<std::string> guarded;
    for (int r = 0; r < 14; ++r) {
        const std::int64_t offset = r * 27 + 2;
        std::string expected = game.substr(static_cast<std::size_t>(offset), 6 + r % 4);
        if (r % 5 == 4) {
            expected[1] = 'x';
        }
        guarded.push_back(GuardedRecord(offset, expected, std::string(expected.size(), 'K' + r)));
    }
    std::string guardedAlong = "400\r\n";
    for (const auto& record : guarded) {
        guardedAlong += record;
    }
    std::vector<std::string> guardedMixed = guarded;
    guardedMixed.push_back(GuardedRecord(5, game.substr(5, 3) + "KKK", "overlap"));
    guardedMixed.push_back(GuardedRecord(29, "MMMM", game.substr(29, 4)));  // undoes record 1
    std::shuffle(guardedMixed.begin(), guardedMixed.end(), random);
    std::string guardedShuffled = "400\r\n";
    for (const auto& record : guardedMixed) {
        guardedShuffled += record;
    }
    return {
        {"blocks along the file", true, true, game, blocksAlong},
        {"blocks out of order", true, false, game, blocksShuffled},
        {"guarded records along the file", false, true, game, guardedAlong},
        {"guarded records out of order", false, false, game, guardedShuffled},
    };
}

TEST(RefusedWriteTest, AtEveryByteTheReferenceWritesTheEngineFailsAlike) {
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        const Routine engine = c.block ? Routine(kApplyBlockPatch) : Routine(kApplyGuardedPatch);
        const Routine reference =
            c.block ? Routine(reference::ApplyBlockPatch) : Routine(reference::ApplyGuardedPatch);
        std::set<std::int64_t> written;
        const Outcome complete =
            RunOnDevice(reference, c.game, c.script, [&](Device& d) { d.written = &written; });
        ASSERT_FALSE(complete.failed) << complete.message;
        ASSERT_GT(written.size(), 50u);
        for (const std::int64_t refused : written) {
            SCOPED_TRACE("refused byte " + std::to_string(refused));
            const int error = refused % 2 == 0 ? EIO : ENOSPC;
            const auto arm = [&](Device& d) {
                d.refused = refused;
                d.error = error;
            };
            const Outcome expected = RunOnDevice(reference, c.game, c.script, arm);
            const Outcome actual = RunOnDevice(engine, c.game, c.script, arm);
            ASSERT_TRUE(expected.failed);
            EXPECT_EQ(expected.lastPosition, refused);
            EXPECT_EQ(expected.message, error == EIO ? "I/O error 5" : "Disk full");
            EXPECT_EQ(actual.failed, expected.failed);
            EXPECT_EQ(actual.code, expected.code);
            EXPECT_EQ(actual.message, expected.message);
            EXPECT_EQ(actual.lastPosition, expected.lastPosition);
            EXPECT_EQ(actual.notices, expected.notices);
            if (c.alongTheFile) {
                EXPECT_TRUE(actual.file == expected.file);
            } else {
                const auto at = static_cast<std::size_t>(refused);
                const std::string leftByEngine =
                    complete.file.substr(0, at) + (at < c.game.size() ? c.game.substr(at) : "");
                std::string left = leftByEngine;
                // A hole the engine had not yet written past is not part of the file.
                if (actual.file.size() >= c.game.size() && actual.file.size() < left.size() &&
                    left.find_first_not_of('\0', actual.file.size()) == std::string::npos) {
                    left.resize(actual.file.size());
                }
                EXPECT_TRUE(actual.file == left);
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

// Records out of order that grow the file: the reservation shows the limit before any write, and
// the records then go one after the other, so both end alike at every limit.
TEST(RefusedWriteTest, AtEveryFileSizeLimitAGrowingScriptEndsAsTheReferenceDoes) {
    const std::string game = Game(300);
    std::vector<std::string> records;
    for (int r = 0; r < 16; ++r) {
        records.push_back(BlockRecord(280 + r * 25, std::string(20, 'A' + r)));
    }
    records.push_back(BlockRecord(10, "inside"));
    std::mt19937 random(8);
    std::shuffle(records.begin(), records.end(), random);
    std::string script = "300\r\n";
    for (const auto& record : records) {
        script += record;
    }
    const Outcome complete = RunOnDevice(reference::ApplyBlockPatch, game, script, [](Device&) {});
    ASSERT_FALSE(complete.failed);
    int failures = 0;
    for (std::size_t limit = game.size(); limit <= complete.file.size(); ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        std::vector<Outcome> outcomes;
        for (const Routine& routine :
             {Routine(reference::ApplyBlockPatch), Routine(kApplyBlockPatch)}) {
            TempFolder folder;
            const std::string gamePath = folder.Write("game.dat", game);
            const std::string scriptPath = folder.Write("patch.int", script);
            const FileSizeLimit fileSizeLimit(limit);
            ASSERT_TRUE(fileSizeLimit.Applied());
            outcomes.push_back(RunRoutine(routine, gamePath, scriptPath));
        }
        EXPECT_EQ(outcomes[1].failed, outcomes[0].failed);
        EXPECT_EQ(outcomes[1].message, outcomes[0].message);
        EXPECT_EQ(outcomes[1].lastPosition, outcomes[0].lastPosition);
        EXPECT_TRUE(outcomes[1].file == outcomes[0].file);
        failures += outcomes[0].failed ? 1 : 0;
        if (HasFailure()) {
            return;
        }
    }
    // Every limit below the final size stops the reference.
    EXPECT_EQ(failures, static_cast<int>(complete.file.size() - game.size()));
}

}  // namespace
