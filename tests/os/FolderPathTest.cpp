// Folder paths: the trailing separator and folders made on the way, the same on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InOutError.h"
#include "Os.h"
#include "TempFolder.h"

namespace {

TEST(OsFolderPathTest, WithSeparatorAddsTheSystemsSeparatorUnlessOneEndsTheFolder) {
    const std::string own(1, os::PathSeparator());
    const bool windows = os::PathSeparator() == '\\';
    const struct {
        std::string folder;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"game", "game" + own},
        {"game/", "game/"},
        {"c:\\game\\", windows ? "c:\\game\\" : "c:\\game\\/"},
        {"c:\\game", "c:\\game" + own},
        {"/", "/"},
        {"a/b", "a/b" + own},
        {".", "." + own},
        {"game//", "game//"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::WithSeparator(c.folder), c.expected) << "'" << c.folder << "'";
    }
}

TEST(OsFolderPathTest, FolderOfIsThePathUpToItsLastSeparator) {
    const bool windows = os::PathSeparator() == '\\';
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"instalator", ""},
        {"", ""},
        {"/opt/cestina/instalator", "/opt/cestina/"},
        {"downloads/", "downloads/"},
        {"c:\\hry\\instalator.exe", windows ? "c:\\hry\\" : ""},
        {"z:\\tmp/instalator.exe", "z:\\tmp/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::FolderOf(c.path), c.expected) << "'" << c.path << "'";
    }
}

// The game's files are matched by name whatever the letter case of A to Z, and by nothing else:
// the bytes of a code page's letters must be equal, as must the length.
TEST(OsFolderPathTest, NamesAreTheSameButForTheCaseOfAToZ) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"vorna.int", "vorna.int", true},
        {"vorna.int", "VORNA.INT", true},
        {"Vornam.Exe", "vORNAM.eXE", true},
        {"", "", true},
        {"vorna.int", "vorna.in", false},
        {"vorna.int", "vornb.int", false},
        {"vorna@int", "vorna`int", false},  // '@' and '`' are 'A' - 1 and 'a' - 1
        {"vorna[int", "vorna{int", false},  // '[' and '{' are 'Z' + 1 and 'z' + 1
        {"\xc8"
         "esky",
         "\xe8"
         "esky",
         false},  // the case of a letter of a code page is not folded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(os::SameNameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(OsFolderPathTest, CreateFoldersMakesEveryMissingFolderOnTheWay) {
    TempFolder folder;
    const std::string own(1, os::PathSeparator());
    os::CreateFolders(folder.Folder() + "a/b" + own + "c");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "a" / "b" / "c"));
    // Existing folders, with or without a separator at the end, are left as they are.
    folder.Write("a/b/c/keep.txt", "x");
    os::CreateFolders(folder.Folder() + "a/b/c/");
    os::CreateFolders(folder.Folder() + "a");
    os::CreateFolders(folder.Folder() + "a/b/d" + own);
    EXPECT_EQ(folder.Read("a/b/c/keep.txt"), "x");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "a" / "b" / "d"));
}

TEST(OsFolderPathTest, CreateFoldersRaisesWhereAFileStandsInTheWay) {
    TempFolder folder;
    folder.Write("file", "x");
    EXPECT_THROW(os::CreateFolders(folder.Folder() + "file"), EInOutError);
    EXPECT_THROW(os::CreateFolders(folder.Folder() + "file/sub"), EInOutError);
    EXPECT_EQ(folder.Read("file"), "x");
}

}  // namespace
