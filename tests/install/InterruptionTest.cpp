// Interruption at every point: the n-th operation that changes something on disk (a write, a
// flush, a resize, a file created or emptied, a rename, a removal, a folder made) fails with an
// I/O error, or ends the process there as a power cut or a kill would (a forked child that calls
// _exit). For every n of install, update and restore, the folder left behind must still be
// brought to exactly the right files: by running the same operation again, and by a restore.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "Tmpfs.h"
#endif

namespace fs = std::filesystem;

namespace {

// The hook's state: which operation fails, how, and how many it has seen.
long failAt = 0;
long seen = 0;
bool endProcess = false;
constexpr int kEndedAtThePoint = 77;

void FailTheNth() {
    ++seen;
    if (seen == failAt) {
#ifndef _WIN32
        if (endProcess) {
            ::_exit(kEndedAtThePoint);
        }
#endif
        throw EInOutError(EInOutError::kDiskFull);
    }
}

// Counts the operations of `run` without failing any.
long CountMutations(const std::function<void()>& run) {
    failAt = 0;
    seen = 0;
    os::SetMutationHook(FailTheNth);
    run();
    os::SetMutationHook(nullptr);
    return seen;
}

struct Operation {
    const char* name;
    // Brings the game folder to where the operation starts.
    std::function<void(const GameCase&, const std::string&)> prepare;
    std::function<void(const GameCase&, const std::string&)> run;
    // The files the operation leaves when it completes.
    std::function<GameFiles(const GameCase&)> result;
    // The edition whose scripts judge the states on the way.
    int edition;
};

install::RunInputs FoldersOf(const GameCase& game, const std::string& folder, int edition) {
    install::RunInputs folders = game.FoldersFor(folder, edition);
    folders.program = game.Root().File("program/instalator");
    return folders;
}

void Install(const GameCase& game, const std::string& folder, int edition) {
    RecordingObserver observer;
    install::Install(FoldersOf(game, folder, edition), observer);
}

void Restore(const std::string& folder) {
    RecordingObserver observer;
    install::Restore(folder, observer);
}

const Operation kOperations[] = {
    {"install edition 1 on the original", [](const GameCase&, const std::string&) {},
     [](const GameCase& game, const std::string& folder) { Install(game, folder, 1); },
     [](const GameCase& game) { return game.Translated(1); }, 1},
    {"update edition 1 to edition 2",
     [](const GameCase& game, const std::string& folder) { Install(game, folder, 1); },
     [](const GameCase& game, const std::string& folder) { Install(game, folder, 2); },
     [](const GameCase& game) { return game.Translated(2); }, 2},
    {"restore after editions 1 and 2",
     [](const GameCase& game, const std::string& folder) {
         Install(game, folder, 1);
         Install(game, folder, 2);
     },
     [](const GameCase&, const std::string& folder) { Restore(folder); },
     [](const GameCase& game) { return game.Original(); }, 2},
};

class InterruptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_.Root().Write("program/instalator", "#!uninstaller");
#ifndef _WIN32
        // Where it can, the test works on a tmpfs: the hundreds of runs then do not wait for
        // the disk's flushes. What is interrupted is the same.
        work_ = std::make_unique<Tmpfs>(game_.Root().Path() / "work", "size=16777216");
        if (work_->Mounted()) {
            base_ = "work/";
        }
#endif
    }
    void TearDown() override {
        os::SetMutationHook(nullptr);
#ifndef _WIN32
        work_.reset();
#endif
    }

    std::string Folder(const std::string& name) const {
        return game_.Root().Folder() + base_ + name +
               static_cast<char>(fs::path::preferred_separator);
    }

    // Interrupts `op` at its n-th operation in the folder "game"; true when it was interrupted.
    bool Interrupt(const Operation& op, long n, bool kill) {
        const std::string folder = game_.MakeGame(base_ + "game");
        op.prepare(game_, folder);
        failAt = n;
        seen = 0;
        endProcess = kill;
        if (!kill) {
            os::SetMutationHook(FailTheNth);
            bool failed = false;
            try {
                op.run(game_, folder);
            } catch (const EInOutError&) {
                failed = true;
            }
            os::SetMutationHook(nullptr);
            // A failure the run swallows (removing what is left of a restored backup) is no
            // interruption of its outcome.
            return failed || seen >= n;
        }
#ifdef _WIN32
        return false;
#else
        const pid_t child = ::fork();
        if (child == 0) {
            os::SetMutationHook(FailTheNth);
            try {
                op.run(game_, folder);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == kEndedAtThePoint;
#endif
    }

    // The folder "game" as the interruption left it, copied to `name`.
    std::string CopyOfInterrupted(const std::string& name) {
        const fs::path target = game_.Root().Path() / (base_ + name);
        fs::remove_all(target);
        fs::copy(game_.Root().Path() / (base_ + "game"), target, fs::copy_options::recursive);
        return Folder(name);
    }

    void CheckRecovery(const Operation& op, long n) {
        SCOPED_TRACE("interrupted at operation " + std::to_string(n));
        const std::string interrupted = Folder("game");
        // On the way, a file is never taken for one changed elsewhere.
        for (const install::FileStatus& status :
             install::InspectFolder(game_.FoldersFor(interrupted, op.edition))) {
            EXPECT_NE(status.state, install::FileState::ChangedElsewhere) << status.name;
        }
        // The same operation again reaches its files.
        const std::string again = CopyOfInterrupted("again");
        op.run(game_, again);
        const GameFiles expected = op.result(game_);
        GameFiles files = ReadGameFiles(again);
        EXPECT_TRUE(files == expected) << "run again: " << DescribeDifference(files, expected);
        // A restore reaches the original, and leaves no backup behind.
        const std::string restored = CopyOfInterrupted("restored");
        Restore(restored);
        files = ReadGameFiles(restored);
        EXPECT_TRUE(files == game_.Original())
            << "restore: " << DescribeDifference(files, game_.Original());
        EXPECT_FALSE(fs::exists(restored + "cestina-zaloha/zaloha.dat"));
        // And an installation over it gives what it gives on the original.
        const std::string updated = CopyOfInterrupted("updated");
        Install(game_, updated, 2);
        files = ReadGameFiles(updated);
        EXPECT_TRUE(files == game_.Translated(2))
            << "install: " << DescribeDifference(files, game_.Translated(2));
    }

    void CheckEveryPoint(bool kill) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(op.name);
            const std::string folder = game_.MakeGame(base_ + "game");
            op.prepare(game_, folder);
            const long total = CountMutations([&] { op.run(game_, folder); });
            ASSERT_GT(total, 10);
            RecordProperty(std::string(op.name) + (kill ? " (ended)" : " (failed)"),
                           std::to_string(total) + " points");
            for (long n = 1; n <= total; ++n) {
                ASSERT_TRUE(Interrupt(op, n, kill)) << "operation " << n << " of " << total;
                CheckRecovery(op, n);
                if (HasFailure()) {
                    return;  // one point's account is enough to read
                }
            }
        }
    }

    GameCase game_;
    // The folder under the case's root the runs work in ("work/" on a tmpfs, or the root).
    std::string base_;
#ifndef _WIN32
    std::unique_ptr<Tmpfs> work_;
#endif
};

TEST_F(InterruptionTest, AFailedWriteAtAnyPointIsMadeGoodByTheNextRunOrARestore) {
    CheckEveryPoint(false);
}

#ifndef _WIN32
TEST_F(InterruptionTest, AProcessEndedAtAnyPointIsMadeGoodByTheNextRunOrARestore) {
    CheckEveryPoint(true);
}
#endif

}  // namespace
