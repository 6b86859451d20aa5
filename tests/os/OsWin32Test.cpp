// Behaviour of the OS layer that belongs to Windows: sharing modes, the system's own error
// numbers, the read-only attribute, the reservation, drive roots, and the clock that the thread
// library runs on.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "InOutError.h"
#include "Os.h"
#include "TempFolder.h"

// Declared here, as the thread library declares it: the headers leave out what came after
// Windows XP.
extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

namespace {

// Records what a failed open reported so that the checks can run after the catch block.
struct ExpectedError {
    int code;
    int systemError;
    std::string message;
};

// The File from a successful Open is a temporary, closed at the end of the statement.
ExpectedError OpenError(const std::string& path, os::File::Access access) {
    try {
        os::File::Open(path, access);
    } catch (const EInOutError& error) {
        return {error.Code(), error.SystemError(), error.Message()};
    }
    // A successful open is reported as code 0 with the message "opened", and that pair fails each
    // check made against a real error.
    return {0, 0, "opened"};
}

// The system's number is not checked here; callers check it separately where it matters.
void ExpectError(const ExpectedError& actual, int code, const std::string& message) {
    EXPECT_EQ(actual.code, code);
    EXPECT_EQ(actual.message, message);
}

// A sharing violation: outside the table, the system's number 32 in the message.
void ExpectSharingViolation(const ExpectedError& actual) {
    ExpectError(actual, EInOutError::kUnmappedSystemError, "I/O error 32");
    // The number is checked apart from the text, against the Windows constant.
    EXPECT_EQ(actual.systemError, ERROR_SHARING_VIOLATION);
}

// A handle of another program that shares nothing.
class ExclusiveHolder {
public:
    // Share mode 0 with read and write access: while this handle is open, every other open of the
    // file fails with a sharing violation. Because of OPEN_EXISTING, a missing file leaves
    // INVALID_HANDLE_VALUE, and Holds is false.
    explicit ExclusiveHolder(const std::string& path)
        : handle_(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    // Only a handle that actually opened is closed.
    ~ExclusiveHolder() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    // Copying is deleted, so the handle has a single owner and is closed once.
    ExclusiveHolder(const ExclusiveHolder&) = delete;
    ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;
    bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A helper that uses ASSERT_TRUE must return void, and a failed assertion returns only from this
// helper.
void SetReadOnlyAttribute(const std::string& path) {
    // The attributes are set to read-only alone, replacing the ones the file had.
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
}

// Several system errors fold into one code. ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL both give
// 101, and four name or path errors give 3. Errors with no entry give kUnmappedSystemError and
// "I/O error" followed by the number.
TEST(OsWin32ErrorTest, SystemErrorNumbersTranslateToTheTable) {
    constexpr int kUnmapped = EInOutError::kUnmappedSystemError;
    struct Case {
        int systemError;
        int code;
        const char* message;
    };
    constexpr Case kCases[] = {
        {ERROR_FILE_NOT_FOUND, 2, "File not found"},
        {ERROR_PATH_NOT_FOUND, 3, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
        {ERROR_ACCESS_DENIED, 5, "File access denied"},
        {ERROR_DISK_FULL, 101, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
        {ERROR_INVALID_NAME, 3, "Invalid filename"},
        {ERROR_FILENAME_EXCED_RANGE, 3, "Invalid filename"},
        {ERROR_BAD_PATHNAME, 3, "Invalid filename"},
        {ERROR_SHARING_VIOLATION, kUnmapped, "I/O error 32"},
        {ERROR_LOCK_VIOLATION, kUnmapped, "I/O error 33"},
        {ERROR_NEGATIVE_SEEK, kUnmapped, "I/O error 131"},
        {ERROR_INVALID_PARAMETER, kUnmapped, "I/O error 87"},
        // System numbers that coincide with the table's own codes keep the system's meaning.
        {100, kUnmapped, "I/O error 100"},
        {101, kUnmapped, "I/O error 101"},
        {106, kUnmapped, "I/O error 106"},
    };
    for (const Case& c : kCases) {
        const EInOutError error = os::ErrorFromSystem(c.systemError);
        EXPECT_EQ(error.Code(), c.code) << "system error " << c.systemError;
        // In every case the system's number is kept next to the code.
        EXPECT_EQ(error.SystemError(), c.systemError);
        EXPECT_EQ(error.Message(), c.message) << "system error " << c.systemError;
    }
}

TEST(OsWin32FileTest, FileHeldWithoutSharingIsTheSystemsErrorNumber) {
    TempFolder folder;
    const std::string game = folder.Write("vornam.exe", "MZ");
    ExclusiveHolder holder(game);
    ASSERT_TRUE(holder.Holds());
    ExpectSharingViolation(OpenError(game, os::File::Access::Update));
    // The holder shares nothing, so even a ReadShared open is refused.
    ExpectSharingViolation(OpenError(game, os::File::Access::ReadShared));
    const std::string source = folder.Write("sound.int", "new");
    try {
        // Replacing the file runs into the same refusal and reports the system's number 32 as
        // well.
        os::CopyFileOver(source, game);
        ADD_FAILURE() << "replaced a file held without sharing";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "I/O error 32");
        EXPECT_EQ(error.SystemError(), ERROR_SHARING_VIOLATION);
    }
}

TEST(OsWin32FileTest, OthersMayReadAndWriteTheGameFileMeanwhile) {
    TempFolder folder;
    const std::string game = folder.Write("vorna.dat", "abcd");
    // Two Update handles on one file can only coexist if an Update open shares both reading and
    // writing. Otherwise the second open would fail with a sharing violation.
    os::File first = os::File::Open(game, os::File::Access::Update);
    os::File second = os::File::Open(game, os::File::Access::Update);
    ASSERT_EQ(first.WriteAt(1, "B", 1), 1u);
    char byte = 0;
    ASSERT_EQ(second.ReadAt(1, &byte, 1), 1u);
    EXPECT_EQ(byte, 'B');  // nothing buffered: the other handle sees the byte at once
    // The path is read while both handles are still open.
    EXPECT_EQ(ReadFileBytes(game), "aBcd");
}

TEST(OsWin32FileTest, OthersMayReadAScriptMeanwhileButNotWriteIt) {
    TempFolder folder;
    const std::string script = folder.Write("int/vornam.int", "4\r\n");
    os::File reading = os::File::Open(script, os::File::Access::ReadShared);
    // A second reader is let in while writers are refused, so a ReadShared handle shares reading
    // only.
    EXPECT_NO_THROW(os::File::Open(script, os::File::Access::ReadShared));
    ExpectSharingViolation(OpenError(script, os::File::Access::Update));
    ExpectSharingViolation(OpenError(script, os::File::Access::Replace));
}

TEST(OsWin32FileTest, NegativeSeekIsSystemError131) {
    TempFolder folder;
    os::File file = os::File::Open(folder.Write("vorna.dat", "0123"), os::File::Access::Update);
    try {
        file.Seek(-1);
        FAIL() << "a negative seek was accepted";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kUnmappedSystemError);
        EXPECT_EQ(error.SystemError(), ERROR_NEGATIVE_SEEK);
        EXPECT_EQ(error.Message(), "I/O error 131");
    }
    // A negative offset throws even with a null buffer and a length of 0.
    EXPECT_THROW(file.ReadAt(-1, nullptr, 0), EInOutError);
}

TEST(OsWin32FileTest, PositionedAccessLeavesTheFilePositionAlone) {
    TempFolder folder;
    os::File file =
        os::File::Open(folder.Write("vorna.dat", "0123456789"), os::File::Access::Update);
    file.Seek(2);
    char byte = 0;
    ASSERT_EQ(file.ReadAt(7, &byte, 1), 1u);
    ASSERT_EQ(file.WriteAt(8, "x", 1), 1u);
    EXPECT_EQ(file.ReadAt(10, &byte, 1), 0u);  // past the end: nothing, and no error
    // Neither ReadAt nor WriteAt moved position 2, so Read returns '2'.
    ASSERT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, '2');
}

TEST(OsWin32FileTest, ReadOnlyAttributeIsRefusedForWriting) {
    TempFolder folder;
    const std::string game = folder.Write("vornam.exe", "MZ");
    const std::string target = folder.Write("sound.ltx", "old");
    const std::string source = folder.Write("sound.int", "new");
    SetReadOnlyAttribute(game);
    SetReadOnlyAttribute(target);
    // Both writing modes are refused with code 5, while reading below still works.
    ExpectError(OpenError(game, os::File::Access::Update), 5, "File access denied");
    ExpectError(OpenError(game, os::File::Access::Replace), 5, "File access denied");
    EXPECT_NO_THROW(os::File::Open(game, os::File::Access::ReadShared));
    try {
        os::CopyFileOver(source, target);
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const EInOutError& error) {
        // The copy meets the same read-only target and reports code 5.
        EXPECT_EQ(error.Code(), 5);
    }
    // Neither refused open changed a byte of either file.
    EXPECT_EQ(ReadFileBytes(game), "MZ");
    EXPECT_EQ(ReadFileBytes(target), "old");
}

// Windows sets the space aside; Wine (8.0) has no way to (the native call answers "not
// implemented") and refuses, with the system's number for that, and the block routine then
// writes record by record. Either way the file keeps its size and its bytes.
TEST(OsWin32FileTest, ReserveKeepsTheSizeAndTheBytes) {
    TempFolder folder;
    const std::string path = folder.Write("vorna.dat", "0123456789");
    os::File file = os::File::Open(path, os::File::Access::Update);
    file.Reserve(5, 3);  // inside the file: nothing to ask for
    // A zero length asks for nothing and must not throw.
    file.Reserve(20, 0);
    try {
        // One MiB past the end may be refused. A refusal must carry a system number, and either
        // way the size below stays 10.
        file.Reserve(10, 1 << 20);
    } catch (const EInOutError& error) {
        EXPECT_NE(error.SystemError(), 0) << error.Message();  // the status, translated
    }
    EXPECT_EQ(file.Size(), 10);
    // The write lands at offset 10, right after the original bytes, so no reserved space shows up
    // as bytes.
    EXPECT_EQ(file.WriteAt(10, "abc", 3), 3u);
    file.Close();
    EXPECT_EQ(ReadFileBytes(path), "0123456789abc");
}

TEST(OsWin32FileTest, FolderIsNoFile) {
    TempFolder folder;
    folder.Write("vorna/vorna.dat", "x");
    // Opening a folder for Update gives code 5, not a code for something missing.
    ExpectError(OpenError(folder.File("vorna"), os::File::Access::Update), 5, "File access denied");
}

TEST(OsWin32PathTest, NamesAreMatchedWithoutRegardToCase) {
    TempFolder folder;
    folder.Write("VORNA.DAT", "x");
    // Nothing named int exists in the folder, so the relative part comes back appended to the
    // folder as given.
    EXPECT_EQ(os::ResolveIgnoringCase(folder.Folder(), "int\\vorna.int"),
              folder.Folder() + "int\\vorna.int");
    // The file was written as VORNA.DAT, and lower-case and mixed-case spellings reach it.
    EXPECT_TRUE(os::FileExists(folder.Folder() + "vorna.dat"));
    EXPECT_EQ(os::File::Open(folder.Folder() + "Vorna.Dat", os::File::Access::Update).Size(), 1);
}

TEST(OsWin32PathTest, DriveRootsAreVolumesAndTheirOwnCurrentFolder) {
    const std::vector<std::string> volumes = os::Volumes();
    ASSERT_FALSE(volumes.empty());
    for (const std::string& volume : volumes) {
        // Each volume is three characters: a drive letter, then ":\".
        ASSERT_EQ(volume.size(), 3u) << volume;
        EXPECT_EQ(volume.substr(1), ":\\") << volume;
    }
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), "C:\\"), volumes.end());

    const std::string before = os::CurrentFolder();
    os::SetCurrentFolder("C:\\");
    EXPECT_EQ(os::CurrentFolder(), "C:\\");  // a root keeps its separator
    const std::vector<std::string> subfolders = os::Subfolders("C:\\");
    EXPECT_NE(std::find(subfolders.begin(), subfolders.end(), "windows"), subfolders.end());
    os::SetCurrentFolder(before);
    EXPECT_EQ(os::CurrentFolder(), before);
}

TEST(OsWin32FileTest, ErrorsOfTheTableKeepTheSystemsNumber) {
    TempFolder folder;
    const ExpectedError missingFile =
        OpenError(folder.File("vorna.dat"), os::File::Access::ReadShared);
    // The table's code and message come with the system's own number kept beside them.
    ExpectError(missingFile, 2, "File not found");
    EXPECT_EQ(missingFile.systemError, ERROR_FILE_NOT_FOUND);
    const ExpectedError missingFolder =
        OpenError(folder.File("nowhere\\vorna.dat"), os::File::Access::ReadShared);
    ExpectError(missingFolder, 3, "Invalid filename");
    EXPECT_EQ(missingFolder.systemError, ERROR_PATH_NOT_FOUND);
}

TEST(OsWin32PathTest, MissingFolderCannotBecomeCurrentOrBeListed) {
    TempFolder folder;
    const std::string missing = folder.Folder() + "nowhere";
    try {
        // A missing folder made current reports code 2, where an open below a missing folder gave
        // 3.
        os::SetCurrentFolder(missing);
        ADD_FAILURE() << "changed into a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), 2);
    }
    EXPECT_THROW(os::Subfolders(missing), EInOutError);
    // A fresh temporary folder has no subfolders, and the empty list raises no error.
    EXPECT_TRUE(os::Subfolders(folder.Folder()).empty());
}

TEST(OsWin32PathTest, ExecutableFolderAndHomeFolder) {
    const std::string folder = os::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // os_tests.exe is this test program's own file name.
    EXPECT_TRUE(os::FileExists(folder + "os_tests.exe"));
    const char* profile = std::getenv("USERPROFILE");
    ASSERT_NE(profile, nullptr);
    // HomeFolder must return the value of USERPROFILE unchanged.
    EXPECT_EQ(os::HomeFolder(), profile);
    EXPECT_EQ(os::PathSeparator(), '\\');
}

// The program's GetTickCount64 is its own (Windows XP has none): it counts milliseconds, and the
// thread library's timed waits, which it times, last as long as asked.
TEST(OsWin32ClockTest, TickCountIsTheProgramsOwnAndCountsMilliseconds) {
    // If kernel32 exports no GetTickCount64, GetProcAddress gives null and the two addresses still
    // differ. Casting both to void(*)() gives them one pointer type to compare.
    const FARPROC system = ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetTickCount64");
    EXPECT_NE(reinterpret_cast<void (*)()>(&GetTickCount64), reinterpret_cast<void (*)()>(system));
    const ULONGLONG before = GetTickCount64();
    ::Sleep(200);
    // Elapsed milliseconds, by unsigned subtraction of the two readings.
    const ULONGLONG elapsed = GetTickCount64() - before;
    EXPECT_GE(elapsed, 150u);    // the system timer's steps are 10 to 16 ms
    EXPECT_LT(elapsed, 20000u);  // not microseconds; a slow emulator may take seconds
}

TEST(OsWin32ClockTest, TimedWaitsOfTheThreadLibraryLastAsLongAsAsked) {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    const auto start = std::chrono::steady_clock::now();
    // The predicate is always false, so a spurious wakeup only makes the wait continue, and
    // wait_for returns false at the timeout.
    EXPECT_FALSE(never.wait_for(lock, std::chrono::milliseconds(200), [] { return false; }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The check allows 10 ms less than the 200 asked for.
    EXPECT_GE(elapsed, std::chrono::milliseconds(190));
    EXPECT_LT(elapsed, std::chrono::seconds(20));
}

}  // namespace

namespace {

// The arguments the system splits `line` into, as a started program's run-time library does.
std::vector<std::string> SplitBySystem(const std::string& line) {
    // Each char is widened by its value, which gives the right UTF-16 only for ASCII.
    const std::wstring wide(line.begin(), line.end());  // plain ASCII here
    // A program name first: CommandLineToArgvW reads the first word by other rules.
    int count = 0;
    // The array comes from one allocation that LocalFree releases below. words[0] is the prefixed
    // program name, which the loop skips by starting at 1.
    LPWSTR* words = ::CommandLineToArgvW((L"program.exe " + wide).c_str(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const std::wstring word(words[i]);
        // Each wide character is narrowed back by value, which is exact for ASCII.
        arguments.emplace_back(word.begin(), word.end());
    }
    ::LocalFree(words);
    return arguments;
}

}  // namespace

TEST(OsWin32ArgumentsTest, TheSystemSplitsTheCommandLineIntoTheSameArguments) {
    // The cases include an empty argument, a space inside an argument, trailing backslashes and a
    // backslash pair before a quote. Each must come back from the system unchanged.
    const std::vector<std::vector<std::string>> cases = {
        {"--elevated", "C:\\Program Files (x86)\\Vorna\\"},
        {"--elevated", "C:\\vorna\\"},
        {"--elevated", "\\\\server\\share\\hry a jine\\"},
        {"a\"b", "c\\\\\"d\\", "", "e f"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        EXPECT_EQ(SplitBySystem(os::WindowsCommandLine(arguments)), arguments)
            << os::WindowsCommandLine(arguments);
    }
}

// Wine counts every process as elevated; the switch stands for a limited token and for Windows
// XP, which knows no elevation.
TEST(OsWin32RightsTest, TheElevationTestSwitchAnswersForTheToken) {
    const struct {
        const char* value;
        os::Elevation elevation;
    } cases[] = {{"limited", os::Elevation::NotElevated}, {"unknown", os::Elevation::Unknown}};
    for (const auto& c : cases) {
        // The switch's value stands in for the token's answer: "limited" gives NotElevated, and
        // "unknown" gives Unknown.
        _putenv_s("VORNA_TEST_ELEVATION", c.value);
        EXPECT_EQ(os::ProcessElevation(), c.elevation) << c.value;
    }
    // _putenv_s with an empty value removes the variable, so later calls are answered by the real
    // token.
    _putenv_s("VORNA_TEST_ELEVATION", "");
    // CanStartElevated must answer true once the switch is removed.
    EXPECT_TRUE(os::CanStartElevated());
}

TEST(OsWin32RightsTest, ARefusedPromptChangesNothingAndTheCallIsRecorded) {
    TempFolder folder;
    const std::string record = folder.File("runas.txt");
    // "cancel:" followed by a path makes StartProgramElevated return false, as if the prompt had
    // been refused, and write what it would have started to that file.
    _putenv_s("VORNA_TEST_RUNAS", ("cancel:" + record).c_str());
    EXPECT_FALSE(os::StartProgramElevated("C:\\Program Files\\instalator.exe",
                                          {"--elevated", "C:\\Program Files (x86)\\Vorna\\"}));
    _putenv_s("VORNA_TEST_RUNAS", "");
    // The record holds the verb runas, then the program, then the arguments as WindowsCommandLine
    // quotes them, each on its own line.
    EXPECT_EQ(folder.Read("runas.txt"),
              "runas\nC:\\Program Files\\instalator.exe\n"
              R"("--elevated" "C:\Program Files (x86)\Vorna\\")"
              "\n");
}
