// How the program knows it is the uninstaller, and which game folder it restores then.

#include <gtest/gtest.h>

#include <string>

#include "Os.h"
#include "Uninstaller.h"

namespace {

// The separator of the platform the tests run on, so each expected path is built as that platform
// writes it.
const std::string kSeparator(1, os::PathSeparator());

TEST(Uninstaller, IsKnownByItsOwnFileNameInAnyLetterCase) {
    struct Case {
        std::string path;
        bool uninstaller;
    };
    const std::string folder =
        kSeparator + "hry" + kSeparator + "vorna" + kSeparator + "cestina-zaloha" + kSeparator;
    // Only the file name counts, with or without ".exe" and in any letter case; a longer name, a
    // further extension, or "odinstalovat" as a folder earlier in the path is not the uninstaller.
    const Case cases[] = {
        {folder + "odinstalovat", true},
        {folder + "ODINSTALOVAT", true},
        {folder + "odinstalovat.exe", true},
        {folder + "Odinstalovat.EXE", true},
        {folder + "instalator", false},
        {folder + "instalator.exe", false},
        {folder + "vorna-odinstalovat.exe", false},  // the temporary copy, started with --uninstall
        {folder + "odinstalovat.exe.bak", false},
        {kSeparator + "odinstalovat" + kSeparator + "instalator", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUninstallerPath(c.path), c.uninstaller) << c.path;
    }
}

TEST(Uninstaller, RestoresTheFolderAboveItsOwn) {
    const std::string game = kSeparator + "hry" + kSeparator + "vorna" + kSeparator;
    // The uninstaller's folder is dropped with the file name, leaving the game folder with its
    // trailing separator: /hry/vorna/cestina-zaloha/odinstalovat gives /hry/vorna/.
    EXPECT_EQ(GameFolderOfUninstaller(game + "cestina-zaloha" + kSeparator + "odinstalovat"), game);
    // A drive-letter path works the same way, and the folder here is "zaloha", not
    // "cestina-zaloha", so the name of the folder above the file is not what is checked.
    EXPECT_EQ(GameFolderOfUninstaller("C:" + kSeparator + "vorna" + kSeparator + "zaloha" +
                                      kSeparator + "odinstalovat.exe"),
              "C:" + kSeparator + "vorna" + kSeparator);
    // Doubled separators are one.
    EXPECT_EQ(GameFolderOfUninstaller(game + "zaloha" + kSeparator + kSeparator + "odinstalovat"),
              game);
}

}  // namespace
