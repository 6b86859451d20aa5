// make writes kontrola.sha256 with the four files; check and lint fail an int folder that no
// longer fits its list, naming the files, and take one without a list.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "ChecksumList.h"
#include "Commands.h"
#include "Sha256.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

// A made int folder, and the game folder it was made from.
void Make(const TempFolder& folder) {
    // Two files differ between original and translated, qorgen.dat does not, and sound.ltx exists
    // only in the translated folder. make's list names five files.
    folder.Write("original/vorna.dat", "abcdef");
    folder.Write("translated/vorna.dat", "abCDef");
    folder.Write("original/vornam.exe", "0123456789");
    folder.Write("translated/vornam.exe", "01x3456789");
    folder.Write("original/qorgen.dat", "q");
    folder.Write("translated/qorgen.dat", "q");
    folder.Write("translated/sound.ltx", "sound");
    std::ostringstream out, err;
    // Any exit code other than kExitOk fails the assertion and shows what make wrote to err.
    ASSERT_EQ(vorna_int::RunMake(folder.File("original"), folder.File("translated"),
                                 folder.File("int"), patch::OffsetBase::Decimal, out, err),
              vorna_int::kExitOk)
        << err.str();
    EXPECT_NE(out.str().find("kontrola.sha256: kontrolni soucty SHA-256 5 souboru\n"),
              std::string::npos)
        << out.str();
}

// The list holds one line per file, each 64 hex digits, two spaces and the name, in the order
// vorna.int, vornam.int, qorgen.int, sound.int, puvodni.sha256.
TEST(ChecksumListCommands, MakeListsTheFourFilesItWroteAndTheOriginalsList) {
    TempFolder folder;
    Make(folder);
    std::string expected;
    for (const char* script :
         {"vorna.int", "vornam.int", "qorgen.int", "sound.int", "puvodni.sha256"}) {
        expected += translation::Sha256HexOf(folder.Read("int/"s + script)) + "  " + script + "\n";
    }
    EXPECT_EQ(folder.Read("int/kontrola.sha256"), expected);
    // After make only the finished list remains; no kontrola.sha256.new is left beside it.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "int" / "kontrola.sha256.new"));
}

// An older "VORNA.INT": the list names the file as the folder holds it after make, in whatever
// case the system's rename over it leaves.
TEST(ChecksumListCommands, MakeListsEachScriptByTheNameItHasInTheFolder) {
    TempFolder folder;
    folder.Write("int/VORNA.INT", "starsi preklad");
    Make(folder);
    std::string held;
    // Exactly one of the two spellings may exist after make, and its name is remembered.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "int")) {
        const std::string name = entry.path().filename().string();
        if (name == "VORNA.INT" || name == "vorna.int") {
            EXPECT_TRUE(held.empty()) << "two of them: " << held << ", " << name;
            held = name;
        }
    }
    const std::string list = folder.Read("int/kontrola.sha256");
    // The list's first line is checked against the name found, and the folder must still fit the
    // list.
    EXPECT_EQ(list.substr(0, list.find('\n')),
              translation::Sha256HexOf(folder.Read("int/" + held)) + "  " + held)
        << list;
    EXPECT_EQ(translation::CheckScriptsFolder(folder.File("int")).verdict,
              translation::ListVerdict::Fits);
}

// What one command printed and returned. Lint has no error stream, so its err stays empty.
struct Outputs {
    int status;
    std::string out;
    std::string err;
};

Outputs Check(const TempFolder& folder) {
    std::ostringstream out, err;
    // The original folder serves as the game folder, since it holds the files the scripts were
    // made from.
    const int status = vorna_int::RunCheck(folder.File("int"), folder.File("original"), out, err);
    return {status, out.str(), err.str()};
}

Outputs Lint(const TempFolder& folder) {
    std::ostringstream out;
    const int status = vorna_int::RunLint(folder.File("int"), std::nullopt, out);
    return {status, out.str(), ""};
}

TEST(ChecksumListCommands, CheckAndLintNameWhatNoLongerFitsTheList) {
    // Every reported problem ends with this advice: in check's report, on its err and in lint's
    // output.
    const std::string wayOut =
        "; instalator by se ohlasil jako poskozeny. Spustte znovu vorna-int make, nebo seznam "
        "smazte.";
    struct Row {
        const char* what;
        std::function<void(const TempFolder&)> change;
        std::string problem;  // empty: check and lint pass
    } rows[] = {
        {"as made", [](const TempFolder&) {}, ""},
        {"a script edited by hand",
         [](const TempFolder& f) { f.Write("int/qorgen.int", f.Read("int/qorgen.int") + "\r\n"); },
         "kontrola.sha256 nesedi k souborum: qorgen.int (jiny obsah)" + wayOut},
        {"two scripts edited, one left out of the list",
         [](const TempFolder& f) {
             // vorna.int and sound.int change content and qorgen.int is dropped from the list; the
             // expected text names all three in script order.
             f.Write("int/vorna.int", f.Read("int/vorna.int") + "\r\n");
             f.Write("int/sound.int", "jiny zvuk");
             std::string list = f.Read("int/kontrola.sha256");
             // Removes the qorgen.int line: 64 digits, two spaces, the 10-byte name and the
             // newline make 64 + 13 bytes.
             list.erase(list.find(translation::Sha256HexOf(f.Read("int/qorgen.int"))), 64 + 13);
             f.Write("int/kontrola.sha256", list);
         },
         "kontrola.sha256 nesedi k souborum: vorna.int (jiny obsah), qorgen.int (chybi v "
         "seznamu), sound.int (jiny obsah)" +
             wayOut},
        {"a list that is none",
         [](const TempFolder& f) { f.Write("int/kontrola.sha256", "vse v poradku\n"); },
         "kontrola.sha256 nelze precist (radek 1: radek nezacina 64 sestnactkovymi cislicemi a "
         "jmenem souboru)" +
             wayOut},
        {"no list, a script edited",
         [](const TempFolder& f) {
             // Without a list nothing is compared, so an edited script passes.
             std::filesystem::remove(f.Path() / "int" / "kontrola.sha256");
             f.Write("int/qorgen.int", f.Read("int/qorgen.int") + "\r\n");
         },
         ""},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        Make(folder);
        row.change(folder);
        const Outputs check = Check(folder);
        const Outputs lint = Lint(folder);
        // A passing row: both exit codes are kExitOk, check never mentions the list, and lint
        // prints nothing.
        if (row.problem.empty()) {
            EXPECT_EQ(check.status, vorna_int::kExitOk) << row.what << "\n"
                                                        << check.out << check.err;
            EXPECT_EQ(lint.status, vorna_int::kExitOk) << row.what << "\n" << lint.out;
            EXPECT_EQ(check.out.find("kontrola.sha256"), std::string::npos) << row.what;
            EXPECT_EQ(lint.out, "") << row.what;
            continue;
        }
        // A failing row: both commands return kExitFindings. The same problem text appears under a
        // "kontrola.sha256" heading in check's output, after "vorna-int check: " on its err, and
        // after "kontrola.sha256: chyba: " from lint.
        EXPECT_EQ(check.status, vorna_int::kExitFindings) << row.what;
        EXPECT_NE(check.out.find("kontrola.sha256\n  " + row.problem + "\n"), std::string::npos)
            << row.what << "\n"
            << check.out;
        EXPECT_EQ(check.err, "vorna-int check: " + row.problem + "\n") << row.what;
        EXPECT_EQ(lint.status, vorna_int::kExitFindings) << row.what;
        EXPECT_EQ(lint.out, "kontrola.sha256: chyba: " + row.problem + "\n") << row.what;
    }
}

// A list line for "ctime mne.txt", a name outside the installer's files, only draws a warning from
// lint, and the status stays kExitOk.
TEST(ChecksumListCommands, LintWarnsOfNamesTheInstallerDoesNotCheck) {
    TempFolder folder;
    Make(folder);
    // The added line uses the digest of empty content.
    folder.Write("int/kontrola.sha256", folder.Read("int/kontrola.sha256") +
                                            translation::Sha256HexOf("") + "  ctime mne.txt\n");
    const Outputs lint = Lint(folder);
    EXPECT_EQ(lint.status, vorna_int::kExitOk);
    EXPECT_EQ(lint.out,
              "kontrola.sha256: varovani: ctime mne.txt neni soubor instalatoru: instalator ho "
              "nekontroluje\n");
}

}  // namespace
