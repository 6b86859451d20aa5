// A command run without windows, its output caught in strings: what goes to standard output,
// what to standard error, and the exit status, for the commands that end before any game file
// is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleRun.h"
#include "RunTexts.h"
#include "StringSink.h"
#include "TempFolder.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome RunWithoutWindows(const std::vector<std::string>& arguments) {
    StringSink out;
    StringSink err;
    const int status = cli::RunCommand(cli::ParseCommandLine(arguments, false), out, err, false);
    // Standard error as far as it was passed on: a line there must not wait for the exit.
    return {status, out.Text(), err.Flushed()};
}

TEST(ConsoleRun, AnswersAndRefusalsGoWhereScriptsLookForThem) {
    const TempFolder notAGame;
    const TempFolder game;
    game.Write("vorna.dat", "");
    const std::string prefix = "instalator: ";
    struct Case {
        std::vector<std::string> arguments;
        Outcome expected;
    };
    const Case cases[] = {
        {{"--version"}, {cli::kSucceeded, cli::VersionText(), ""}},
        {{"--bogus"},
         {cli::kUsageError, "",
          prefix + "Neznamy argument: --bogus\n" + prefix + "napoveda: instalator --help\n"}},
        {{}, {cli::kUsageError, "", prefix + "tento prikaz otevira okno\n"}},
        {{"--uninstall", game.Folder()},
         {cli::kUsageError, "", prefix + "tento prikaz otevira okno\n"}},
        {{"--status", notAGame.Folder()},
         {cli::kNotAGameFolder, "", prefix + install::kNotGameFolderNotice + "\n"}},
        {{"--restore", game.Folder()},
         {cli::kNoBackup, "", prefix + install::kNoBackupNotice + "\n"}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunWithoutWindows(c.arguments);
        const std::string context = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(outcome.status, c.expected.status) << context;
        EXPECT_EQ(outcome.out, c.expected.out) << context;
        EXPECT_EQ(outcome.err, c.expected.err) << context;
    }
}

TEST(ConsoleRun, AFailedStepIsOneLineOnStandardErrorAndStatusOne) {
    const TempFolder game;
    game.Write("vorna.dat", "");
    game.Write("cestina-zaloha/zaloha.dat", "not a backup");
    const Outcome outcome = RunWithoutWindows({"--restore", game.Folder()});
    EXPECT_EQ(outcome.status, cli::kFailed);
    EXPECT_EQ(outcome.out, "");
    ASSERT_GT(outcome.err.size(), std::string("instalator: \n").size()) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("instalator: ", 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

}  // namespace
