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
