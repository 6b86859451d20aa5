// The finder's confirmation of a folder, its mapping of a prefix's Windows paths and its bounded
// reads, on real files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameFinder.h"
#include "Os.h"
#include "Probe.h"
#include "TempFolder.h"
#include "WinePrefix.h"

namespace {

TEST(HoldsGame, TheThreeFilesAsRegularFilesInAnyLetterCase) {
    TempFolder temp;
    const std::string game = temp.Folder() + "Hra";
    temp.Write("Hra/VORNA.DAT", "v");
    temp.Write("Hra/VornaM.Exe", "m");
    EXPECT_FALSE(find::HoldsGame(game));
    // A folder of the file's name is no file.
    std::filesystem::create_directories(temp.Path() / "Hra" / "qorgen.dat");
    EXPECT_FALSE(find::HoldsGame(game));
    std::filesystem::remove(temp.Path() / "Hra" / "qorgen.dat");
    temp.Write("Hra/qorgen.dat", "q");
    EXPECT_TRUE(find::HoldsGame(game));
    // A trailing separator is accepted, while a file's path, an empty path and a 10000-character
    // name all give false.
    EXPECT_TRUE(find::HoldsGame(game + os::PathSeparator()));
    EXPECT_FALSE(find::HoldsGame(temp.File("Hra/VORNA.DAT")));
    EXPECT_FALSE(find::HoldsGame(""));
    EXPECT_FALSE(find::HoldsGame(temp.Folder() + std::string(10000, 'x')));
}

// Each part of the Windows path is found under the prefix's drive_c without regard to case, so
// "gog games\VORNA" reaches the folder written as "GOG Games/Vorna".
TEST(MapWindowsPath, DriveCOfThePrefixNamesMatchedWithoutRegardToCase) {
    TempFolder temp;
    temp.Write("pfx/drive_c/GOG Games/Vorna/vorna.dat", "v");
    const std::string prefix = temp.Folder() + "pfx";
    const std::string sep(1, os::PathSeparator());
    const std::string mapped = find::MapWindowsPath(prefix, "c:\\gog games\\VORNA\\");
    EXPECT_TRUE(os::IsFolderAt(mapped)) << mapped;
    EXPECT_TRUE(os::IsRegularFile(os::WithSeparator(mapped) + "vorna.dat")) << mapped;
    EXPECT_TRUE(os::IsFolderAt(find::MapWindowsPath(prefix, "C:/GOG Games//Vorna")));
    EXPECT_TRUE(os::IsFolderAt(find::MapWindowsPath(prefix, "C:")));
    // A UNC path, a relative name, another drive, a digit or two letters as a drive and the
    // drive-relative "C:Vorna" all map to the empty string.
    for (const char* unmapped :
         {"\\\\server\\share\\Vorna", "Vorna", "", "D:\\Vorna", "1:\\x", "cc:\\x", "C:Vorna"}) {
        EXPECT_EQ(find::MapWindowsPath(prefix, unmapped), "") << unmapped;
    }
    EXPECT_EQ(find::MapWindowsPath(temp.Folder() + "none", "C:\\Vorna"), "");
}

TEST(Probe, SmallFilesAreReadWholeAndLargerOnesNotAtAll) {
    TempFolder temp;
    const std::string path = temp.Write("a.txt", "12345");
    // Read only when the size is within the limit: five bytes pass a limit of 5 and fail one of 4.
    EXPECT_EQ(os::ReadSmallFile(path, 5), "12345");
    EXPECT_EQ(os::ReadSmallFile(path, 4), std::nullopt);
    EXPECT_EQ(os::ReadSmallFile(temp.File("missing"), 100), std::nullopt);
    EXPECT_EQ(os::ReadSmallFile(temp.Folder(), 100), std::nullopt);
    temp.Write("b/c.txt", "");
    EXPECT_EQ(os::EntriesIn(temp.Folder(), 10), (std::vector<std::string>{"a.txt", "b"}));
    EXPECT_EQ(os::EntriesIn(temp.Folder(), 1).size(), 1u);
    EXPECT_TRUE(os::EntriesIn(temp.File("missing"), 10).empty());
    EXPECT_EQ(os::RealFolderPath(temp.File("a.txt")), "");
    EXPECT_NE(os::RealFolderPath(temp.File("b")), "");
    // "b/../b" resolves to the same path as "b", and a file gives the empty string.
    EXPECT_EQ(os::RealFolderPath(temp.File("b")), os::RealFolderPath(temp.Folder() + "b/../b"));
}

}  // namespace
