// Behaviour of the POSIX implementation: error translation, letter case, limits of the system.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CopyWay.h"
#include "FileSizeLimit.h"
#include "InOutError.h"
#include "Os.h"
#include "TempFolder.h"
#include "Tmpfs.h"

extern char** environ;

namespace {

constexpr const char* kPathReport = "VORNA_TEST_EXECUTABLE_PATH_TO";

// This test program run through the system's loader, as the bundle's launcher runs the program,
// with VORNA_PROGRAM_FILE set to `named`: what ExecutablePath() said there.
std::string ExecutablePathThroughLoader(const TempFolder& folder, const std::string& named) {
    const std::string report = (folder.Path() / "report").string();
    std::string loader = "/lib64/ld-linux-x86-64.so.2";
    std::string self = os::ExecutablePath();
    std::string filter = "--gtest_filter=OsPosixTest.TheLauncherNamesTheProgramOnlyThroughALoader";
    char* argv[] = {loader.data(), self.data(), filter.data(), nullptr};
    std::vector<std::string> strings = {std::string(kPathReport) + "=" + report,
                                        "VORNA_PROGRAM_FILE=" + named};
    std::vector<char*> env;
    for (std::string& entry : strings) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, loader.c_str(), nullptr, nullptr, argv, env.data()) != 0) {
        return "(not started)";
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return os::FileExists(report) ? os::ReadWholeFile(report) : "(no report)";
}

TEST(OsPosixTest, TheLauncherNamesTheProgramOnlyThroughALoader) {
    if (const char* report = std::getenv(kPathReport); report != nullptr) {
        std::FILE* out = std::fopen(report, "w");
        ASSERT_NE(out, nullptr);
        std::fputs(os::ExecutablePath().c_str(), out);
        std::fclose(out);  // the run through the loader
        return;
    }
    TempFolder folder;
    const std::string bundle = folder.Write("cestina-vorna-linux", "launcher");
    const std::string self = os::ExecutablePath();
    // Not through a loader, the variable is no one's word.
    ::setenv("VORNA_PROGRAM_FILE", bundle.c_str(), 1);
    EXPECT_EQ(os::ExecutablePath(), self);
    ::unsetenv("VORNA_PROGRAM_FILE");

    EXPECT_EQ(ExecutablePathThroughLoader(folder, bundle), bundle);
    // Through the loader, a name that is not a regular file, or a relative one, leaves the
    // loader's own.
    const std::string loader = std::filesystem::canonical("/lib64/ld-linux-x86-64.so.2").string();
    for (const std::string& named :
         {folder.Path().string(), (folder.Path() / "missing").string(), std::string("relative")}) {
        SCOPED_TRACE(named);
        EXPECT_EQ(ExecutablePathThroughLoader(folder, named), loader);
    }
}

TEST(OsPosixTest, SystemErrorsTranslateToTheInstallersNumbering) {
    const struct {
        int systemError;
        int code;
        const char* message;
    } cases[] = {
        {ENOENT, 2, "File not found"},
        {ENOTDIR, 3, "Invalid filename"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},
        // The system's own numbers that mean something else in the table show their number in
        // the message but take neither the table's code nor its message.
        {EIO, EInOutError::kUnmappedSystemError, "I/O error 5"},
        {EINTR, EInOutError::kUnmappedSystemError, "I/O error 4"},
        {ESRCH, EInOutError::kUnmappedSystemError, "I/O error 3"},
        {EINVAL, EInOutError::kUnmappedSystemError, "I/O error 22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemError);
        const EInOutError error = os::ErrorFromSystem(c.systemError);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_EQ(error.SystemError(), c.systemError);
        EXPECT_EQ(error.Message(), c.message);
    }
}

TEST(OsPosixTest, OpensTheOneEntryThatDiffersOnlyInCase) {
    TempFolder folder;
    folder.Write("VORNA.DAT", "upper");
    os::File file = os::File::Open(folder.File("vorna.dat"), os::File::Access::Update);
    EXPECT_EQ(file.Size(), 5);
    EXPECT_TRUE(os::FileExists(folder.File("Vorna.Dat")));
}

TEST(OsPosixTest, ExactNameWinsAndAmbiguousCaseIsNotGuessed) {
    TempFolder folder;
    folder.Write("vorna.dat", "exact");
    folder.Write("VORNA.DAT", "upper!");
    const std::string source = folder.Write("sound.int", "new");
    EXPECT_EQ(os::File::Open(folder.File("vorna.dat"), os::File::Access::ReadShared).Size(), 5);
    EXPECT_EQ(os::File::Open(folder.File("VORNA.DAT"), os::File::Access::ReadShared).Size(), 6);
    // Neither name is the one asked for: every way in refuses, naming both.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"FileExists", [&] { os::FileExists(folder.File("Vorna.dat")); }},
        {"Open", [&] { os::File::Open(folder.File("Vorna.dat"), os::File::Access::Update); }},
        {"Resolve", [&] { os::ResolveIgnoringCase(folder.Folder(), "Vorna.dat"); }},
        {"CopyFileOver", [&] { os::CopyFileOver(source, folder.File("Vorna.dat")); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        try {
            way();
            ADD_FAILURE() << "not refused";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kInvalidFilename);
            EXPECT_NE(error.Message().find("VORNA.DAT a vorna.dat"), std::string::npos)
                << error.Message();
        }
    }
    EXPECT_EQ(folder.Read("vorna.dat"), "exact");
    EXPECT_EQ(folder.Read("VORNA.DAT"), "upper!");
    EXPECT_FALSE(std::filesystem::exists(folder.File("Vorna.dat")));
}

TEST(OsPosixTest, ResolvesEveryNameOfARelativePathIgnoringCase) {
    TempFolder folder;
    folder.Write("INT/Vorna.Int", "script");
    EXPECT_EQ(os::ResolveIgnoringCase(folder.Folder(), "int/vorna.int"),
              folder.Folder() + "INT/Vorna.Int");
    // A missing name keeps the rest as written, so opening it reports the missing file.
    EXPECT_EQ(os::ResolveIgnoringCase(folder.Folder(), "int/sound.int"),
              folder.Folder() + "INT/sound.int");
    EXPECT_EQ(os::ResolveIgnoringCase(folder.Folder(), "none/sound.int"),
              folder.Folder() + "none/sound.int");
}

TEST(OsPosixTest, CopyReplacesTheTargetWhateverTheCaseOfItsName) {
    TempFolder folder;
    const std::string source = folder.Write("sound.int", "new");
    folder.Write("game/SOUND.LTX", "old");
    os::CopyFileOver(source, folder.File("game/sound.ltx"));
    EXPECT_EQ(folder.Read("game/SOUND.LTX"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder.File("game/sound.ltx")));
}

// Root writing into a folder of another user, as an installation run with sudo does: what
// replaces a file keeps its owner, group and mode; what is new takes the folder's owner and group.
TEST(OsPosixTest, RootKeepsTheOwnersOfAnotherUsersFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving files to another user needs root";
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t user = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    TempFolder folder;
    const std::string source = folder.Write("sound.int", "new");
    ::chmod(source.c_str(), 0755);
    const std::string game = folder.File("game/");
    std::filesystem::create_directories(game);
    ASSERT_EQ(::chown(game.c_str(), user, group), 0);
    const std::string kept = folder.Write("game/SOUND.LTX", "old");
    ASSERT_EQ(::chown(kept.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);

    struct Case {
        const char* name;
        std::function<void()> write;
        std::string path;
        mode_t mode;  // 0: not asked
    };
    const std::vector<Case> cases = {
        {"a copy over a file", [&] { os::CopyFileOver(source, game + "sound.ltx"); },
         game + "SOUND.LTX", 0640},
        {"bytes over a file", [&] { os::WriteFileOver("again", game + "sound.ltx"); },
         game + "SOUND.LTX", 0640},
        {"a new copy of a program", [&] { os::CopyFileOver(source, game + "odinstalovat"); },
         game + "odinstalovat", 0755},
        {"a new folder", [&] { os::CreateFolder(game + "cestina-zaloha"); },
         game + "cestina-zaloha", 0},
        {"a new file written durably",
         [&] { os::WriteFileDurably(game + "cestina-zaloha/", "zaloha.dat", "backup"); },
         game + "cestina-zaloha/zaloha.dat", 0},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        one.write();
        struct stat info {};
        ASSERT_EQ(::stat(one.path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user);
        EXPECT_EQ(info.st_gid, group);
        if (one.mode != 0) {
            EXPECT_EQ(info.st_mode & 07777, one.mode);
        }
    }
    EXPECT_EQ(folder.Read("game/SOUND.LTX"), "again");
    EXPECT_FALSE(std::filesystem::exists(game + "sound.ltx"));
}

TEST(OsPosixTest, FullDiskIsDiskFull) {
    os::File full = os::File::Open("/dev/full", os::File::Access::Update);
    try {
        full.WriteAt(0, "x", 1);
        FAIL() << "wrote to a full disk";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), 101);
        EXPECT_EQ(error.Message(), "Disk full");
    }
}

TEST(OsPosixTest, ReserveKeepsTheSizeAndTheBytes) {
    TempFolder folder;
    const std::string path = folder.Write("game.dat", "0123456789");
    os::File file = os::File::Open(path, os::File::Access::Update);
    file.Reserve(10, 1 << 20);
    file.Reserve(5, 3);  // inside the file: nothing to do
    file.Reserve(20, 0);
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.WriteAt(10, "abc", 3), 3u);
    file.Close();
    EXPECT_EQ(ReadFileBytes(path), "0123456789abc");
}

TEST(OsPosixTest, ReserveRefusesANegativeOffset) {
    TempFolder folder;
    os::File file = os::File::Open(folder.Write("game.dat", "0123"), os::File::Access::Update);
    EXPECT_THROW(file.Reserve(-1, 4), EInOutError);
}

// `bytes` at the start of a new file, at the file position or at an offset.
void WriteWhole(os::File& file, bool positioned, const std::string& bytes) {
    if (positioned) {
        file.WriteAllAt(0, bytes.data(), bytes.size());
    } else {
        file.WriteAll(bytes.data(), bytes.size());
    }
}

TEST(OsPosixTest, WholeWritesToAFullDeviceAreDiskFull) {
    os::File full = os::File::Open("/dev/full", os::File::Access::Update);
    const std::string bytes(100, 'x');
    for (const bool positioned : {false, true}) {
        try {
            WriteWhole(full, positioned, bytes);
            ADD_FAILURE() << "wrote to a full disk";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kDiskFull);
            EXPECT_EQ(error.Message(), "Disk full");
        }
    }
}

// A disk that fills up during a whole write: what fits is written, the rest is refused as
// "Disk full" rather than dropped without a word.
TEST(OsPosixTest, WholeWritesThatOutgrowTheDiskWriteWhatFitsAndAreDiskFull) {
    TempFolder folder;
    const std::filesystem::path disk = folder.Path() / "disk";
    const Tmpfs smallDisk(disk, "size=65536");
    if (!smallDisk.Mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    std::string bytes(256 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i % 253);
    }
    for (const bool positioned : {false, true}) {
        const std::string path = (disk / "out.dat").string();
        os::File file = os::File::Open(path, os::File::Access::Replace);
        try {
            WriteWhole(file, positioned, bytes);
            ADD_FAILURE() << "wrote more than the disk holds";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kDiskFull);
        }
        const std::int64_t written = file.Size();
        file.Close();
        EXPECT_GT(written, 0);
        EXPECT_LT(written, static_cast<std::int64_t>(bytes.size()));
        EXPECT_TRUE(os::ReadWholeFile(path) == bytes.substr(0, static_cast<std::size_t>(written)));
        os::RemoveFile(path);
    }
}

// A reservation the disk cannot hold raises "Disk full" and gives back what it got, so that
// the writes that follow find the disk as full as it was.
TEST(OsPosixTest, ReserveOnAFullDiskIsDiskFullAndTakesNothing) {
    TempFolder folder;
    const std::filesystem::path disk = folder.Path() / "disk";
    const Tmpfs smallDisk(disk, "size=65536");
    if (!smallDisk.Mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    const std::string path = (disk / "game.dat").string();
    {
        os::File file = os::File::Open(path, os::File::Access::Replace);
        EXPECT_EQ(file.WriteAt(0, "0123", 4), 4u);
        struct statvfs before {};
        ASSERT_EQ(::statvfs(disk.c_str(), &before), 0);
        try {
            file.Reserve(4, 1 << 20);
            ADD_FAILURE() << "a reservation larger than the disk succeeded";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kDiskFull);
        }
        struct statvfs after {};
        ASSERT_EQ(::statvfs(disk.c_str(), &after), 0);
        EXPECT_EQ(after.f_bfree, before.f_bfree);
        EXPECT_EQ(file.Size(), 4);
        file.Reserve(4, 4096);  // what fits is reserved
        EXPECT_EQ(file.Size(), 4);
        file.Close();
    }
}

// The file size limit holds for writes only; a reservation past it must fail as the writes would.
TEST(OsPosixTest, ReservePastTheFileSizeLimitIsRefused) {
    TempFolder folder;
    os::File file = os::File::Open(folder.Write("game.dat", "0123"), os::File::Access::Update);
    {
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Applied());
        EXPECT_NO_THROW(file.Reserve(4, 996));
        EXPECT_THROW(file.Reserve(4, 997), EInOutError);
    }
    EXPECT_EQ(file.Size(), 4);
}

// The system's copy and the buffer, each in turn (the system's where it has one).
class OsPosixCopyWayTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { os::AllowCopyInsideSystem(GetParam()); }
    void TearDown() override { os::AllowCopyInsideSystem(true); }
};

std::string Numbered(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 253);
    }
    return bytes;
}

// What fits is copied and the rest refused, on a full disk ("Disk full") and past the file size
// limit.
TEST_P(OsPosixCopyWayTest, ACopyThatOutgrowsTheDiskOrTheLimitIsDiskFull) {
    TempFolder folder;
    const std::filesystem::path disk = folder.Path() / "disk";
    const Tmpfs smallDisk(disk, "size=65536");
    if (!smallDisk.Mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    const std::string bytes = Numbered(256 * 1024);
    const std::string source = folder.Write("instalator", bytes);
    for (const bool onTheDisk : {true, false}) {
        const std::string target = onTheDisk ? (disk / "copy").string() : folder.File("copy");
        os::File input = os::File::Open(source, os::File::Access::ReadShared);
        os::File output = os::File::Open(target, os::File::Access::Replace);
        std::optional<FileSizeLimit> limit;
        if (!onTheDisk) {
            limit.emplace(100000);
            ASSERT_TRUE(limit->Applied());
        }
        try {
            input.CopyTo(output, static_cast<std::int64_t>(bytes.size()));
            ADD_FAILURE() << "copied more than fits, on the disk: " << onTheDisk;
        } catch (const EInOutError& error) {
            // Past the limit, the error a write there gives.
            EXPECT_EQ(error.Code(),
                      onTheDisk ? EInOutError::kDiskFull : os::ErrorFromSystem(EFBIG).Code());
        }
        limit.reset();
        const std::int64_t written = output.Size();
        output.Close();
        EXPECT_GT(written, 0) << onTheDisk;
        EXPECT_LT(written, static_cast<std::int64_t>(bytes.size())) << onTheDisk;
        EXPECT_TRUE(os::ReadWholeFile(target) == bytes.substr(0, static_cast<std::size_t>(written)))
            << onTheDisk;
        os::RemoveFile(target);
    }
}

// From another file system, where the system may refuse its copy (EXDEV) and the buffer takes
// over; and from a file whose size says nothing of what it holds.
TEST_P(OsPosixCopyWayTest, CopiesAcrossFileSystemsAndFilesOfUnknownSize) {
    TempFolder folder;
    const std::filesystem::path other = folder.Path() / "other";
    const Tmpfs otherDisk(other, "size=4m");
    if (otherDisk.Mounted()) {
        const std::string bytes = Numbered((std::size_t{1} << 20) + 4097);
        os::WriteFileDurably(other.string() + "/", "instalator", bytes);
        os::CopyFileOver((other / "instalator").string(), folder.File("odinstalovat"));
        EXPECT_TRUE(folder.Read("odinstalovat") == bytes);
        os::CopyFileOver(folder.File("odinstalovat"), (other / "back").string(), 5000);
        EXPECT_TRUE(os::ReadWholeFile((other / "back").string()) == bytes.substr(0, 5000));
    }
    // /proc/version says it is empty; its text is read as it comes.
    os::CopyFileOver("/proc/version", folder.File("version"));
    const std::string text = folder.Read("version");
    EXPECT_EQ(text.rfind("Linux version ", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(BothWays, OsPosixCopyWayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                             return way.param ? "InsideTheSystem" : "ThroughTheBuffer";
                         });

TEST(OsPosixTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
#ifdef VORNA_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizer runtimes need descriptors of their own to check the error";
#endif
    TempFolder folder;
    const std::string path = folder.Write("game.dat", "x");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<os::File> open;
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    int code = 0;
    try {
        for (int i = 0; i < 100; ++i) {
            open.push_back(os::File::Open(path, os::File::Access::ReadShared));
        }
    } catch (const EInOutError& error) {
        code = error.Code();
    }
    open.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(code, 4);
}

TEST(OsPosixTest, VolumesStartAtTheRoot) {
    const std::vector<std::string> volumes = os::Volumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front(), "/");
    for (const std::string& volume : volumes) {
        EXPECT_EQ(volume.front(), '/');
    }
}

}  // namespace

TEST(OsPosixTest, BulkMemoryStartsOnALargePageBoundary) {
    // Only memory that starts on the boundary can be one large page from its first byte.
    for (const std::size_t size :
         {std::size_t{1}, os::BulkMemory::kGranule, std::size_t{5000000}}) {
        const os::BulkMemory memory(size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.Data()) % os::BulkMemory::kGranule, 0u)
            << size;
    }
}

namespace {

// What MayCreateFilesIn answers for `folder` in a child process with the rights of `uid` (a
// process that runs as root answers for root itself otherwise: root writes regardless of the
// permission bits). -1 when the child could not take them.
int AccessAs(uid_t uid, gid_t gid, const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(100);
        }
        try {
            ::_exit(static_cast<int>(os::MayCreateFilesIn(folder)));
        } catch (...) {
            ::_exit(101);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) >= 100) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

// A folder whose permission bits let this user create nothing: refused to this user, who may
// still be allowed as another (root). Nothing is left in it either way.
TEST(OsPosixTest, AFolderThisUserMayNotWriteIsDenied) {
    TempFolder folder;
    const std::filesystem::path game = folder.Path() / "hra";
    std::filesystem::create_directories(game);
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(game, std::filesystem::perms(0555));
    const std::string gameFolder = game.string() + "/";
    int answer = 0;
    if (::geteuid() == 0) {
        answer = AccessAs(65534, 65534, gameFolder);  // nobody
        ASSERT_NE(answer, -1) << "the child could not become nobody";
        EXPECT_EQ(os::MayCreateFilesIn(gameFolder), os::CreateAccess::Allowed);
    } else {
        answer = static_cast<int>(os::MayCreateFilesIn(gameFolder));
    }
    EXPECT_EQ(answer, static_cast<int>(os::CreateAccess::Denied));
    EXPECT_TRUE(std::filesystem::is_empty(game));
    std::filesystem::permissions(game, std::filesystem::perms(0755));
    EXPECT_EQ(os::ProcessElevation(),
              ::geteuid() == 0 ? os::Elevation::Elevated : os::Elevation::NotElevated);
    EXPECT_FALSE(os::CanStartElevated());
}

// A file system mounted read-only: no user may write it, root neither.
TEST(OsPosixTest, AReadOnlyFileSystemIsAReadOnlyMedium) {
    TempFolder folder;
    const std::filesystem::path disk = folder.Path() / "disk";
    const Tmpfs readOnly(disk, "size=65536", MS_RDONLY);
    if (!readOnly.Mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    EXPECT_EQ(os::MayCreateFilesIn(disk.string() + "/"), os::CreateAccess::ReadOnlyMedium);
}
