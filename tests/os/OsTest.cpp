// Behaviour of the OS layer that holds on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CopyWay.h"
#include "InOutError.h"
#include "Os.h"
#include "TempFolder.h"

namespace {

// Fails the test when Open returns at all; the File it returns is a temporary that goes out of
// scope at once. An exception of any type other than EInOutError is not caught here, so gtest
// reports it as a failure of the calling test.
void ExpectOpenFails(const std::string& path, os::File::Access access, int code,
                     const std::string& message) {
    try {
        os::File::Open(path, access);
        ADD_FAILURE() << "opened " << path;
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), code);
        EXPECT_EQ(error.Message(), message);
    }
}

// One Update handle does positioned reads and writes, grows the file and then does a positioned
// Read. The bytes on disk then show that '3' became 'X' in place, that '!' landed at offset 10 and
// that nothing else of "0123456789" was lost, so opening for Update did not truncate.
TEST(OsFileTest, UpdateReadsAndWritesInPlaceWithoutTruncating) {
    TempFolder folder;
    const std::string path = folder.Write("game.dat", "0123456789");
    os::File file = os::File::Open(path, os::File::Access::Update);
    EXPECT_EQ(file.Size(), 10);
    char byte = 0;
    ASSERT_EQ(file.ReadAt(3, &byte, 1), 1u);
    EXPECT_EQ(byte, '3');
    ASSERT_EQ(file.WriteAt(3, "X", 1), 1u);
    ASSERT_EQ(file.ReadAt(3, &byte, 1), 1u);
    EXPECT_EQ(byte, 'X');  // a read after a write sees the new byte
    // Offset 10 equals the size of the 10-byte file, so the read gets 0 bytes and raises no error.
    EXPECT_EQ(file.ReadAt(10, &byte, 1), 0u);
    ASSERT_EQ(file.WriteAt(10, "!", 1), 1u);  // writing at the end grows the file
    EXPECT_EQ(file.Size(), 11);
    // Seek sets the position that Read uses. The ReadAt and WriteAt calls before it take their own
    // offsets, so Read starts at offset 1 and gets '1'.
    file.Seek(1);
    ASSERT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, '1');
    file.Flush();
    file.Close();
    EXPECT_EQ(folder.Read("game.dat"), "012X456789!");
}

TEST(OsFileTest, UpdateNeverCreatesAFile) {
    TempFolder folder;
    ExpectOpenFails(folder.File("game.dat"), os::File::Access::Update, 2, "File not found");
    // The failed open must leave nothing behind, because Update opens only a file that already
    // exists.
    EXPECT_FALSE(std::filesystem::exists(folder.File("game.dat")));
}

TEST(OsFileTest, ReadOnlyFileIsRefusedForWritingButNotForReading) {
    TempFolder folder;
    const std::string path = folder.Write("game.dat", "0123");
    MakeReadOnly(path);
    ExpectOpenFails(path, os::File::Access::Update, 5, "File access denied");
    ExpectOpenFails(path, os::File::Access::Replace, 5, "File access denied");
    EXPECT_NO_THROW(os::File::Open(path, os::File::Access::ReadShared));
    // Replace was refused before any truncation, so the file still holds its four bytes.
    EXPECT_EQ(folder.Read("game.dat"), "0123");
}

TEST(OsFileTest, MissingFolderOnThePathIsInvalidFilename) {
    TempFolder folder;
    // The folders no/such are missing too, and that gives code 3 with "Invalid filename", not the
    // code 2 that a missing file gives.
    ExpectOpenFails(folder.File("no/such/game.dat"), os::File::Access::ReadShared, 3,
                    "Invalid filename");
}

TEST(OsFileTest, PathsLongerThan259BytesAreOpenedWhole) {
    TempFolder folder;
    std::string relative;
    // Each round adds a 41-byte part (40 'd' and a '/') until the full path is at least 300 bytes.
    // The depth therefore depends on how long the temporary folder's own path is, and Write makes
    // the folders on the way.
    while (folder.File(relative).size() < 300) {
        relative += std::string(40, 'd') + "/";
    }
    const std::string path = folder.Write(relative + "game.dat", "long");
    ASSERT_GT(path.size(), 259u);
    os::File file = os::File::Open(path, os::File::Access::Update);
    EXPECT_EQ(file.Size(), 4);
}

TEST(OsFileTest, NameTheSystemRefusesIsInvalidFilename) {
    TempFolder folder;
    // A single name of 5000 characters is longer than common file systems accept for one name. It
    // is refused with code 3, as a missing folder is.
    ExpectOpenFails(folder.File(std::string(5000, 'n')), os::File::Access::ReadShared, 3,
                    "Invalid filename");
}

TEST(OsFileTest, NegativeSeekIsTheSystemsOwnError) {
    TempFolder folder;
    os::File file = os::File::Open(folder.Write("game.dat", "0123"), os::File::Access::Update);
    try {
        // The system refuses -1, and that refusal has no entry in the table. The code is therefore
        // kUnmappedSystemError, and the message carries the system's number as decimal text.
        file.Seek(-1);
        FAIL() << "a negative seek was accepted";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kUnmappedSystemError);
        EXPECT_NE(error.SystemError(), 0);
        EXPECT_EQ(error.Message(), "I/O error " + std::to_string(error.SystemError()));
    }
}

TEST(OsErrorTest, NoSystemErrorNumberGivesCodeZero) {
    // Every number from 1 to 1999 must map to a nonzero code and keep the number unchanged, so a
    // code of 0 never comes from a system error in that range.
    for (int number = 1; number < 2000; ++number) {
        const EInOutError error = os::ErrorFromSystem(number);
        ASSERT_NE(error.Code(), 0) << "system error " << number;
        EXPECT_EQ(error.SystemError(), number);
    }
}

TEST(OsErrorTest, FailedCallThatLeftNoNumberSaysWhatFailedWithATableCode) {
    // Wine without its mount manager fails GetLogicalDriveStringsA so, and once read "I/O error 0".
    const EInOutError silent =
        os::ErrorOfFailedCall("GetLogicalDriveStringsA", 0, EInOutError::kFileNotFound);
    // With a number of zero, the third argument (kFileNotFound) becomes the code, and the message
    // names the call that failed.
    EXPECT_EQ(silent.Code(), EInOutError::kFileNotFound);
    EXPECT_EQ(silent.SystemError(), 0);
    EXPECT_EQ(silent.Message(), "File not found (GetLogicalDriveStringsA gave no error number)");

    // A number the call left is the system's error as ever.
    const int number = os::ErrorFromSystem(2).SystemError();
    // ErrorFromSystem keeps the number it is given, so number is 2 here. A nonzero number decides
    // the code by itself, so the kAccessDenied fallback is ignored: the result is kFileNotFound,
    // and no call name appears in the message.
    const EInOutError reported = os::ErrorOfFailedCall("open", number, EInOutError::kAccessDenied);
    EXPECT_EQ(reported.Code(), EInOutError::kFileNotFound);
    EXPECT_EQ(reported.Message(), "File not found");
}

TEST(OsCopyTest, CopyReplacesAnExistingTargetAndCreatesAMissingOne) {
    TempFolder folder;
    // The length 9 is passed because the string starts with a NUL, where the char* constructor
    // would stop. The control and line-end bytes check that the copy is byte for byte, with no
    // translation.
    const std::string source = folder.Write("int/sound.int", std::string("\0\x1a\r\nsound", 9));
    const std::string replaced = folder.Write("game/sound.ltx", "old contents, longer than new");
    // The target holds more bytes than the source, so equal contents afterwards also show that the
    // target was cut to the source's length and not just overwritten at the front.
    os::CopyFileOver(source, replaced);
    EXPECT_EQ(folder.Read("game/sound.ltx"), folder.Read("int/sound.int"));
    // created.ltx does not exist yet, but its folder game does, made by the Write above.
    os::CopyFileOver(source, folder.File("game/created.ltx"));
    EXPECT_EQ(folder.Read("game/created.ltx"), folder.Read("int/sound.int"));
}

TEST(OsCopyTest, CopyFailuresAreReported) {
    TempFolder folder;
    const std::string target = folder.Write("game/sound.ltx", "old");
    // Writing this file makes the int folder exist, so the missing source gives "File not found"
    // and not the message for a missing folder.
    folder.Write("int/vorna.int", "");
    try {
        os::CopyFileOver(folder.File("int/sound.int"), target);
        ADD_FAILURE() << "copied a missing file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
    }
    const std::string source = folder.Write("int/sound.int", "new");
    MakeReadOnly(target);
    try {
        os::CopyFileOver(source, target);
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File access denied");
    }
    // Neither failed copy touched the target.
    EXPECT_EQ(folder.Read("game/sound.ltx"), "old");
}

TEST(OsPathTest, FileExistsSeesFilesNotFolders) {
    TempFolder folder;
    folder.Write("vorna/vorna.dat", "x");
    EXPECT_TRUE(os::FileExists(folder.File("vorna/vorna.dat")));
    // A folder at the path does not count as a file.
    EXPECT_FALSE(os::FileExists(folder.File("vorna")));
    EXPECT_FALSE(os::FileExists(folder.File("vorna/qorgen.dat")));
}

TEST(OsPathTest, FoldersAreListedSortedAndTheCurrentFolderFollowsChanges) {
    TempFolder folder;
    folder.Write("b/file", "");
    folder.Write("a/file", "");
    folder.Write("C/file", "");
    folder.Write("plain.txt", "");
    // Only folders are listed (plain.txt is left out), sorted by byte value, so the upper-case "C"
    // comes before "a" and "b".
    EXPECT_EQ(os::Subfolders(folder.Path().string()), (std::vector<std::string>{"C", "a", "b"}));

    const std::string before = os::CurrentFolder();
    os::SetCurrentFolder(folder.File("a"));
    // equivalent compares the folders the two strings name, so the check does not depend on how
    // CurrentFolder spells the path.
    EXPECT_TRUE(std::filesystem::equivalent(os::CurrentFolder(), folder.File("a")));
    os::SetCurrentFolder(before);
    // The current folder belongs to the whole process. Without restoring it, the change would
    // carry over to every later test in this run.
    EXPECT_EQ(os::CurrentFolder(), before);
}

TEST(OsPathTest, ExecutableFolderHoldsTheTestProgram) {
    const std::string folder = os::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // The returned folder ends with the separator, so a file name can be appended to it directly.
    EXPECT_EQ(folder.back(), os::PathSeparator());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace

TEST(OsFolderTest, FoldersAndFilesAreMadeListedReplacedAndRemoved) {
    TempFolder folder;
    const std::string made = folder.File("zaloha");
    os::CreateFolder(made);
    os::CreateFolder(made);  // an existing folder is no error
    EXPECT_TRUE(os::FolderExists(made));
    // FolderExists is false for a plain file. Write returns the path of the file it made.
    EXPECT_FALSE(os::FolderExists(folder.Write("file", "x")));
    const char separator = os::PathSeparator();
    folder.Write("zaloha/b.tmp", "new");
    folder.Write("zaloha/a", "old");
    os::CreateFolder(made + separator + "sub");
    // FilesIn lists plain files only, sorted, so the subfolder sub is left out.
    EXPECT_EQ(os::FilesIn(made), (std::vector<std::string>{"a", "b.tmp"}));
    // RenameOver replaces the existing file a with b.tmp, so afterwards a holds "new" and b.tmp is
    // gone.
    os::RenameOver(made + separator + "b.tmp", made + separator + "a");
    os::FlushFolder(made);
    EXPECT_EQ(folder.Read("zaloha/a"), "new");
    EXPECT_EQ(os::FilesIn(made), std::vector<std::string>{"a"});
    // RemoveFile reports whether it removed anything: true the first time, then false once the
    // file is gone, without throwing.
    EXPECT_TRUE(os::RemoveFile(made + separator + "a"));
    EXPECT_FALSE(os::RemoveFile(made + separator + "a"));
    try {
        // made still holds sub, so removing it must throw. That is why sub is removed first below.
        os::RemoveFolder(made);
        ADD_FAILURE() << "removed a folder that holds another";
    } catch (const EInOutError&) {
    }
    os::RemoveFolder(made + separator + "sub");
    os::RemoveFolder(made);
    EXPECT_FALSE(os::FolderExists(made));
}

TEST(OsFileTest, ResizeCutsAndExtendsWithZeroBytesAndKeepsThePosition) {
    TempFolder folder;
    const std::string path = folder.Write("vorna.dat", "0123456789");
    os::File file = os::File::Open(path, os::File::Access::Update);
    // Position 2 lies inside both the shrunk 4-byte file and the regrown 6-byte one. The Read
    // afterwards shows that Resize left the position where it was.
    file.Seek(2);
    file.Resize(4);
    EXPECT_EQ(file.Size(), 4);
    file.Resize(6);
    char byte = 0;
    ASSERT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, '2');
    file.Close();
    // The bytes that were cut off ("456789") do not come back, and the two new bytes are zeros.
    // The explicit length 6 is needed because of the embedded NULs.
    EXPECT_EQ(folder.Read("vorna.dat"), std::string("0123\0\0", 6));
}

namespace {
// The copy test further down counts through the same CountMutation, so each test sets this to 0
// before it installs the hook.
int mutations = 0;
void CountMutation() {
    ++mutations;
}
}  // namespace

TEST(OsFileTest, TheMutationHookSeesEveryChangeAndNoRead) {
    TempFolder folder;
    const std::string path = folder.Write("vornam.exe", "MZ");
    mutations = 0;
    // The hook is a plain function pointer with no argument, so it can only add to a global.
    // Passing nullptr below removes it, so the tests after this one run without it.
    os::SetMutationHook(CountMutation);
    {
        os::File file = os::File::Open(path, os::File::Access::ReadShared);
        char bytes[2];
        file.ReadAt(0, bytes, 2);
        file.Close();
    }
    const int afterReading = mutations;
    {
        os::File file = os::File::Open(path, os::File::Access::Update);
        file.WriteAt(0, "X", 1);
        file.Resize(1);
        file.Flush();
        file.Close();
    }
    os::SetMutationHook(nullptr);
    EXPECT_EQ(afterReading, 0);
    // The ReadShared block (open, read, close) counts nothing, and the Update block counts three
    // changes in all.
    EXPECT_EQ(mutations, 3);
}

TEST(OsBulkMemoryTest, GivesZeroFilledWritableMemoryOfAtLeastTheSizeAskedFor) {
    // The sizes sit at and around a 4096-byte page and at and just past kGranule, and they include
    // 0 and a multiple of kGranule plus 5.
    const std::size_t sizes[] = {0,
                                 1,
                                 4095,
                                 4096,
                                 4097,
                                 os::BulkMemory::kGranule,
                                 os::BulkMemory::kGranule + 1,
                                 3 * os::BulkMemory::kGranule + 5};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        os::BulkMemory memory(size);
        ASSERT_NE(memory.Data(), nullptr);
        // Even a size of 0 yields at least one byte. A block may be rounded up by no more than
        // 4096: asking for 4097 gives between 4097 and 8193 bytes.
        EXPECT_GE(memory.Size(), std::max<std::size_t>(size, 1));
        EXPECT_LT(memory.Size(), size + 4096 + 1);
        const char* data = memory.Data();
        EXPECT_TRUE(std::all_of(data, data + memory.Size(), [](char c) { return c == 0; }));
        for (std::size_t i = 0; i < memory.Size(); ++i) {
            // i % 251 repeats every 251 bytes, a period that does not divide 4096, so a page that
            // was mapped twice or shifted would show up as wrong bytes.
            memory.Data()[i] = static_cast<char>(i % 251);
        }
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < memory.Size(); ++i) {
            wrong += memory.Data()[i] != static_cast<char>(i % 251) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(OsBulkMemoryTest, MovingHandsTheMemoryOverAndBlocksStayApart) {
    os::BulkMemory first(100);
    first.Data()[99] = 'x';
    char* const data = first.Data();
    const os::BulkMemory moved(std::move(first));
    // The moved-from object is left empty, with no pointer and a size of 0.
    EXPECT_EQ(first.Data(), nullptr);
    EXPECT_EQ(first.Size(), 0u);
    EXPECT_EQ(moved.Data(), data);
    EXPECT_EQ(moved.Data()[99], 'x');
    const os::BulkMemory second(100);
    second.Data()[0] = 'y';
    // Writing to the new block left the moved block's byte as it was.
    EXPECT_EQ(moved.Data()[99], 'x');
    // The two ranges must not overlap: one block ends at or before the point where the other
    // starts.
    EXPECT_TRUE(second.Data() + second.Size() <= moved.Data() ||
                moved.Data() + moved.Size() <= second.Data());
}

namespace {

// Everything in `folder`, hidden entries too.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting lets two listings be compared with ==, whatever order directory_iterator yields.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A fresh temporary folder must be answered Allowed, and the probe must leave no entry of its own
// behind, as the listings taken before and after show.
TEST(OsRightsTest, AFolderThisProcessMayWriteIsAllowedAndKeepsNoProbe) {
    TempFolder folder;
    folder.Write("vorna.dat", "game");
    const std::vector<std::string> before = Entries(folder.Path());
    EXPECT_EQ(os::MayCreateFilesIn(folder.Folder()), os::CreateAccess::Allowed);
    // Without the trailing separator too, and twice: no name is left taken.
    const std::string bare = folder.Folder().substr(0, folder.Folder().size() - 1);
    EXPECT_EQ(os::MayCreateFilesIn(bare), os::CreateAccess::Allowed);
    // After both calls, the listing is unchanged: only vorna.dat is there.
    EXPECT_EQ(Entries(folder.Path()), before);
}

TEST(OsRightsTest, AMissingFolderIsAnErrorNotARefusal) {
    TempFolder folder;
    // A folder that does not exist throws EInOutError instead of returning a CreateAccess value.
    EXPECT_THROW(os::MayCreateFilesIn(folder.File("missing") + os::PathSeparator()), EInOutError);
}

// The relaunch's parameters as the C run-time library of the started program splits them again.
TEST(OsArgumentsTest, WindowsCommandLineQuotesEachArgumentForTheRunTimeLibrary) {
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } cases[] = {
        {{"--elevated", "C:\\vorna\\"}, R"("--elevated" "C:\vorna\\")"},
        {{"--elevated", "C:\\Program Files (x86)\\Vorna\\"},
         R"("--elevated" "C:\Program Files (x86)\Vorna\\")"},
        {{"C:\\Hry\\Vorna"}, R"("C:\Hry\Vorna")"},
        {{"a\"b"}, R"("a\"b")"},
        {{"a\\\"b"}, R"("a\\\"b")"},
        {{"\\\\server\\share\\hra\\"}, R"("\\server\share\hra\\")"},
        {{""}, R"("")"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::WindowsCommandLine(c.arguments), c.line);
    }
}

namespace {

// Both ways File::CopyTo copies: the system's own where it has one, and the buffer.
class OsCopyWayTest : public ::testing::TestWithParam<bool> {
protected:
    // Each instance runs with copying inside the system allowed or forbidden, as its parameter
    // says.
    void SetUp() override { os::AllowCopyInsideSystem(GetParam()); }
    // Putting true back keeps tests outside this suite, which never set it, from running on the
    // buffer path.
    void TearDown() override { os::AllowCopyInsideSystem(true); }
};

// Bytes whose every MiB differs from the others, so that a piece copied twice or left out shows.
std::string Pattern(std::size_t size) {
    // Each byte is (7i + 13·(i >> 20)) mod 251, and i >> 20 changes at every MiB. For example,
    // byte 1 is 7, and byte 1048576 is (7340032 + 13) mod 251 = 52 where it would be 39 without
    // the MiB term, so a MiB copied to the wrong place shows up.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + (i >> 20) * 13) % 251);
    }
    return bytes;
}

TEST_P(OsCopyWayTest, CopiesFromBothPositionsUpToTheCountOrTheSourcesEnd) {
    struct Case {
        const char* what;
        std::size_t size;
        std::int64_t from;
        std::int64_t count;
        std::size_t copied;
    };
    // 3 MiB + 17 = 3145745 bytes; the 17 leaves a tail that is not a whole MiB.
    constexpr std::size_t kLarge = (std::size_t{3} << 20) + 17;  // more than one buffer
    constexpr std::int64_t kAll = INT64_MAX;
    // copied is what the source still holds from the start position, capped by count. From 10 in a
    // 100-byte file, 90 bytes are left although 1000 were asked for. From 100, nothing is left,
    // and a count of 0 copies nothing.
    const Case cases[] = {
        {"the whole file, in several pieces", kLarge, 0, kAll, kLarge},
        {"a count ending inside the file", kLarge, 5, (1 << 20) + 3, (1 << 20) + 3},
        {"a count past the end: a short source", 100, 10, 1000, 90},
        {"nothing asked", 100, 0, 0, 0},
        {"from the end", 100, 100, 50, 0},
        {"an empty file", 0, 0, kAll, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string bytes = Pattern(c.size);
        // The same names are written again for every case, and Write replaces the previous case's
        // source.
        const std::string source = folder.Write("int/instalator", bytes);
        const std::string target = folder.File("backup.tmp");
        os::File input = os::File::Open(source, os::File::Access::ReadShared);
        input.Seek(c.from);
        // The final comparison needs the target to start empty in each case, even after the longer
        // earlier cases, and Replace is what provides that.
        os::File output = os::File::Open(target, os::File::Access::Replace);
        // "head" goes first, so CopyTo must write at the output's current position, offset 4, and
        // not at the start.
        output.WriteAll("head", 4);
        EXPECT_EQ(input.CopyTo(output, c.count), static_cast<std::int64_t>(c.copied)) << c.what;
        // Both positions moved on past the copy.
        output.WriteAll("tail", 4);
        char next = 0;
        // end is where the input's position must now be. From 10 with 90 copied it is 100, the
        // file's size, so the next Read gets 0 bytes. For the count inside the file it is 5 +
        // 1048579 = 1048584, so the next byte must be bytes[1048584].
        const std::size_t end = static_cast<std::size_t>(c.from) + c.copied;
        EXPECT_EQ(input.Read(&next, 1), end < c.size ? 1u : 0u) << c.what;
        if (end < c.size) {
            EXPECT_EQ(next, bytes[end]) << c.what;
        }
        output.Close();
        input.Close();
        // EXPECT_TRUE on == reports only true or false, where EXPECT_EQ would print both multi-MiB
        // strings on a failure.
        EXPECT_TRUE(folder.Read("backup.tmp") ==
                    "head" + bytes.substr(static_cast<std::size_t>(c.from), c.copied) + "tail")
            << c.what;
    }
}

TEST_P(OsCopyWayTest, CopyFileOverTakesTheFirstBytesOfTheSource) {
    TempFolder folder;
    const std::string bytes = Pattern((std::size_t{2} << 20) + 999);
    const std::string source = folder.Write("int/instalator", bytes);
    // Only the first (1 << 20) + 1 = 1048577 bytes are copied, with flushing left to the system.
    // The second call passes no count and copies the whole source over this shorter target.
    os::CopyFileOver(source, folder.File("odinstalovat"), (1 << 20) + 1, os::CopyFlush::kBySystem);
    EXPECT_TRUE(folder.Read("odinstalovat") == bytes.substr(0, (1 << 20) + 1));
    os::CopyFileOver(source, folder.File("odinstalovat"));
    EXPECT_TRUE(folder.Read("odinstalovat") == bytes);
}

INSTANTIATE_TEST_SUITE_P(BothWays, OsCopyWayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                             // These names become the suffixes of the instantiated tests' names.
                             return way.param ? "InsideTheSystem" : "ThroughTheBuffer";
                         });

// The fault tests fail the n-th change on disk: a copy of a file smaller than one buffer (every
// program file of theirs) takes the same steps whichever way it goes.
TEST(OsCopyTest, BothWaysOfCopyingASmallFileChangeTheDiskInTheSameSteps) {
    TempFolder folder;
    // Three sizes, each copied once inside the system and once through the buffer: 0, 1 and 100000
    // bytes.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
        const std::string source = folder.Write("program/instalator", Pattern(size));
        // steps[0] holds the count for the copy inside the system, and steps[1] the count for the
        // buffer.
        int steps[2] = {};
        for (const bool inside : {true, false}) {
            os::AllowCopyInsideSystem(inside);
            mutations = 0;
            os::SetMutationHook(CountMutation);
            os::CopyFileOver(source, folder.File("odinstalovat"));
            // The hook is removed before the contents are compared, so the count covers only the
            // copy.
            os::SetMutationHook(nullptr);
            steps[inside ? 0 : 1] = mutations;
            EXPECT_EQ(folder.Read("odinstalovat"), folder.Read("program/instalator"));
        }
        // Copying inside the system is allowed again before the next size and before the tests
        // that follow.
        os::AllowCopyInsideSystem(true);
        EXPECT_EQ(steps[0], steps[1]) << size;
    }
}

}  // namespace
