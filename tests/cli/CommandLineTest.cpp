// The command line as the program parses it: which action, which folder, and the usage errors,
// with and without the Windows installers' switches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "FolderAccess.h"
#include "Os.h"

namespace {

using cli::Action;
using Arguments = std::vector<std::string>;

const std::string kSeparator(1, os::PathSeparator());

struct Case {
    Arguments arguments;
    bool installerSwitches;
    Action action;
    std::string folder;  // for the actions on a folder
    std::string error;   // a part of the usage error
};

std::string Describe(const Arguments& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += "[" + argument + "]";
    }
    return text;
}

void ExpectParsed(const Case& c) {
    const cli::Command command = cli::ParseCommandLine(c.arguments, c.installerSwitches);
    const std::string context =
        Describe(c.arguments) + (c.installerSwitches ? " with switches" : "");
    EXPECT_EQ(command.action, c.action) << context << ": " << command.error;
    EXPECT_EQ(command.folder, c.folder) << context;
    if (c.error.empty()) {
        EXPECT_EQ(command.error, "") << context;
    } else {
        EXPECT_NE(command.error.find(c.error), std::string::npos)
            << context << ": \"" << command.error << "\"";
    }
}

TEST(CommandLine, ActionsAndTheirFolders) {
    const Case cases[] = {
        {{}, false, Action::Window, "", ""},
        {{"--install", "game"}, false, Action::Install, "game" + kSeparator, ""},
        {{"--install", "game/"}, false, Action::Install, "game/", ""},
        {{"--install=game"}, false, Action::Install, "game" + kSeparator, ""},
        {{"--restore", "/hry/vorna"}, false, Action::Restore, "/hry/vorna" + kSeparator, ""},
        {{"--status", "/hry/vorna/"}, false, Action::Status, "/hry/vorna/", ""},
        {{"--uninstall", "/hry/vorna/"}, false, Action::Uninstall, "/hry/vorna/", ""},
        {{"--elevated", "/hry/vorna/"}, false, Action::ElevatedWindow, "/hry/vorna/", ""},
        // As the program started as an administrator gets it from ElevatedWindowArguments.
        {{"--elevated",
          "C:" + kSeparator + "Program Files (x86)" + kSeparator + "Vorna" + kSeparator},
         true,
         Action::ElevatedWindow,
         "C:" + kSeparator + "Program Files (x86)" + kSeparator + "Vorna" + kSeparator,
         ""},
        {{"--install", "C:" + kSeparator + "vorna"},
         false,
         Action::Install,
         "C:" + kSeparator + "vorna" + kSeparator,
         ""},
        {{"--install", "with space/"}, false, Action::Install, "with space/", ""},
        {{"--help"}, false, Action::Help, "", ""},
        {{"-h"}, false, Action::Help, "", ""},
        {{"--version"}, false, Action::Version, "", ""},
        {{"--find"}, false, Action::Find, "", ""},
        {{"--find", "--version"}, false, Action::UsageError, "", "jen jednu"},
        {{"--find", "--install", "DIR"}, false, Action::UsageError, "", "jen jednu"},
        // The switches change nothing of the long options.
        {{"--status", "game/"}, true, Action::Status, "game/", ""},
    };
    for (const Case& c : cases) {
        ExpectParsed(c);
    }
}

TEST(CommandLine, UsageErrors) {
    const Case cases[] = {
        {{"--install"}, false, Action::UsageError, "", "Za volbou --install chybi adresar hry."},
        {{"--restore"}, false, Action::UsageError, "", "Za volbou --restore chybi adresar hry."},
        {{"--install", "--status", "x"}, false, Action::UsageError, "", "--install chybi"},
        {{"--install", ""}, false, Action::UsageError, "", "nesmi byt prazdny"},
        {{"--install", "a", "--status", "b"}, false, Action::UsageError, "", "jen jednu"},
        {{"--install", "a", "--install", "b"}, false, Action::UsageError, "", "jen jednu"},
        {{"--help", "--version"}, false, Action::UsageError, "", "jen jednu"},
        {{"--bogus"}, false, Action::UsageError, "", "Neznamy argument: --bogus"},
        {{"game"}, false, Action::UsageError, "", "Neznamy argument: game"},
        {{"--install", "a", "b"}, false, Action::UsageError, "", "Neznamy argument: b"},
        // Without the switches (the Linux program) they are arguments like any other.
        {{"/SILENT", "/DIR=C:\\vorna"}, false, Action::UsageError, "", "Neznamy argument: /SILENT"},
    };
    for (const Case& c : cases) {
        ExpectParsed(c);
    }
}

// The finer points of the syntax, as packagers' scripts may meet them.
TEST(CommandLine, FormsOfTheOptions) {
    const Case cases[] = {
        // A folder after "=" or as the next argument, whatever it starts with but "--".
        {{"--uninstall=/hry/vorna"}, false, Action::Uninstall, "/hry/vorna" + kSeparator, ""},
        {{"--install=a=b"}, false, Action::Install, "a=b" + kSeparator, ""},
        {{"--install=--x"}, false, Action::Install, "--x" + kSeparator, ""},
        {{"--install", "-h"}, false, Action::Install, "-h" + kSeparator, ""},
        {{"--install", "-"}, false, Action::Install, "-" + kSeparator, ""},
        // Nothing after "=": the next argument is the folder.
        {{"--status=", "game"}, false, Action::Status, "game" + kSeparator, ""},
        {{"--status=", "--x"}, false, Action::Status, "--x" + kSeparator, ""},
        {{"--status="}, false, Action::UsageError, "", "Za volbou --status chybi adresar hry."},
        {{"--help", "--uninstall"}, false, Action::UsageError, "", "--uninstall chybi"},
        {{"--elevated"}, false, Action::UsageError, "", "--elevated chybi"},
        {{"--elevated", "a", "--install", "b"}, false, Action::UsageError, "", "jen jednu"},
        // A missing folder is named even after an unknown argument.
        {{"--bogus", "--restore="}, false, Action::UsageError, "", "--restore chybi"},
        {{"--install", "a", "--bogus"}, false, Action::UsageError, "", "Neznamy argument: --bogus"},
        // The flags take any value after "=", and -h takes joined letters as further options.
        {{"--help=x"}, false, Action::Help, "", ""},
        {{"--version=false"}, false, Action::Version, "", ""},
        {{"-hh"}, false, Action::UsageError, "", "jen jednu"},
        {{"-hx"}, false, Action::UsageError, "", "Neznamy argument: -x"},
        {{"-h-"}, false, Action::UsageError, "", "Neznamy argument: --"},
        {{"-h", "--install", "a"}, false, Action::UsageError, "", "jen jednu"},
        // Names are whole and in small letters; after "--" nothing is an option.
        {{"--inst", "a"}, false, Action::UsageError, "", "Neznamy argument: --inst"},
        {{"--INSTALL", "a"}, false, Action::UsageError, "", "Neznamy argument: --INSTALL"},
        {{"---install", "a"}, false, Action::UsageError, "", "Neznamy argument: ---install"},
        {{"--h"}, false, Action::UsageError, "", "Neznamy argument: --h"},
        {{"-H"}, false, Action::UsageError, "", "Neznamy argument: -H"},
        {{"--", "--help"}, false, Action::UsageError, "", "Neznamy argument: --"},
        {{"-"}, false, Action::UsageError, "", "Neznamy argument: -"},
    };
    for (const Case& c : cases) {
        ExpectParsed(c);
    }
    EXPECT_EQ(cli::ParseCommandLine({"", "--help"}, false).error, "Neznamy argument: ");
}

TEST(CommandLine, WindowsInstallersSwitches) {
    const std::string vorna = "C:\\Hry\\Vorna";
    const std::string vornaFolder = vorna + kSeparator;
    // A backslash ends a folder only on Windows.
    const std::string endingInBackslash = vorna + "\\" + (kSeparator == "\\" ? "" : kSeparator);
    const Case cases[] = {
        {{"/SILENT", "/DIR=C:\\Hry\\Vorna"}, true, Action::Install, vornaFolder, ""},
        {{"/silent", "/dir=C:\\Hry\\Vorna\\"}, true, Action::Install, endingInBackslash, ""},
        {{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/DIR=C:\\Hry\\Vorna"},
         true,
         Action::Install,
         vornaFolder,
         ""},
        {{"/DIR=C:\\Hry\\Vorna", "/SILENT"}, true, Action::Install, vornaFolder, ""},
        // /DIR="C:\Hry\Vorna\" reaches the program as /DIR=C:\Hry\Vorna" (the backslash before
        // the closing quote escapes it).
        {{"/SILENT", "/DIR=C:\\Hry\\Vorna\""}, true, Action::Install, vornaFolder, ""},
        {{"/S", "/D=C:\\Hry\\Vorna"}, true, Action::Install, vornaFolder, ""},
        // NSIS: /D= is the last argument and takes the rest of the line, spaces included.
        {{"/S", "/D=C:\\Program", "Files\\Vorna"},
         true,
         Action::Install,
         "C:\\Program Files\\Vorna" + kSeparator,
         ""},
        {{"/SILENT"}, true, Action::UsageError, "", "Chybi adresar hry"},
        {{"/DIR=C:\\Hry\\Vorna"}, true, Action::UsageError, "", "patri k /SILENT nebo /S"},
        {{"/SILENT", "/DIR="}, true, Action::UsageError, "", "nesmi byt prazdny"},
        {{"/SILENT", "/DIR=C:\\x", "--status", "y"},
         true,
         Action::UsageError,
         "",
         "Neznamy argument: --status"},
    };
    for (const Case& c : cases) {
        ExpectParsed(c);
    }
}

TEST(CommandLine, VersionIsTheProjectsAndHelpNamesEveryOptionAndStatus) {
    EXPECT_EQ(cli::VersionText(), std::string("instalator ") + VORNA_EXPECTED_VERSION + "\n");
    for (const auto& [source, where] :
         {std::pair{cli::TranslationSource::IntFolder, "z adresare int vedle programu"},
          std::pair{cli::TranslationSource::Carried, "nese tento program v sobe"}}) {
        const std::string help = cli::HelpText(source);
        for (const char* part : {"--install ADRESAR", "--restore ADRESAR", "--status ADRESAR",
                                 "--uninstall ADRESAR", "--find", "--elevated ADRESAR", "--help",
                                 "--version", "/SILENT /DIR=", "/S /D=", "  0  ", "  1  ", "  2  ",
                                 "  3  ", "  4  ", "  5  ", where}) {
            EXPECT_NE(help.find(part), std::string::npos) << part;
        }
        for (const char c : help) {
            EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << "not plain ASCII: " << int(c);
        }
    }
}

}  // namespace

// What the window passes to the program it starts again as an administrator is read back as the
// window option on the same folder, spaces and all.
TEST(CommandLine, TheElevatedStartsArgumentsOpenTheWindowOnTheSameFolder) {
    for (const std::string& folder :
         {"C:" + kSeparator + "Program Files (x86)" + kSeparator + "Vorna" + kSeparator,
          kSeparator + "hry" + kSeparator + "--vorna" + kSeparator}) {
        for (const bool installerSwitches : {false, true}) {
            const cli::Command command =
                cli::ParseCommandLine(install::ElevatedWindowArguments(folder), installerSwitches);
            EXPECT_EQ(command.action, Action::ElevatedWindow) << folder << ": " << command.error;
            EXPECT_EQ(command.folder, folder);
        }
    }
}
