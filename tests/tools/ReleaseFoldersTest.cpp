// make writes puvodni.sha256 beside the scripts; make --release adds a release folder with the
// scripts of the files whose original is not yet listed, refuses where a listed original's
// script would drop the translator's work, and keeps every list checkable by sha256sum -c; make of
// the int folder keeps release folders, and lint names those made against an earlier one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "Commands.h"
#include "OriginalsList.h"
#include "PatchScriptWriter.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "Sha256.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The CD release's files, and another release's: another vornam.exe build (512 bytes more at its
// start), the same vorna.dat and qorgen.dat.
const std::string kCdExe = "MZ..game code..Start game..Quit..";
const std::string kCdExeTranslated = "MZ..game code..Hrat hru...Konec..";
const std::string kStoreExe = std::string(512, 'S') + kCdExe;
const std::string kStoreExeTranslated = std::string(512, 'S') + kCdExeTranslated;

void WriteGame(const TempFolder& folder, const std::string& name, const std::string& exe,
               bool translated) {
    folder.Write(name + "/vorna.dat", translated ? "The Cesta lesem" : "The Forest path");
    folder.Write(name + "/vornam.exe", exe);
    folder.Write(name + "/qorgen.dat", translated ? "qORGEN" : "qorgen");
    if (translated) {
        folder.Write(name + "/sound.ltx", "zvuky");
    }
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Make(const TempFolder& folder, const std::string& original, const std::string& translated) {
    std::ostringstream out, err;
    const int status = vorna_int::RunMake(folder.File(original), folder.File(translated),
                                          folder.File("int"), patch::OffsetBase::Decimal, out, err);
    return {status, out.str(), err.str()};
}

Outcome MakeRelease(const TempFolder& folder, const std::string& release,
                    const std::string& original, const std::string& translated) {
    std::ostringstream out, err;
    const int status =
        vorna_int::RunMakeRelease(release, folder.File(original), folder.File(translated),
                                  folder.File("int"), patch::OffsetBase::Decimal, out, err);
    return {status, out.str(), err.str()};
}

Outcome Lint(const TempFolder& folder) {
    std::ostringstream out;
    const int status = vorna_int::RunLint(folder.File("int"), std::nullopt, out);
    return {status, out.str(), ""};
}

// Every file under `root`, by its path there, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).generic_string()] =
                ReadFileBytes(entry.path().string());
        }
    }
    return files;
}

// sha256sum -c `list` run inside `folder`, as a player runs it. The Windows build's tests run
// under Wine, which has no sha256sum: there the lists are checked by tests/cli/sample_releases.sh
// on the Linux side.
#ifdef _WIN32
constexpr bool kSha256sumRuns = false;
#else
constexpr bool kSha256sumRuns = true;
#endif

bool Sha256sumChecks(const std::string& folder, const std::string& list) {
    const std::string command =
        "cd '" + folder + "' && sha256sum --quiet --strict -c '" + list + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The CD release made into int/, with both releases' files on disk.
struct Releases : testing::Test {
    void SetUp() override {
        WriteGame(folder, "cd", kCdExe, false);
        WriteGame(folder, "cd-translated", kCdExeTranslated, true);
        WriteGame(folder, "store", kStoreExe, false);
        WriteGame(folder, "store-translated", kStoreExeTranslated, true);
        const Outcome made = Make(folder, "cd", "cd-translated");
        ASSERT_EQ(made.status, vorna_int::kExitOk) << made.err;
    }
    TempFolder folder;
};

TEST_F(Releases, MakeListsTheOriginalsItReadAndTheListBeside) {
    std::string expected;
    for (const char* file : {"vorna.dat", "vornam.exe", "qorgen.dat"}) {
        expected += translation::Sha256HexOf(folder.Read("cd/"s + file)) + "  " + file + "\n";
    }
    EXPECT_EQ(folder.Read("int/puvodni.sha256"), expected);
    EXPECT_NE(folder.Read("int/kontrola.sha256")
                  .find(translation::Sha256HexOf(expected) + "  puvodni.sha256\n"),
              std::string::npos);
    EXPECT_EQ(translation::CheckScriptsFolder(folder.File("int")).verdict,
              translation::ListVerdict::Fits);
    if (kSha256sumRuns) {
        fs::copy_file(folder.Path() / "int" / "puvodni.sha256", folder.Path() / "cd" / "p.sha256");
        EXPECT_TRUE(Sha256sumChecks(folder.File("cd"), "p.sha256"));
        fs::copy_file(folder.Path() / "int" / "puvodni.sha256",
                      folder.Path() / "store" / "p.sha256");
        EXPECT_FALSE(Sha256sumChecks(folder.File("store"), "p.sha256"));
        EXPECT_TRUE(Sha256sumChecks(folder.File("int"), "kontrola.sha256"));
    }
}

TEST_F(Releases, AReleaseHoldsOnlyTheScriptsOfOriginalsNotYetListed) {
    const Outcome made = MakeRelease(folder, "gog", "store", "store-translated");
    ASSERT_EQ(made.status, vorna_int::kExitOk) << made.err;
    const auto files = FilesUnder(folder.Path() / "int" / "gog");
    ASSERT_EQ(files.size(), 2u) << made.out;
    ASSERT_EQ(files.count("vornam.int"), 1u);
    ASSERT_EQ(files.count("puvodni.sha256"), 1u);

    // Its script makes the store release's translation; its list names the store's original and
    // the int folder it was made against.
    RecordingReporter reporter;
    folder.Write("game/vornam.exe", kStoreExe);
    reference::ApplyGuardedPatch(folder.File("game/vornam.exe"), folder.File("int/gog/vornam.int"),
                                 reporter);
    EXPECT_EQ(folder.Read("game/vornam.exe"), kStoreExeTranslated);
    const translation::ParsedOriginalsList originals =
        translation::ParseOriginalsList(files.at("puvodni.sha256"));
    ASSERT_EQ(originals.badLine, 0) << originals.fault;
    ASSERT_EQ(originals.lines.size(), 1u);
    EXPECT_EQ(originals.lines[0].name, "vornam.exe");
    EXPECT_EQ(originals.lines[0].hash, translation::Sha256HexOf(kStoreExe));
    const translation::ParsedChecksumList list =
        translation::ParseChecksumList(folder.Read("int/kontrola.sha256"));
    EXPECT_EQ(originals.madeAgainst, translation::MainFolderMark(list.lines));

    // The int folder's list names every file under it, the release's as NAME/file.
    std::vector<std::string> listed;
    for (const translation::ChecksumLine& line : list.lines) {
        listed.push_back(line.name);
    }
    EXPECT_EQ(listed,
              (std::vector<std::string>{"vorna.int", "vornam.int", "qorgen.int", "sound.int",
                                        "puvodni.sha256", "gog/puvodni.sha256", "gog/vornam.int"}));
    EXPECT_EQ(translation::CheckScriptsFolder(folder.File("int")).verdict,
              translation::ListVerdict::Fits);
    if (kSha256sumRuns) {
        EXPECT_TRUE(Sha256sumChecks(folder.File("int"), "kontrola.sha256"));
        fs::copy_file(folder.Path() / "int" / "gog" / "puvodni.sha256",
                      folder.Path() / "store" / "p.sha256");
        EXPECT_TRUE(Sha256sumChecks(folder.File("store"), "p.sha256"));
    }
    const Outcome lint = Lint(folder);
    EXPECT_EQ(lint.status, vorna_int::kExitOk) << lint.out;
}

TEST_F(Releases, AReleaseOfListedOriginalsOnlyNeedsNoFolder) {
    const Outcome made = MakeRelease(folder, "steam", "cd", "cd-translated");
    EXPECT_EQ(made.status, vorna_int::kExitOk) << made.err;
    EXPECT_NE(made.out.find("nepotrebuje vlastni skripty"), std::string::npos) << made.out;
    EXPECT_FALSE(fs::exists(folder.Path() / "int" / "steam"));
    // A second release of the gog build's vornam.exe takes gog's script.
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    const auto before = FilesUnder(folder.Path() / "int");
    EXPECT_EQ(MakeRelease(folder, "steam", "store", "store-translated").status, vorna_int::kExitOk);
    EXPECT_EQ(FilesUnder(folder.Path() / "int"), before);
}

TEST_F(Releases, MakeRefusesAndWritesNothing) {
    struct Row {
        const char* what;
        std::string release;
        std::function<void(const TempFolder&)> change;
        std::string refusal;  // a piece of err
    } rows[] = {
        {"a listed original whose translation differs", "gog",
         [](const TempFolder& f) { f.Write("store-translated/vorna.dat", "The Jina cesta!"); },
         "vorna.dat: tento puvodni soubor uz je v seznamu (hlavni slozka) a jeho skript vorna.int "
         "z nej udela jiny soubor nez prelozeny"},
        {"another sound file", "gog",
         [](const TempFolder& f) { f.Write("store-translated/sound.ltx", "jine zvuky"); },
         "sound.ltx: prelozeny soubor se lisi od sound.int hlavni slozky"},
        {"a name in capitals", "GOG", [](const TempFolder&) {}, "jmeno vydani smi mit jen"},
        {"a name with two levels", "gog/a", [](const TempFolder&) {}, "jmeno vydani smi mit jen"},
        {"a name leaving the folder", "..", [](const TempFolder&) {}, "jmeno vydani smi mit jen"},
        {"no int folder made", "gog",
         [](const TempFolder& f) { fs::remove(f.Path() / "int" / "puvodni.sha256"); },
         "nejdriv vytvorte hlavni slozku"},
        {"a missing original", "gog",
         [](const TempFolder& f) { fs::remove(f.Path() / "store" / "qorgen.dat"); }, "qorgen.dat"},
    };
    for (const Row& row : rows) {
        TempFolder fresh;
        for (const char* name : {"cd", "cd-translated", "store", "store-translated", "int"}) {
            fs::copy(folder.Path() / name, fresh.Path() / name, fs::copy_options::recursive);
        }
        row.change(fresh);
        const auto before = FilesUnder(fresh.Path() / "int");
        const Outcome made = MakeRelease(fresh, row.release, "store", "store-translated");
        EXPECT_EQ(made.status, vorna_int::kExitFindings) << row.what;
        EXPECT_NE(made.err.find(row.refusal), std::string::npos) << row.what << "\n" << made.err;
        EXPECT_NE(made.err.find("nic nebylo zapsano"), std::string::npos) << row.what;
        EXPECT_EQ(FilesUnder(fresh.Path() / "int"), before) << row.what;
    }
}

TEST_F(Releases, AListedScriptIsJudgedByWhatItsRecordsMakeInTheirOrder) {
    // vorna.dat's original is listed; a translator edited its script by hand, records out of
    // order or overlapping: applied in the script's order, each later one over the earlier.
    const auto block = [](std::int32_t offset, const std::string& text) {
        patch::BlockRecordToWrite record;
        record.offset = offset;
        record.text = text;
        return record;
    };
    struct Row {
        const char* what;
        std::vector<patch::BlockRecordToWrite> records;
        bool makesTheTranslation;
    } rows[] = {
        {"in order", {block(4, "Cesta "), block(10, "lesem")}, true},
        {"reversed", {block(10, "lesem"), block(4, "Cesta ")}, true},
        {"a later record over an earlier one", {block(4, "Jina! lesem"), block(4, "Cesta")}, true},
        {"an earlier record under a later one",
         {block(4, "Cesta"), block(4, "Jina! lesem")},
         false},
        {"in order, one byte off", {block(4, "Cesta "), block(10, "lesen")}, false},
        {"reversed, one byte off", {block(10, "lesen"), block(4, "Cesta ")}, false},
    };
    for (const Row& row : rows) {
        TempFolder fresh;
        for (const char* name : {"cd", "cd-translated", "store", "store-translated", "int"}) {
            fs::copy(folder.Path() / name, fresh.Path() / name, fs::copy_options::recursive);
        }
        fresh.Write("int/vorna.int",
                    patch::FormatBlockScript(15, row.records, patch::OffsetBase::Decimal));
        const Outcome made = MakeRelease(fresh, "gog", "store", "store-translated");
        if (row.makesTheTranslation) {
            EXPECT_EQ(made.status, vorna_int::kExitOk) << row.what << "\n" << made.err;
            EXPECT_FALSE(fs::exists(fresh.Path() / "int" / "gog" / "vorna.int")) << row.what;
        } else {
            EXPECT_EQ(made.status, vorna_int::kExitFindings) << row.what;
            EXPECT_NE(made.err.find("vorna.dat: tento puvodni soubor uz je v seznamu"),
                      std::string::npos)
                << row.what << "\n"
                << made.err;
        }
    }
}

TEST_F(Releases, MakeOfTheIntFolderKeepsReleasesAndLintNamesTheStaleOnes) {
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    const std::string gogScript = folder.Read("int/gog/vornam.int");
    // A new translation of vorna.dat, made into the int folder only.
    folder.Write("cd-translated/vorna.dat", "The Nova cesta!");
    const Outcome made = Make(folder, "cd", "cd-translated");
    ASSERT_EQ(made.status, vorna_int::kExitOk) << made.err;
    EXPECT_EQ(folder.Read("int/gog/vornam.int"), gogScript);
    const std::string list = folder.Read("int/kontrola.sha256");
    EXPECT_NE(list.find(translation::Sha256HexOf(gogScript) + "  gog/vornam.int\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(translation::CheckScriptsFolder(folder.File("int")).verdict,
              translation::ListVerdict::Fits);
    const Outcome stale = Lint(folder);
    EXPECT_EQ(stale.status, vorna_int::kExitFindings);
    // The advice names both commands that mend it, with the int folder.
    EXPECT_EQ(stale.out,
              "gog/puvodni.sha256: chyba: slozka vydani gog byla vytvorena k drivejsi "
              "hlavni slozce: spustte znovu vorna-int make --release gog PUVODNI "
              "PRELOZENE " +
                  folder.File("int") +
                  " (se soubory vydani gog), nebo vydani odstrante: vorna-int "
                  "drop-release gog " +
                  folder.File("int") + "\n");
    // Made again, it is current.
    folder.Write("store-translated/vorna.dat", "The Nova cesta!");
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    const Outcome current = Lint(folder);
    EXPECT_EQ(current.status, vorna_int::kExitOk) << current.out;
}

// An empty name (an unset shell variable) is refused as a wrong command line: never the main
// folder made again from the other release's files.
TEST_F(Releases, AnEmptyReleaseNameIsRefusedAndNothingWritten) {
    const auto before = FilesUnder(folder.Path() / "int");
    const Outcome made = MakeRelease(folder, "", "store", "store-translated");
    EXPECT_EQ(made.status, vorna_int::kExitUsage);
    EXPECT_NE(made.err.find("jmeno vydani je prazdne (nenastavena promenna?); nic nebylo zapsano"),
              std::string::npos)
        << made.err;
    EXPECT_EQ(FilesUnder(folder.Path() / "int"), before);
}

Outcome DropRelease(const TempFolder& folder, const std::string& release) {
    std::ostringstream out, err;
    const int status = vorna_int::RunDropRelease(release, folder.File("int"), out, err);
    return {status, out.str(), err.str()};
}

TEST_F(Releases, DropReleaseTakesTheFolderOutAndTheFolderFitsItsListAgain) {
    const auto main = FilesUnder(folder.Path() / "int");
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    // A new make of the int folder leaves gog stale; dropping it is the other way out.
    folder.Write("cd-translated/vorna.dat", "The Nova cesta!");
    ASSERT_EQ(Make(folder, "cd", "cd-translated").status, vorna_int::kExitOk);
    ASSERT_EQ(Lint(folder).status, vorna_int::kExitFindings);
    const std::string mainScript = folder.Read("int/vorna.int");

    const Outcome dropped = DropRelease(folder, "gog");
    EXPECT_EQ(dropped.status, vorna_int::kExitOk) << dropped.err;
    EXPECT_NE(dropped.out.find("vydani gog odstraneno: 2 soubory"), std::string::npos)
        << dropped.out;
    EXPECT_FALSE(fs::exists(folder.Path() / "int" / "gog"));
    EXPECT_EQ(folder.Read("int/vorna.int"), mainScript);
    const std::string list = folder.Read("int/kontrola.sha256");
    EXPECT_EQ(list.find("gog/"), std::string::npos) << list;
    EXPECT_EQ(translation::CheckScriptsFolder(folder.File("int")).verdict,
              translation::ListVerdict::Fits);
    const Outcome lint = Lint(folder);
    EXPECT_EQ(lint.status, vorna_int::kExitOk) << lint.out;
    EXPECT_EQ(FilesUnder(folder.Path() / "int").size(), main.size());
}

TEST_F(Releases, DropReleaseRefusesAndChangesNothing) {
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    // A file of the translator's own in the folder stays, and so does the folder.
    struct Row {
        const char* what;
        std::string release;
        int status;
        std::string refusal;
    } rows[] = {
        {"an empty name", "", vorna_int::kExitUsage, "jmeno vydani je prazdne"},
        {"no such release", "steam", vorna_int::kExitFindings, "neexistuje (vydani ve slozce"},
        {"a name in capitals", "GOG", vorna_int::kExitFindings, "jmeno vydani smi mit jen"},
        {"a name leaving the folder", "..", vorna_int::kExitFindings, "jmeno vydani smi mit jen"},
    };
    const auto before = FilesUnder(folder.Path() / "int");
    for (const Row& row : rows) {
        const Outcome dropped = DropRelease(folder, row.release);
        EXPECT_EQ(dropped.status, row.status) << row.what;
        EXPECT_NE(dropped.err.find(row.refusal), std::string::npos) << row.what << dropped.err;
        EXPECT_NE(dropped.err.find("nic nebylo zmeneno"), std::string::npos) << row.what;
        EXPECT_EQ(FilesUnder(folder.Path() / "int"), before) << row.what;
    }
    EXPECT_NE(DropRelease(folder, "steam").err.find(": gog)"), std::string::npos);
}

TEST_F(Releases, DropReleaseLeavesWhatMakeDidNotWrite) {
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    folder.Write("int/gog/poznamky.txt", "moje poznamky");
    const Outcome dropped = DropRelease(folder, "gog");
    EXPECT_EQ(dropped.status, vorna_int::kExitOk) << dropped.err;
    EXPECT_NE(dropped.out.find("slozka zustava, drzi soubory, ktere vorna-int nezapsal: "
                               "poznamky.txt"),
              std::string::npos)
        << dropped.out;
    EXPECT_EQ(FilesUnder(folder.Path() / "int" / "gog"),
              (std::map<std::string, std::string>{{"poznamky.txt", "moje poznamky"}}));
}

// lint reads a release folder's scripts as it reads the int folder's own: a bad number in
// gog/vornam.int, with kontrola.sha256 made to fit it, stops the installer, so lint says so.
TEST_F(Releases, LintReadsTheReleaseFoldersScripts) {
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    const std::string script = folder.Read("int/gog/vornam.int");
    const std::string broken = script.substr(0, script.find("\r\n") + 2) + "51x\r\na\r\nb\r\n";
    folder.Write("int/gog/vornam.int", broken);
    translation::ParsedChecksumList list =
        translation::ParseChecksumList(folder.Read("int/kontrola.sha256"));
    for (translation::ChecksumLine& line : list.lines) {
        if (line.name == "gog/vornam.int") {
            line.hash = translation::Sha256HexOf(broken);
        }
    }
    folder.Write("int/kontrola.sha256", translation::FormatChecksumList(list.lines));
    const Outcome lint = Lint(folder);
    EXPECT_EQ(lint.status, vorna_int::kExitFindings);
    EXPECT_EQ(lint.out, "gog/vornam.int:2: chyba: Invalid numeric input (kod 106)\n");
}

// With a game folder, each script's size line is compared with the game's file where the
// installer takes that script for it: a store game is measured against gog's vornam.int only.
TEST_F(Releases, LintComparesSizesWithTheScriptsOfTheGamesRelease) {
    ASSERT_EQ(MakeRelease(folder, "gog", "store", "store-translated").status, vorna_int::kExitOk);
    for (const char* game : {"store", "cd", "store-translated", "cd-translated"}) {
        std::ostringstream out;
        EXPECT_EQ(vorna_int::RunLint(folder.File("int"), folder.File(game), out),
                  vorna_int::kExitOk)
            << game;
        EXPECT_EQ(out.str(), "") << game;
    }
    // A game of neither release: its vornam.exe is measured against no script, and said so.
    folder.Write("other/vorna.dat", "The Forest path");
    folder.Write("other/vornam.exe", "MZ..another build..");
    folder.Write("other/qorgen.dat", "qorgen");
    std::ostringstream out;
    EXPECT_EQ(vorna_int::RunLint(folder.File("int"), folder.File("other"), out),
              vorna_int::kExitOk);
    EXPECT_EQ(out.str(), "vornam.int: varovani: vornam.exe ve slozce " + folder.File("other") +
                             " je z vydani hry, pro ktere zadny skript neni\n");
}

}  // namespace
