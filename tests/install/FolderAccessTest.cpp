// What the run does about a game folder it may not create files in, before the note: the
// decision over every combination of what is known, its texts, the arguments of the program
// started again as an administrator, and the check on real folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FolderAccess.h"
#include "FolderDecision.h"
#include "InOutError.h"
#include "Os.h"
#include "PathInText.h"
#include "RunTexts.h"
#include "TempFolder.h"
// A folder whose path the file system refuses (here a name longer than any file system takes)
// gets its own message naming it, before the note, and nothing is made there.
TEST(FolderAccessTest, APathTheFileSystemRefusesIsNamed) {
    TempFolder temp;
    const std::string folder = temp.Folder() + std::string(300, 'v') + os::PathSeparator();
    try {
        // The second argument is startedElevated and the third is mayAsk, as in the
        // writable-folder test below. With both false, the overlong name must still come back as a
        // kPathRefused error rather than as a folder verdict.
        install::CheckGameFolderAccess(folder, false, false);
        ADD_FAILURE() << "the folder was taken";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kPathRefused);
        EXPECT_EQ(error.Message(), install::RefusedPathText(folder));
        // WithoutPathMarks removes whatever marks NamedPath puts around the folder, so the
        // sentence can be compared as plain text with the folder included verbatim.
        EXPECT_EQ(os::WithoutPathMarks(error.Message()),
                  "Souborovy system neprijal cestu ke slozce hry (" + folder +
                      "): je pro nej prilis dlouha. Presunte hru do kratsi cesty. Nic nebylo "
                      "zmeneno.");
    }
}

#ifndef _WIN32
#include <sys/mount.h>

#include "Tmpfs.h"
#endif

namespace {

using install::FolderVerdict;
using os::CreateAccess;
using os::Elevation;

// Gives readable verdict names for failure messages. The return after the switch is reached only
// for a value outside the five enumerators, and it gives every path a return.
const char* Name(FolderVerdict verdict) {
    switch (verdict) {
        case FolderVerdict::Proceed:
            return "proceed";
        case FolderVerdict::AskToElevate:
            return "ask";
        case FolderVerdict::RefuseNeedsAdministrator:
            return "refuse: needs an administrator";
        case FolderVerdict::RefuseEvenAsAdministrator:
            return "refuse: even as an administrator";
        case FolderVerdict::RefuseReadOnlyMedium:
            return "refuse: read-only medium";
    }
    return "?";
}

// Each table entry is written in FolderFacts' member order: access, elevation, then the three
// booleans that the loop below fills from bits 1, 2 and 4.
TEST(FolderAccessTest, TheDecisionOverEveryCombination) {
    // The cases that matter, as a player meets them.
    const struct {
        const char* what;
        install::FolderFacts facts;
        FolderVerdict verdict;
    } cases[] = {
        {"a writable folder, the window on Vista",
         {CreateAccess::Allowed, Elevation::NotElevated, true, false, true},
         FolderVerdict::Proceed},
        {"Program Files, the window on Vista and later, not elevated",
         {CreateAccess::Denied, Elevation::NotElevated, true, false, true},
         FolderVerdict::AskToElevate},
        {"Program Files, the window on XP as a limited user (elevation unknown)",
         {CreateAccess::Denied, Elevation::Unknown, true, false, true},
         FolderVerdict::AskToElevate},
        {"the window started again as an administrator, still refused",
         {CreateAccess::Denied, Elevation::NotElevated, true, true, true},
         FolderVerdict::RefuseEvenAsAdministrator},
        {"the window on XP started so, whose elevation is unknown",
         {CreateAccess::Denied, Elevation::Unknown, true, true, true},
         FolderVerdict::RefuseEvenAsAdministrator},
        {"an elevated window refused (another user's folder, an ACL)",
         {CreateAccess::Denied, Elevation::Elevated, true, false, true},
         FolderVerdict::RefuseEvenAsAdministrator},
        {"a CD, the window on Windows",
         {CreateAccess::ReadOnlyMedium, Elevation::NotElevated, true, false, true},
         FolderVerdict::RefuseReadOnlyMedium},
        {"the command line on Windows, not elevated",
         {CreateAccess::Denied, Elevation::NotElevated, true, false, false},
         FolderVerdict::RefuseNeedsAdministrator},
        {"the command line on XP",
         {CreateAccess::Denied, Elevation::Unknown, true, false, false},
         FolderVerdict::RefuseNeedsAdministrator},
        {"the window on Linux, a user who may not write the folder",
         {CreateAccess::Denied, Elevation::NotElevated, false, false, true},
         FolderVerdict::RefuseNeedsAdministrator},
        {"the window on Linux as root, refused (an immutable folder)",
         {CreateAccess::Denied, Elevation::Elevated, false, false, true},
         FolderVerdict::RefuseEvenAsAdministrator},
        {"a read-only mount on Linux",
         {CreateAccess::ReadOnlyMedium, Elevation::Elevated, false, false, false},
         FolderVerdict::RefuseReadOnlyMedium},
    };
    // A mismatch prints the case's description together with the verdict actually returned, not
    // just the raw enum values.
    for (const auto& c : cases) {
        EXPECT_EQ(install::DecideOnFolder(c.facts), c.verdict)
            << c.what << ": " << Name(install::DecideOnFolder(c.facts));
    }
    // Over all 72 combinations: only a writable folder proceeds, and only a refused user whom
    // the window may ask, on a system that can start it elevated, and who is not elevated yet
    // (nor started so), is asked.
    for (const CreateAccess access :
         {CreateAccess::Allowed, CreateAccess::Denied, CreateAccess::ReadOnlyMedium}) {
        for (const Elevation elevation :
             {Elevation::Elevated, Elevation::NotElevated, Elevation::Unknown}) {
            for (const int flags : {0, 1, 2, 3, 4, 5, 6, 7}) {
                // Bit 1 sets the third field, bit 2 the fourth and bit 4 the fifth, so the eight
                // values cover every true/false mix. Three accesses times three elevations times
                // eight gives 72 combinations.
                const install::FolderFacts facts{access, elevation, (flags & 1) != 0,
                                                 (flags & 2) != 0, (flags & 4) != 0};
                const FolderVerdict verdict = install::DecideOnFolder(facts);
                // The context gives the enums' integer values and the flag number, for example "1
                // 1 5: ask", so a failing combination can be rebuilt by hand.
                const std::string context = std::to_string(static_cast<int>(access)) + " " +
                                            std::to_string(static_cast<int>(elevation)) + " " +
                                            std::to_string(flags) + ": " + Name(verdict);
                EXPECT_EQ(verdict == FolderVerdict::Proceed, access == CreateAccess::Allowed)
                    << context;
                // Take Denied, NotElevated and flags 5: bits 1 and 4 are set, so the system can
                // start the program elevated, it was not started so, and the window may ask. The
                // right side is then true and the verdict must be AskToElevate, as in the table's
                // Program Files case.
                EXPECT_EQ(verdict == FolderVerdict::AskToElevate,
                          access == CreateAccess::Denied && facts.mayAsk &&
                              facts.canStartElevated && !facts.startedElevated &&
                              elevation != Elevation::Elevated)
                    << context;
                // A read-only medium is refused as such whatever the flags or elevation, so it is
                // never turned into an elevation question.
                if (access == CreateAccess::ReadOnlyMedium) {
                    EXPECT_EQ(verdict, FolderVerdict::RefuseReadOnlyMedium) << context;
                }
            }
        }
    }
}

TEST(FolderAccessTest, EachRefusalNamesTheFolder) {
    // The folder stays apart from the words (PathInText.h): shown as a path, not as code page
    // 1250, so that a folder named in any script shows whole.
    const std::string folder = "C:\\Program Files (x86)\\Vorna\\";
    // named comes from the same NamedPath the texts use, so these expectations hold whatever marks
    // it adds around the folder.
    const std::string named = os::NamedPath(folder);
    EXPECT_EQ(install::FolderRefusalText(FolderVerdict::RefuseNeedsAdministrator, folder),
              "Do slozky hry nelze zapisovat (" + named +
                  "): instalace potrebuje prava spravce. Nic nebylo zmeneno.");
    EXPECT_EQ(
        install::FolderRefusalText(FolderVerdict::RefuseEvenAsAdministrator, folder),
        "Do slozky hry nelze zapisovat ani s pravy spravce (" + named + "). Nic nebylo zmeneno.");
    EXPECT_EQ(install::FolderRefusalText(FolderVerdict::RefuseReadOnlyMedium, folder),
              "Slozka hry je na disku jen pro cteni (" + named + "). Nic nebylo zmeneno.");
    EXPECT_EQ(install::ElevationQuestion(folder),
              "Slozka hry je chranena (" + named + "). Spustit instalator znovu jako spravce?");
    EXPECT_EQ(os::WithoutPathMarks(install::ElevationQuestion(folder)),
              "Slozka hry je chranena (C:\\Program Files (x86)\\Vorna\\). Spustit instalator "
              "znovu jako spravce?");
}

TEST(FolderAccessTest, TheProgramStartedAgainGetsTheWindowOptionAndTheFolderAsOneArgument) {
    const std::string folder = "C:\\Program Files (x86)\\Hry\\Vorna\\";
    EXPECT_EQ(install::ElevatedWindowArguments(folder),
              (std::vector<std::string>{"--elevated", folder}));
    // Each argument is quoted. A run of backslashes before a quote is halved when parsed, so the
    // folder's single trailing backslash is doubled; otherwise the backslash and the closing quote
    // would read as a literal quote.
    EXPECT_EQ(os::WindowsCommandLine(install::ElevatedWindowArguments(folder)),
              R"("--elevated" "C:\Program Files (x86)\Hry\Vorna\\")");
}

TEST(FolderAccessTest, AWritableFolderProceedsAndKeepsNothingOfTheCheck) {
    TempFolder folder;
    folder.Write("vorna.dat", "game");
    // All four mixes of startedElevated and mayAsk must proceed here, since the decision depends
    // on them only once creation is not allowed.
    for (const bool mayAsk : {false, true}) {
        for (const bool startedElevated : {false, true}) {
            EXPECT_EQ(install::CheckGameFolderAccess(folder.Folder(), startedElevated, mayAsk),
                      FolderVerdict::Proceed);
        }
    }
    // Only vorna.dat may remain; any file or folder that the check made while probing access would
    // push the count above one.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

#ifndef _WIN32
// A refusal is raised with the text that names the folder; nothing is left in it.
TEST(FolderAccessTest, AReadOnlyFileSystemRaisesTheRefusalThatNamesTheFolder) {
    TempFolder folder;
    // Mounting with MS_RDONLY gives a game folder on a read-only file system. Without root the
    // mount fails and the test is skipped.
    Tmpfs disk(folder.Path() / "disk", "size=65536", MS_RDONLY);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string gameFolder = folder.Folder() + "disk/";
    // Both values of mayAsk end in the same refusal, so a read-only file system is never offered a
    // restart as administrator. The error code is kFolderNotWritable, while the text is the
    // read-only medium refusal.
    for (const bool mayAsk : {false, true}) {
        try {
            install::CheckGameFolderAccess(gameFolder, false, mayAsk);
            ADD_FAILURE() << "a read-only folder passed";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kFolderNotWritable);
            EXPECT_EQ(error.Message(),
                      install::FolderRefusalText(FolderVerdict::RefuseReadOnlyMedium, gameFolder));
        }
    }
}
#endif

}  // namespace
