// One run at a time in a folder: os::FolderLock between locks of one process and between
// processes, a killed holder's lock, and no file left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FolderLock.h"
#include "InOutError.h"
#include "Os.h"
#include "TempFolder.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Mode = os::FolderLock::Mode;
constexpr const char* kLockName = "test.lock";

std::optional<os::FolderLock> Take(const TempFolder& folder, Mode mode) {
    return os::FolderLock::TryTake(folder.Folder(), kLockName, mode);
}

// Everything in the folder, files and folders, hidden ones included.
std::vector<std::string> Entries(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

const char* NameOf(Mode mode) {
    return mode == Mode::Exclusive ? "exclusive" : "shared";
}

struct Pair {
    Mode held;
    Mode asked;
    bool granted;
};
constexpr Pair kPairs[] = {
    {Mode::Exclusive, Mode::Exclusive, false},
    {Mode::Exclusive, Mode::Shared, false},
    {Mode::Shared, Mode::Exclusive, false},
    {Mode::Shared, Mode::Shared, true},
};

TEST(FolderLockTest, AModeExcludesWhatItMustAndLeavesNoFile) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(std::string(NameOf(pair.held)) + " then " + NameOf(pair.asked));
        TempFolder folder;
        {
            const auto first = Take(folder, pair.held);
            ASSERT_TRUE(first.has_value());
            const auto second = Take(folder, pair.asked);
            EXPECT_EQ(second.has_value(), pair.granted);
        }
        // Both gone: the folder takes any lock again, and holds nothing of them.
        EXPECT_TRUE(Take(folder, Mode::Exclusive).has_value());
        EXPECT_EQ(Entries(folder), std::vector<std::string>{});
    }
}

TEST(FolderLockTest, TheLastOfSeveralSharedHoldersStillExcludes) {
    TempFolder folder;
    std::optional<os::FolderLock> first = Take(folder, Mode::Shared);
    std::optional<os::FolderLock> second = Take(folder, Mode::Shared);
    ASSERT_TRUE(first && second);
    // The first holder goes while the second still reads (on Windows the file is then pending
    // deletion and refuses every open).
    first.reset();
    EXPECT_FALSE(Take(folder, Mode::Exclusive).has_value());
    second.reset();
    EXPECT_TRUE(Take(folder, Mode::Exclusive).has_value());
    EXPECT_EQ(Entries(folder), std::vector<std::string>{});
}

TEST(FolderLockTest, MovedLockIsHeldOnceAndReplacedLockIsGivenUp) {
    TempFolder folder;
    TempFolder other;
    std::optional<os::FolderLock> taken = Take(folder, Mode::Exclusive);
    ASSERT_TRUE(taken);
    os::FolderLock moved = std::move(*taken);
    taken.reset();  // the moved-from object gives nothing up
    EXPECT_FALSE(Take(folder, Mode::Shared).has_value());
    std::optional<os::FolderLock> second = Take(other, Mode::Exclusive);
    ASSERT_TRUE(second);
    moved = std::move(*second);  // gives up the first folder's lock, holds the other's
    EXPECT_TRUE(Take(folder, Mode::Exclusive).has_value());
    EXPECT_FALSE(Take(other, Mode::Shared).has_value());
}

TEST(FolderLockTest, MissingFolderRaises) {
    TempFolder folder;
    for (const Mode mode : {Mode::Exclusive, Mode::Shared}) {
        SCOPED_TRACE(NameOf(mode));
        try {
            os::FolderLock::TryTake(folder.File("missing"), kLockName, mode);
            ADD_FAILURE() << "locked a missing folder";
        } catch (const EInOutError& error) {
            EXPECT_TRUE(error.Code() == EInOutError::kFileNotFound ||
                        error.Code() == 3 /* path not found on Windows */)
                << error.Code() << " " << error.Message();
        }
        EXPECT_FALSE(fs::exists(folder.File("missing")));
    }
}

// folder_lock_holder, beside this program, holding a folder's lock in another process until it
// is killed.
class Holder {
public:
    Holder(const TempFolder& folder, const TempFolder& scratch, Mode mode)
        : ready_(scratch.File(std::string("ready-") + NameOf(mode))) {
#ifdef _WIN32
        const std::string program = os::ExecutableFolder() + "folder_lock_holder.exe";
        std::string line = "\"" + program + "\" \"" + folder.Folder() + ".\" " + NameOf(mode) +
                           " \"" + ready_ + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_)) {
            ADD_FAILURE() << "CreateProcess failed: " << ::GetLastError();
            return;
        }
        ::CloseHandle(process_.hThread);
        started_ = true;
#else
        const std::string program = os::ExecutableFolder() + "folder_lock_holder";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(program.c_str(), program.c_str(), folder.Folder().c_str(), NameOf(mode),
                    ready_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        started_ = pid_ > 0;
#endif
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
        Kill();
    }

    // Waits (at most a few minutes: a cold Wine start) until the holder has the lock.
    bool Ready() const {
        for (int i = 0; started_ && i < 3000; ++i) {
            if (fs::exists(ready_)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Ends the holder as a kill does: nothing of it runs any more.
    void Kill() {
        if (!started_) {
            return;
        }
        started_ = false;
#ifdef _WIN32
        ::TerminateProcess(process_.hProcess, 9);
        ::WaitForSingleObject(process_.hProcess, INFINITE);
        ::CloseHandle(process_.hProcess);
#else
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
#endif
    }

private:
    std::string ready_;
    bool started_ = false;
#ifdef _WIN32
    PROCESS_INFORMATION process_ = {};
#else
    pid_t pid_ = -1;
#endif
};

TEST(FolderLockTest, AnotherProcessIsExcludedUntilItIsKilled) {
    for (const Mode mode : {Mode::Exclusive, Mode::Shared}) {
        SCOPED_TRACE(std::string("the other process holds it ") + NameOf(mode));
        TempFolder folder;
        TempFolder scratch;
        Holder holder(folder, scratch, mode);
        ASSERT_TRUE(holder.Ready());
        EXPECT_FALSE(Take(folder, Mode::Exclusive).has_value());
        EXPECT_EQ(Take(folder, Mode::Shared).has_value(), mode == Mode::Shared);
        holder.Kill();
        // The system gave the killed process's lock up, and removed what it made for it.
        EXPECT_TRUE(Take(folder, Mode::Exclusive).has_value());
        EXPECT_EQ(Entries(folder), std::vector<std::string>{});
    }
}

}  // namespace
