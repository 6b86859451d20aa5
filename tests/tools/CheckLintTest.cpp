// check and lint on small int folders in which one script carries one finding; every other file
// is clean, so each command must report exactly that finding, on the right line.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

// An int folder whose scripts change nothing, and a game folder of empty files that they fit.
void WriteCleanFolders(const TempFolder& folder) {
    // Each script's header is 0 and it has no records, matching the empty game files, so neither
    // raises a size or record finding.
    for (const char* script : {"vorna.int", "vornam.int", "qorgen.int"}) {
        folder.Write("int/"s + script, "0\r\n");
    }
    // sound.int and sound.ltx share their content, which check reports as the game already having
    // the file.
    folder.Write("int/sound.int", "sound");
    for (const char* game : {"vorna.dat", "vornam.exe", "qorgen.dat"}) {
        folder.Write("game/"s + game, "");
    }
    folder.Write("game/sound.ltx", "sound");
}

// One lint case: `script` is rewritten with `text` in a clean folder. `status` is the expected
// exit code: 1 where the output has a "chyba" error and 0 where it has only "varovani" warnings.
struct LintRow {
    const char* what;
    const char* script;
    std::optional<std::string> text;  // empty: the script is missing
    std::string expected;             // the whole output
    int status;
};

TEST(Lint, ReportsEachFindingOnItsLine) {
    const std::vector<LintRow> rows{
        {"missing script", "qorgen.int", std::nullopt,
         "qorgen.int: chyba: skript chybi: instalator skonci chybou \"File not found\"\n", 1},
        {"bad offset token", "vornam.int", "10\r\n12x\r\nab\r\ncd\r\n",
         "vornam.int:2: chyba: Invalid numeric input (kod 106)\n", 1},
        {"bad token after blank lines", "vornam.int",
         "10\r\n1\r\na\r\nb\r\n\r\n\r\n  zz\r\na\r\nb\r\n",
         "vornam.int:7: chyba: Invalid numeric input (kod 106)\n", 1},
        {"bad size line", "vorna.int", "ten\r\n",
         "vorna.int:1: chyba: Invalid numeric input (kod 106)\n", 1},
        {"short replacement", "qorgen.int", "10\r\n1\r\na\r\nb\r\n3\r\nabc\r\nx\r\n",
         "qorgen.int:5: chyba: Invalid patch record at offset 3: the replacement is shorter than "
         "the expected bytes (kod 1001)\n",
         1},
        {"unreachable block length", "vorna.int", "10\r\n0\r\n2\r\nabc\r\n",
         "vorna.int:2: chyba: Invalid block record at offset 0: its lines do not add up to the "
         "length 2 (kod 1002)\n",
         1},
        {"negative offset", "vornam.int", "10\r\n-1\r\na\r\nb\r\n",
         "vornam.int:2: chyba: zaporny posun -1: instalator skonci chybou vstupu/vystupu\n", 1},
        {"line feeds alone", "vornam.int", "10\n3\nabc\nxyz\n",
         "vornam.int:1: varovani: samotne znaky LF radek neukoncuji: cely skript je jeden radek\n",
         0},
        {"byte 26 before the end", "qorgen.int",
         "10\r\n3\r\nabc\r\nxyz\r\n\x1a"
         "5\r\nab\r\ncd\r\n",
         "qorgen.int:5: varovani: bajt 26 zde ukoncuje skript; 11 bajtu za nim se nikdy "
         "neprecte\n",
         0},
        {"overlapping records", "vornam.int", "10\r\n2\r\nabc\r\nxyz\r\n3\r\nq\r\nr\r\n",
         "vornam.int:5: varovani: zaznam na posunu 3 se prekryva se zaznamem z radku 2\n", 0},
        {"guarded record past the size", "vornam.int", "3\r\n2\r\nab\r\ncd\r\n",
         "vornam.int:2: varovani: zaznam saha za ocekavanou velikost 3: u souboru teto "
         "velikosti instalator skonci chybou \"Read beyond end of file\"\n",
         0},
        {"block growing the file", "vorna.int", "4\r\n0\r\n2\r\nxy\r\n3\r\n2\r\nab\r\n",
         "vorna.int:5: varovani: blok konci na posunu 5, za ocekavanou velikosti 4: soubor "
         "zvetsi\n",
         0},
        {"long padding", "vorna.int", "100000\r\n0\r\n70000\r\nab",
         "vorna.int:2: varovani: skriptu chybi do delky bloku 69998 bajtu: zapisi se jako znaky "
         "CR\n",
         0},
    };
    // Each row gets a fresh folder, so one row's script never reaches the next.
    for (const LintRow& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        WriteCleanFolders(folder);
        if (row.text) {
            folder.Write("int/"s + row.script, *row.text);
        } else {
            // Deleting the clean script leaves it missing, which lint reports without a line
            // number.
            std::filesystem::remove(folder.Path() / "int" / row.script);
        }
        std::ostringstream out;
        // With no game folder, lint judges the scripts alone: the headers of 10 against empty game
        // files raise nothing here.
        EXPECT_EQ(vorna_int::RunLint(folder.File("int"), std::nullopt, out), row.status);
        EXPECT_EQ(out.str(), row.expected);
    }
}

TEST(Lint, ComparesTheHeaderWithTheGameFolder) {
    TempFolder folder;
    WriteCleanFolders(folder);
    std::ostringstream clean;
    EXPECT_EQ(vorna_int::RunLint(folder.File("int"), folder.File("game"), clean), 0);
    EXPECT_EQ(clean.str(), "");
    folder.Write("game/qorgen.dat", "12345");
    std::ostringstream out;
    EXPECT_EQ(vorna_int::RunLint(folder.File("int"), folder.File("game"), out), 0);
    EXPECT_EQ(
        out.str(),
        "qorgen.int:1: varovani: velikost v hlavicce 0 se lisi od velikosti qorgen.dat, 5 bajtu\n");
}

// One check case: the script and its game file are rewritten, each of `lines` must appear as a
// whole line of that script's report, and `status` is the expected exit code.
struct CheckRow {
    const char* what;
    const char* script;
    std::string text;
    const char* gameFile;
    std::string game;
    std::vector<std::string> lines;  // each must stand in the script's report
    int status;
};

// The report of one script: its lines from its heading to the next script's.
std::string ReportOf(const std::string& output, const std::string& script) {
    const std::size_t start = output.find(script + " -> ");
    if (start == std::string::npos) {
        return "";
    }
    // The search starts inside the heading, so the first newline found is the heading's own.
    std::size_t end = start + 1;
    while ((end = output.find('\n', end)) != std::string::npos && end + 1 < output.size() &&
           output[end + 1] == ' ') {
        ++end;
    }
    // When no newline is found, the report runs to the end of the output.
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

// In "partly" the file holds "abCdef": of "cd" at 2, only byte 2 carries the replacement, and the
// exit code is 1. In "block growing the file", 3 bytes at offset 2 on a 3-byte file end at 5, so
// the file grows to 5 bytes while the state stays original and the status 0. A size that differs
// from the header is reported but does not fail the check.
TEST(Check, ReportsEachRecordsStateAndTheFilesState) {
    const std::vector<CheckRow> rows{
        {"applies",
         "vornam.int",
         "6\r\n2\r\ncd\r\nCD\r\n",
         "vornam.exe",
         "abcdef",
         {"  zaznamy: 1 (applies 1, applied 0, partly applied 0, does not match 0, past the end 0, "
          "bad offset 0)",
          "  applies: 2 (radek 2)", "  stav: original"},
         0},
        {"applied",
         "vornam.int",
         "6\r\n2\r\ncd\r\nCD\r\n4\r\nef\r\nEF\r\n",
         "vornam.exe",
         "abCDEF",
         {"  applied: 2 (radek 2), 4 (radek 5)", "  stav: translated"},
         0},
        {"partly",
         "qorgen.int",
         "6\r\n2\r\ncd\r\nCD\r\n",
         "qorgen.dat",
         "abCdef",
         {"  partly applied: 2 (radek 2)", "  stav: partly translated"},
         1},
        {"does not match",
         "qorgen.int",
         "6\r\n0\r\na\r\nA\r\n2\r\ncd\r\nCD\r\n",
         "qorgen.dat",
         "abxyef",
         {"  applies: 0 (radek 2)", "  does not match: 2 (radek 5)", "  stav: changed elsewhere"},
         1},
        {"guarded past the end",
         "vornam.int",
         "6\r\n4\r\nefgh\r\nEFGH\r\n",
         "vornam.exe",
         "abcdef",
         {"  past the end: 4 (radek 2)", "  stav: changed elsewhere"},
         1},
        {"block growing the file",
         "vorna.int",
         "3\r\n2\r\n3\r\nCDE\r\n",
         "vorna.dat",
         "abc",
         {"  past the end: 2 (radek 2)", "  soubor se zvetsi na 5 bajtu", "  stav: original"},
         0},
        {"size differs",
         "vorna.int",
         "9\r\n0\r\n1\r\nA\r\n",
         "vorna.dat",
         "abc",
         {"  velikost: 3 bajty, skript ocekava 9 (lisi se)", "  applies: 0 (radek 2)"},
         0},
        {"faulty script",
         "vornam.int",
         "6\r\n2\r\ncd\r\nCD\r\nzz\r\n",
         "vornam.exe",
         "abcdef",
         {"  applies: 2 (radek 2)",
          "  radek 5: Invalid numeric input (kod 106): zde instalator skonci"},
         1},
        {"bad offset",
         "vornam.int",
         "6\r\n-2\r\ncd\r\nCD\r\n",
         "vornam.exe",
         "abcdef",
         {"  bad offset: -2 (radek 2)", "  stav: changed elsewhere"},
         1},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        WriteCleanFolders(folder);
        folder.Write("int/"s + row.script, row.text);
        folder.Write("game/"s + row.gameFile, row.game);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(vorna_int::RunCheck(folder.File("int"), folder.File("game"), out, err),
                  row.status);
        const std::string report = ReportOf(out.str(), row.script);
        for (const std::string& line : row.lines) {
            EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\nin:\n" << report;
        }
        // The other scripts change nothing and fit their files.
        for (const char* other : {"vorna.int", "vornam.int", "qorgen.int"}) {
            if (other != std::string(row.script)) {
                const std::string otherReport = ReportOf(out.str(), other);
                EXPECT_NE(otherReport.find("  stav: original\n"), std::string::npos);
                // The empty record that a script without records reads as is counted apart.
                EXPECT_NE(
                    otherReport.find(
                        "  zaznamy: 0 (applies 0, applied 0, partly applied 0, does not match 0, "
                        "past the end 0, bad offset 0); 1 nemeni nic\n"),
                    std::string::npos)
                    << otherReport;
            }
        }
        // All findings go to out; err stays empty in every row.
        EXPECT_EQ(err.str(), "");
    }
}

// The first run, with every file present, must pass. Removing one file (a script, a game file or
// sound.int) must then fail the check.
TEST(Check, AMissingFileFailsTheCheck) {
    for (const char* missing : {"int/vornam.int", "game/qorgen.dat", "int/sound.int"}) {
        SCOPED_TRACE(missing);
        TempFolder folder;
        WriteCleanFolders(folder);
        std::ostringstream before;
        std::ostringstream err;
        EXPECT_EQ(vorna_int::RunCheck(folder.File("int"), folder.File("game"), before, err), 0);
        std::filesystem::remove(folder.Path() / missing);
        std::ostringstream out;
        EXPECT_EQ(vorna_int::RunCheck(folder.File("int"), folder.File("game"), out, err), 1);
        // The path as the tool names it, with the system's separators.
        const std::string name = std::filesystem::path(missing).filename().string();
        const std::size_t at = out.str().find("  missing: ");
        ASSERT_NE(at, std::string::npos) << out.str();
        // The name must end right before the newline of the "  missing: " line.
        EXPECT_EQ(out.str().compare(out.str().find('\n', at) - name.size(), name.size(), name), 0)
            << out.str();
    }
}

// The three states of sound.ltx: same content as sound.int, missing, or different. The last two
// leave the status 0; the first call's status is not checked.
TEST(Check, TellsWhetherTheSoundFileIsInPlace) {
    TempFolder folder;
    WriteCleanFolders(folder);
    std::ostringstream out;
    std::ostringstream err;
    vorna_int::RunCheck(folder.File("int"), folder.File("game"), out, err);
    EXPECT_NE(out.str().find("sound.int -> sound.ltx\n  hra tento soubor uz ma\n"),
              std::string::npos);
    std::filesystem::remove(folder.Path() / "game" / "sound.ltx");
    std::ostringstream missing;
    EXPECT_EQ(vorna_int::RunCheck(folder.File("int"), folder.File("game"), missing, err), 0);
    EXPECT_NE(missing.str().find(
                  "sound.int -> sound.ltx\n  hra nema soubor sound.ltx: instalator ho zapise\n"),
              std::string::npos);
    folder.Write("game/sound.ltx", "old sound");
    std::ostringstream changed;
    EXPECT_EQ(vorna_int::RunCheck(folder.File("int"), folder.File("game"), changed, err), 0);
    EXPECT_NE(changed.str().find("sound.int -> sound.ltx\n  instalator ho prepise\n"),
              std::string::npos);
}

}  // namespace
