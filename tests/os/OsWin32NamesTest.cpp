// The Windows OS layer with paths the system's code page cannot spell and paths deeper than
// MAX_PATH: UTF-8 inside, UTF-16 at the system; and files that another handle holds, waited for
// and reported. Each case is checked against the system itself through the -W functions.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "InOutError.h"
#include "Os.h"
#include "PathInText.h"
#include "Probe.h"
#include "TempFolder.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                             wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// Whether the system, asked in UTF-16, sees a file or folder at `path` (in the "\\?\" form when
// it is deep).
bool SystemSees(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring DeepForm(const std::string& utf8) {
    return L"\\\\?\\" + Wide(utf8);
}

// A folder of the temporary folder named `name` (UTF-8), made and removed by the OS layer.
struct NamedCase {
    const char* label;
    std::string name;
};

const NamedCase kNames[] = {
    {"Czech letters",
     "Vorna \xC4\x8D"
     "esky"},                                              // Vorna česky
    {"Cyrillic", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B"},      // Игры
    {"Japanese", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},  // ゲーム
};

}  // namespace

TEST(OsWin32NamesTest, FoldersAndFilesNamedInAnyScriptAreTheSystemsOwnNames) {
    TempFolder temp;
    for (const NamedCase& c : kNames) {
        SCOPED_TRACE(c.label);
        const std::string folder = temp.Folder() + c.name;
        os::CreateFolder(folder);
        EXPECT_TRUE(SystemSees(Wide(folder))) << "the system sees another name";
        EXPECT_TRUE(os::FolderExists(folder + "\\"));
        const std::string file = folder + "\\" + c.name + ".dat";
        os::WriteFileOver("bytes", file);
        EXPECT_TRUE(SystemSees(Wide(file)));
        EXPECT_TRUE(os::FileExists(file));
        EXPECT_EQ(os::ReadWholeFile(file), "bytes");
        EXPECT_EQ(os::FilesIn(folder), std::vector<std::string>{c.name + ".dat"});
        EXPECT_TRUE(os::IsRegularFile(file));
        EXPECT_EQ(os::ReadSmallFile(file, 100), std::optional<std::string>("bytes"));
        EXPECT_EQ(os::EntriesIn(folder, 10), std::vector<std::string>{c.name + ".dat"});

        const std::string renamed = folder + "\\vorna.dat";
        os::RenameOver(file, renamed);
        EXPECT_FALSE(SystemSees(Wide(file)));
        EXPECT_TRUE(os::RemoveFile(renamed));
        EXPECT_FALSE(SystemSees(Wide(renamed)));

        const std::string before = os::CurrentFolder();
        os::SetCurrentFolder(folder);
        EXPECT_EQ(os::CurrentFolder(), folder);
        os::SetCurrentFolder(before);
        EXPECT_EQ(os::MayCreateFilesIn(folder), os::CreateAccess::Allowed);
    }
    std::vector<std::string> expected;
    for (const NamedCase& c : kNames) {
        expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(os::Subfolders(temp.Folder()), expected);
    for (const NamedCase& c : kNames) {
        os::RemoveFolder(temp.Folder() + c.name);
        EXPECT_FALSE(SystemSees(Wide(temp.Folder() + c.name)));
    }
}

TEST(OsWin32NamesTest, BytesThatAreNoUtf8AreAnInvalidFileName) {
    TempFolder temp;
    // "česky" in code page 1250: the bytes the -A functions took before.
    const std::string cp1250 = temp.Folder() +
                               "Vorna \xE8"
                               "esky";
    try {
        os::CreateFolder(cp1250);
        ADD_FAILURE() << "a folder was made";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kInvalidFilename);
    }
    EXPECT_THROW(os::FolderExists(cp1250), EInOutError);
    EXPECT_FALSE(os::IsFolderAt(cp1250));  // the finder: nothing there
}

// A game folder about 300 characters deep, with a Cyrillic name on the way: everything the run
// and the finder do there works, and the system sees the files where the program put them.
TEST(OsWin32NamesTest, PathsDeeperThanMaxPathWork) {
    TempFolder temp;
    std::string game = temp.Folder();
    for (int level = 0; game.size() < 300; ++level) {
        game += std::string(40, static_cast<char>('a' + level)) + "\\";
    }
    game += kNames[1].name + "\\";
    ASSERT_GT(Wide(game).size(), 300u);
    os::CreateFolders(game);
    EXPECT_TRUE(SystemSees(DeepForm(game)));
    EXPECT_TRUE(os::FolderExists(game));
    EXPECT_TRUE(os::IsFolderAt(game));
    const std::string file = game + "vorna.dat";
    os::WriteFileOver("game", file);
    EXPECT_TRUE(SystemSees(DeepForm(file)));
    EXPECT_TRUE(os::FileExists(file));
    EXPECT_EQ(os::ReadWholeFile(file), "game");
    EXPECT_EQ(os::ReadSmallFile(file, 100), std::optional<std::string>("game"));
    EXPECT_EQ(os::FilesIn(game), std::vector<std::string>{"vorna.dat"});
    EXPECT_EQ(os::MayCreateFilesIn(game), os::CreateAccess::Allowed);
    EXPECT_FALSE(os::IsHeldByAnotherProgram(file));
    // Relative parts and '/' are resolved before the "\\?\" form, which takes neither.
    const std::string roundabout = game + "..\\" + kNames[1].name + "/vorna.dat";
    EXPECT_EQ(os::ReadWholeFile(roundabout), "game");
    EXPECT_TRUE(os::RemoveFile(file));
    EXPECT_FALSE(SystemSees(DeepForm(file)));
}

namespace {

// A handle of this process on `path` with the sharing given, closed after `hold` on a thread of
// its own: another program's hold, as far as sharing goes (Windows checks it between any two
// handles).
class TimedHolder {
public:
    TimedHolder(const std::string& path, DWORD share, std::chrono::milliseconds hold)
        : handle_(::CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)),
          closer_([this, hold] {
              std::this_thread::sleep_for(hold);
              ::CloseHandle(handle_);
          }) {}
    ~TimedHolder() { closer_.join(); }
    TimedHolder(const TimedHolder&) = delete;
    TimedHolder& operator=(const TimedHolder&) = delete;
    bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
    std::thread closer_;
};

class RecordingWatcher final : public os::HeldFileWatcher {
public:
    void Waiting(const std::string& path) override { events.push_back("waiting " + path); }
    void WaitOver(const std::string& path) override { events.push_back("over " + path); }
    std::vector<std::string> events;
};

struct Operation {
    const char* name;
    void (*run)(const std::string& path);
};

const Operation kOperations[] = {
    {"open for update",
     [](const std::string& path) { os::File::Open(path, os::File::Access::Update).Close(); }},
    {"copy over", [](const std::string& path) { os::WriteFileOver("new", path); }},
    {"rename",
     [](const std::string& path) {
         os::RenameOver(path, path + ".moved");
         os::RenameOver(path + ".moved", path);
     }},
    {"remove", [](const std::string& path) { os::RemoveFile(path); }},
};

}  // namespace

TEST(OsWin32HeldFileTest, AShortHoldIsWaitedOutAndTheWatcherIsTold) {
    TempFolder temp;
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        const std::string path = temp.Write("vornam.exe", "old");
        RecordingWatcher watcher;
        os::WatchHeldFiles(&watcher);
        const auto start = std::chrono::steady_clock::now();
        {
            TimedHolder holder(path, FILE_SHARE_READ, std::chrono::milliseconds(300));
            ASSERT_TRUE(holder.Holds());
            EXPECT_NO_THROW(operation.run(path));
        }
        os::WatchHeldFiles(nullptr);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(250));
        EXPECT_LT(waited, std::chrono::seconds(4));
        EXPECT_EQ(watcher.events, (std::vector<std::string>{"waiting " + path, "over " + path}));
        os::RemoveFile(path);
    }
}

TEST(OsWin32HeldFileTest, AHoldLongerThanTheWaitIsAHeldFileError) {
    TempFolder temp;
    const std::string path = temp.Write("vorna.dat", "old");
    const auto start = std::chrono::steady_clock::now();
    TimedHolder holder(path, FILE_SHARE_READ, std::chrono::seconds(7));
    ASSERT_TRUE(holder.Holds());
    try {
        os::File::Open(path, os::File::Access::Update);
        ADD_FAILURE() << "opened";
    } catch (const EInOutError& error) {
        EXPECT_TRUE(os::IsHeldFileError(error));
        EXPECT_EQ(error.SystemError(), ERROR_SHARING_VIOLATION);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    EXPECT_LT(waited, std::chrono::milliseconds(6900));
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// What the run's check before its note sees: only what keeps writing, replacing and removing
// from working counts as held; a read-only file is left to the step that meets it.
TEST(OsWin32HeldFileTest, HeldMeansWritingReplacingOrRemovingIsShutOut) {
    TempFolder temp;
    const struct {
        const char* label;
        DWORD share;
        bool held;
    } cases[] = {
        {"the game: sharing reading", FILE_SHARE_READ, true},
        {"sharing reading and writing, not deletion", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"sharing everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = temp.Write("vornam.exe", "game");
        TimedHolder holder(path, c.share, std::chrono::seconds(6));
        ASSERT_TRUE(holder.Holds());
        EXPECT_EQ(os::IsHeldByAnotherProgram(path), c.held);
    }
    EXPECT_FALSE(os::IsHeldByAnotherProgram(temp.File("missing.dat")));
    const std::string readOnly = temp.Write("qorgen.dat", "game");
    ASSERT_TRUE(::SetFileAttributesW(Wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(os::IsHeldByAnotherProgram(readOnly));
    ::SetFileAttributesW(Wide(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(OsWin32ConsoleTest, AStreamThatIsNoConsoleTakesEachPathInUtf8) {
    TempFolder temp;
    const std::string path = temp.File("out.txt");
    std::FILE* stream = _wfopen(Wide(path).c_str(), L"wb");
    ASSERT_NE(stream, nullptr);
    os::WriteProgramText(stream, "Slozka (" + os::NamedPath("C:\\" + kNames[1].name) + ")\n");
    std::fclose(stream);
    EXPECT_EQ(os::ReadWholeFile(path), "Slozka (C:\\" + kNames[1].name + ")\n");
}
