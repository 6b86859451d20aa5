// Game files that another program holds: the run's words for them, and on Windows the run itself
// with a file held by another handle (which Windows checks as it checks another program's).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "PathInText.h"
#include "RunTexts.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <thread>
#endif

using install::HeldWhen;
using install::RunKind;

// Each kind of run names itself in the sentence, and only the before-changes texts end with the
// clause that nothing was changed.
TEST(HeldFilesTest, EachRunSaysWhichFileIsHeldAndWhatToDo) {
    const struct {
        RunKind run;
        HeldWhen when;
        const char* text;
    } cases[] = {
        {RunKind::Install, HeldWhen::BeforeChanges,
         "Soubor vornam.exe prave pouziva jiny program (bezi hra?). Zavrete ho a spustte "
         "instalaci znovu. Nic nebylo zmeneno."},
        {RunKind::Install, HeldWhen::DuringRun,
         "Soubor vornam.exe prave pouziva jiny program (bezi hra?). Zavrete ho a spustte "
         "instalaci znovu."},
        {RunKind::Restore, HeldWhen::BeforeChanges,
         "Soubor vornam.exe prave pouziva jiny program (bezi hra?). Zavrete ho a spustte obnovu "
         "znovu. Nic nebylo zmeneno."},
        {RunKind::Uninstall, HeldWhen::BeforeChanges,
         "Soubor vornam.exe prave pouziva jiny program (bezi hra?). Zavrete ho a spustte "
         "odinstalaci znovu. Nic nebylo zmeneno."},
        {RunKind::Uninstall, HeldWhen::DuringRun,
         "Soubor vornam.exe prave pouziva jiny program (bezi hra?). Zavrete ho a spustte "
         "odinstalaci znovu."},
    };
    for (const auto& c : cases) {
        const std::string text = install::HeldFileText("vornam.exe", c.run, c.when);
        // The text is compared with its marks stripped, but the raw text must still contain the
        // marked name.
        EXPECT_EQ(os::WithoutPathMarks(text), c.text);
        // The name is a path of the game's, kept apart from the words.
        EXPECT_NE(text.find(os::NamedPath("vornam.exe")), std::string::npos);
    }
    EXPECT_EQ(os::WithoutPathMarks(install::WaitingForFileText("vorna.dat")),
              "Cekam na soubor vorna.dat...");
}

#ifdef _WIN32

namespace {

// Converts UTF-8 to UTF-16 for the wide file API. One wide character per byte is always enough
// room, and the string is cut to the returned count, which is zero on failure.
std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    return wide;
}

// The game holding `path` as it runs (sharing reading only), for `hold`.
class RunningGame {
public:
    // Opens the file for reading while sharing reading only, so the run's own opens that ask for
    // more access are refused. handle_ is declared before closer_, so the handle exists before the
    // thread starts; that thread closes it after `hold`.
    RunningGame(const std::string& path, std::chrono::milliseconds hold)
        : handle_(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          closer_([this, hold] {
              std::this_thread::sleep_for(hold);
              ::CloseHandle(handle_);
          }) {}
    // Joining waits out the whole hold, so leaving the scope means the handle is already closed.
    ~RunningGame() { closer_.join(); }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;
    bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
    std::thread closer_;
};

// Returns the thrown EInOutError, or one with code 0 when nothing is thrown, so the code checks
// that follow fail visibly.
EInOutError ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const EInOutError& error) {
        return error;
    }
    return EInOutError(0, "no error");
}

}  // namespace

TEST(HeldFilesTest, TheGameRunningRefusesEveryRunBeforeItChangesAnything) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    {
        // The six-second hold is expected to outlast the run's wait. The block's end joins the
        // closer, so the files are read only after the hold is gone.
        RunningGame running(folder + "vornam.exe", std::chrono::seconds(6));
        ASSERT_TRUE(running.Holds());
        RecordingObserver told;
        const EInOutError error =
            ErrorOf([&] { install::RefuseHeldFiles(folder, RunKind::Install, told); });
        // The status line shows exactly one wait for the held file before the refusal.
        EXPECT_EQ(told.steps, std::vector<std::string>{install::WaitingForFileText("vornam.exe")});
        EXPECT_EQ(error.Code(), EInOutError::kFileHeld);
        EXPECT_EQ(error.Message(),
                  install::HeldFileText("vornam.exe", RunKind::Install, HeldWhen::BeforeChanges));
    }
    EXPECT_EQ(ReadGameFiles(folder), game.Original());

    // With edition 1 installed, a hold on qorgen.dat must stop an uninstall before it restores
    // anything, leaving the translated files in place.
    RecordingObserver observer;
    install::Install(game.FoldersFor(folder, 1), observer);
    RunningGame running(folder + "qorgen.dat", std::chrono::seconds(6));
    ASSERT_TRUE(running.Holds());
    const EInOutError error =
        ErrorOf([&] { install::Restore(folder, observer, RunKind::Uninstall); });
    EXPECT_EQ(error.Code(), EInOutError::kFileHeld);
    EXPECT_EQ(error.Message(),
              install::HeldFileText("qorgen.dat", RunKind::Uninstall, HeldWhen::BeforeChanges));
    EXPECT_EQ(ReadGameFiles(folder), game.Translated(1));
}

TEST(HeldFilesTest, AShortHoldDuringTheRunIsWaitedOutInTheStatusLine) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    RecordingObserver observer;
    {
        // A 1.5-second hold should end within the wait, so Install completes; the block's end
        // joins the closer before the files are read.
        RunningGame running(folder + "vornam.exe", std::chrono::milliseconds(1500));
        ASSERT_TRUE(running.Holds());
        install::Install(game.FoldersFor(folder, 1), observer);
    }
    EXPECT_EQ(ReadGameFiles(folder), game.Translated(1));
    // Where the run first meets the hold (reading ahead, or the step) is its own business; the
    // wait shows once, and the steps' lines follow in their order.
    std::vector<std::string> steps;
    int waits = 0;
    for (const std::string& line : observer.steps) {
        if (line == install::WaitingForFileText("vornam.exe")) {
            ++waits;
        } else if (steps.empty() || steps.back() != line) {
            steps.push_back(line);
        }
    }
    EXPECT_EQ(waits, 1);
    const std::vector<std::string> expected = {
        "Upravuji soubor VORNA.DAT",
        "Upravuji soubor VORNAM.EXE",
        "Upravuji soubor QORGEN.DAT",
        "Upravuji soubor SOUND.LTX",
    };
    EXPECT_EQ(steps, expected);
}

TEST(HeldFilesTest, AHoldTakenDuringTheRunOutlastingTheWaitAsksForANewRun) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    RecordingObserver observer;
    // A seven-second hold on sound.ltx is expected to yield the during-run text, without the
    // nothing-changed clause. The destructor at the test's end waits out the rest of the hold.
    RunningGame running(folder + "sound.ltx", std::chrono::seconds(7));
    ASSERT_TRUE(running.Holds());
    const EInOutError error =
        ErrorOf([&] { install::Install(game.FoldersFor(folder, 1), observer); });
    EXPECT_EQ(error.Code(), EInOutError::kFileHeld);
    EXPECT_EQ(error.Message(),
              install::HeldFileText("sound.ltx", RunKind::Install, HeldWhen::DuringRun));
}

#endif
