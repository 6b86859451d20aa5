// The int folder's kontrola.sha256: the reader's cases, a folder checked against its list, and a
// program whose int folder does not fit its list refused before anything is read or changed.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "Sha256.h"
#include "Steps.h"
#include "TempFolder.h"

namespace {

// Both are 64 hex digits; kHashB holds each digit, so a digit dropped or added is easy to tell.
const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Each line is the hash, two spaces and the name, in the order given; badLine 0 means the whole
// list was read.
TEST(ChecksumList, WhatItWritesReadsBack) {
    const std::vector<translation::ChecksumLine> lines = {{kHashA, "vorna.int"},
                                                          {kHashB, "sound.int"}};
    const std::string text = translation::FormatChecksumList(lines);
    EXPECT_EQ(text, kHashA + "  vorna.int\n" + kHashB + "  sound.int\n");
    const translation::ParsedChecksumList parsed = translation::ParseChecksumList(text);
    EXPECT_EQ(parsed.badLine, 0) << parsed.fault;
    ASSERT_EQ(parsed.lines.size(), 2u);
    EXPECT_EQ(parsed.lines[1].hash, kHashB);
    EXPECT_EQ(parsed.lines[1].name, "sound.int");
}

// badLine is the number of the first refused line, counted from 1; a release folder is one level
// of lower-case ASCII letters, digits and hyphens, while script names repeated in another letter
// case are refused at the repeat. The upper-case digits are read as kHashB, so hashes are kept in
// lower case.
TEST(ChecksumList, ReadsWhatSha256sumWritesAndRefusesAnythingElse) {
    const std::string upper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    struct Case {
        const char* what;
        std::string text;
        int badLine;            // 0: read
        const char* firstName;  // when read
    } cases[] = {
        {"two spaces", kHashB + "  vorna.int\n", 0, "vorna.int"},
        {"the binary mark", kHashB + " *vorna.int\n", 0, "vorna.int"},
        {"CR LF", kHashB + "  vorna.int\r\n" + kHashA + "  qorgen.int\r\n", 0, "vorna.int"},
        {"no line end after the last line", kHashB + "  vorna.int", 0, "vorna.int"},
        {"upper-case digits", upper + "  vorna.int\n", 0, "vorna.int"},
        {"a name in capitals", kHashB + "  VORNA.INT\n", 0, "VORNA.INT"},
        {"a name with a space", kHashB + "  ctime mne.txt\n", 0, "ctime mne.txt"},
        {"nothing at all", "", 0, nullptr},
        {"one space", kHashB + " vorna.int\n", 1, nullptr},
        {"a tab", kHashB + "\tvorna.int\n", 1, nullptr},
        {"63 digits", kHashB.substr(1) + "  vorna.int\n", 1, nullptr},
        {"65 digits", kHashB + "0  vorna.int\n", 1, nullptr},
        {"a digit that is no hex digit", std::string(63, 'a') + "g  vorna.int\n", 1, nullptr},
        {"no name", kHashB + "  \n", 1, nullptr},
        {"an empty line between", kHashB + "  vorna.int\n\n" + kHashA + "  sound.int\n", 2,
         nullptr},
        {"the BSD tag format", "SHA256 (vorna.int) = " + kHashB + "\n", 1, nullptr},
        {"a comment", "# kontrola\n" + kHashB + "  vorna.int\n", 1, nullptr},
        {"a release folder's script", kHashB + "  gog/vornam.int\n", 0, "gog/vornam.int"},
        {"a release folder's name with digits and a hyphen", kHashB + "  cd-2/puvodni.sha256\n", 0,
         "cd-2/puvodni.sha256"},
        {"one script in two release folders",
         kHashB + "  gog/vornam.int\n" + kHashA + "  steam/vornam.int\n", 0, "gog/vornam.int"},
        {"two levels", kHashB + "  gog/int/vorna.int\n", 1, nullptr},
        {"a release folder leaving the folder", kHashB + "  gog/../vorna.int\n", 1, nullptr},
        {"a release folder's parent", kHashB + "  gog/..\n", 1, nullptr},
        {"a release folder itself", kHashB + "  gog/.\n", 1, nullptr},
        {"a release folder and no file", kHashB + "  gog/\n", 1, nullptr},
        {"a release folder in capitals", kHashB + "  GOG/vornam.int\n", 1, nullptr},
        {"a release folder with an underscore", kHashB + "  go_g/vornam.int\n", 1, nullptr},
        {"a release folder with a space", kHashB + "  go g/vornam.int\n", 1, nullptr},
        {"a release folder with a letter beyond ASCII", kHashB + "  g\xc3\xb3g/vornam.int\n", 1,
         nullptr},
        {"a release folder named by a drive", kHashB + "  c:/vornam.int\n", 1, nullptr},
        {"a release folder with a backslash", kHashB + "  gog\\vornam.int\n", 1, nullptr},
        {"a release folder's script twice",
         kHashB + "  gog/vornam.int\n" + kHashA + "  gog/VORNAM.INT\n", 2, nullptr},
        {"another name twice", kHashB + "  ctime mne.txt\n" + kHashA + "  ctime mne.txt\n", 2,
         nullptr},
        {"a name leaving the folder", kHashB + "  ../vorna.int\n", 1, nullptr},
        {"a Windows path", kHashB + "  ..\\vorna.int\n", 1, nullptr},
        {"a drive", kHashB + "  c:vorna.int\n", 1, nullptr},
        {"an absolute path", kHashB + "  /etc/passwd\n", 1, nullptr},
        {"the folder itself", kHashB + "  ..\n", 1, nullptr},
        {"a control character in the name", kHashB + "  vorna.int\x01\n", 1, nullptr},
        {"a zero byte in the name", kHashB + "  vorna" + std::string(1, '\0') + ".int\n", 1,
         nullptr},
        {"a lone CR inside a line", kHashB + "  vorna\r.int\n", 1, nullptr},
        {"one script twice", kHashB + "  vorna.int\n" + kHashA + "  Vorna.Int\n", 2, nullptr},
        {"too long",
         std::string(static_cast<std::size_t>(translation::kLongestChecksumList) + 1, 'a'), 1,
         nullptr},
    };
    // A refused list always carries a fault and no lines at all, not the lines read before the bad
    // one.
    for (const Case& c : cases) {
        const translation::ParsedChecksumList parsed = translation::ParseChecksumList(c.text);
        EXPECT_EQ(parsed.badLine, c.badLine) << c.what << ": " << parsed.fault;
        if (c.badLine != 0) {
            EXPECT_FALSE(parsed.fault.empty()) << c.what;
            EXPECT_TRUE(parsed.lines.empty()) << c.what;
        } else if (c.firstName != nullptr) {
            ASSERT_FALSE(parsed.lines.empty()) << c.what;
            EXPECT_EQ(parsed.lines[0].name, c.firstName) << c.what;
            EXPECT_EQ(parsed.lines[0].hash, kHashB) << c.what;
        }
    }
}

// An int folder of edition 1 with the list sha256sum would write for it.
struct ListedFolder {
    // The list itself is not written here: each test writes it, whole or changed, after the
    // scripts are in place.
    explicit ListedFolder(const GameCase& game) {
        for (const translation::Step& step : translation::Steps()) {
            const std::string bytes = ReadFileBytes(game.Scripts(1) + step.script);
            folder.Write(std::string("int/") + step.script, bytes);
            lines.push_back({translation::Sha256HexOf(bytes), step.script});
        }
    }
    // With a trailing separator, the form CheckScriptsFolder takes and InputsOfProgram gives back.
    std::string Scripts() const { return folder.File("int") + os::PathSeparator(); }
    void WriteList(const std::string& text) const {
        folder.Write(std::string("int/") + translation::kChecksumListName, text);
    }

    // The originals' list and a release folder "gog" with a script and its list, all listed.
    void AddRelease() {
        // Each file is written and listed; the list is then rewritten from every line so far, so
        // lines added before AddRelease stay in it.
        const auto add = [&](const std::string& name, const std::string& bytes) {
            folder.Write("int/" + name, bytes);
            lines.push_back({translation::Sha256HexOf(bytes), name});
        };
        add("puvodni.sha256", kHashA + "  vornam.exe\n");
        add("gog/vornam.int", "skript\n");
        add("gog/puvodni.sha256", kHashB + "  vornam.exe\n");
        WriteList(translation::FormatChecksumList(lines));
    }

    TempFolder folder;
    std::vector<translation::ChecksumLine> lines;
};

// The misfits joined into one text, such as "vornam.int (jiny obsah)", in the order the steps name
// the scripts.
std::string Misfits(const translation::ListCheck& check) {
    return translation::DescribeMisfits(check.misfits);
}

// NoList, Fits and DoesNotFit with its misfits are verdicts on a list that was read; only
// Unreadable comes with a fault. Names listed beside the four scripts and the originals' lists are
// not checked, even when the file is missing.
TEST(ChecksumList, AFolderFitsItsListOnlyWithEveryScriptListedAndWhole) {
    const GameCase game;
    using translation::ListVerdict;
    struct Case {
        const char* what;
        // Changes the folder made with its list.
        std::function<void(ListedFolder&)> change;
        ListVerdict verdict;
        const char* misfits;
    } cases[] = {
        {"as written", [](ListedFolder&) {}, ListVerdict::Fits, ""},
        {"no list",
         [](ListedFolder& f) { os::RemoveFile(f.Scripts() + translation::kChecksumListName); },
         ListVerdict::NoList, ""},
        {"names in capitals, CR LF, binary marks, upper-case digits",
         [](ListedFolder& f) {
             // Hashes and names in capitals, the binary mark and CR LF together: the list still
             // fits, so names and digits are compared without regard to case.
             std::string text;
             for (const translation::ChecksumLine& line : f.lines) {
                 std::string hash = line.hash;
                 for (char& c : hash) {
                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 }
                 std::string name = line.name;
                 for (char& c : name) {
                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 }
                 text += hash + " *" + name + "\r\n";
             }
             f.WriteList(text);
         },
         ListVerdict::Fits, ""},
        {"the list in capitals, a script in capitals",
         [](ListedFolder& f) {
             // The list and a script are found under names in capitals as well.
             const std::string list = f.Scripts() + translation::kChecksumListName;
             const std::string bytes = ReadFileBytes(list);
             os::RemoveFile(list);
             f.folder.Write("int/KONTROLA.SHA256", bytes);
             const std::string script = ReadFileBytes(f.Scripts() + "qorgen.int");
             os::RemoveFile(f.Scripts() + "qorgen.int");
             f.folder.Write("int/QORGEN.INT", script);
         },
         ListVerdict::Fits, ""},
        {"a byte of a script changed",
         [](ListedFolder& f) {
             std::string bytes = ReadFileBytes(f.Scripts() + "vornam.int");
             // Flipping the lowest bit of the middle byte keeps the size, so only the hash can
             // tell the change.
             bytes[bytes.size() / 2] ^= 1;
             f.folder.Write("int/vornam.int", bytes);
         },
         ListVerdict::DoesNotFit, "vornam.int (jiny obsah)"},
        {"a script cut by its last byte",
         [](ListedFolder& f) {
             const std::string bytes = ReadFileBytes(f.Scripts() + "sound.int");
             f.folder.Write("int/sound.int", bytes.substr(0, bytes.size() - 1));
         },
         ListVerdict::DoesNotFit, "sound.int (jiny obsah)"},
        {"a script missing", [](ListedFolder& f) { os::RemoveFile(f.Scripts() + "qorgen.int"); },
         ListVerdict::DoesNotFit, "qorgen.int (chybi soubor)"},
        {"a script left out of the list",
         [](ListedFolder& f) {
             // The first line is vorna.int, the first step's script, so it is the one left
             // unlisted.
             f.lines.erase(f.lines.begin());
             f.WriteList(translation::FormatChecksumList(f.lines));
         },
         ListVerdict::DoesNotFit, "vorna.int (chybi v seznamu)"},
        {"an empty list", [](ListedFolder& f) { f.WriteList(""); }, ListVerdict::DoesNotFit,
         "vorna.int (chybi v seznamu), vornam.int (chybi v seznamu), qorgen.int (chybi v "
         "seznamu), sound.int (chybi v seznamu)"},
        {"another file listed beside the four, even one that is missing",
         [](ListedFolder& f) {
             f.lines.push_back({kHashA, "ctime mne.txt"});
             f.WriteList(translation::FormatChecksumList(f.lines));
         },
         ListVerdict::Fits, ""},
        {"the originals' list and a release folder listed and whole",
         [](ListedFolder& f) { f.AddRelease(); }, ListVerdict::Fits, ""},
        {"a release folder's script changed",
         [](ListedFolder& f) {
             f.AddRelease();
             f.folder.Write("int/gog/vornam.int", "jine\n");
         },
         ListVerdict::DoesNotFit, "gog/vornam.int (jiny obsah)"},
        {"a release folder's list missing",
         [](ListedFolder& f) {
             f.AddRelease();
             os::RemoveFile(f.Scripts() + "gog" + os::PathSeparator() + "puvodni.sha256");
         },
         ListVerdict::DoesNotFit, "gog/puvodni.sha256 (chybi soubor)"},
        {"the originals' list changed",
         [](ListedFolder& f) {
             f.AddRelease();
             f.folder.Write("int/puvodni.sha256", kHashA + "  vorna.dat\n");
         },
         ListVerdict::DoesNotFit, "puvodni.sha256 (jiny obsah)"},
        {"another file listed in a release folder, even one that is missing",
         [](ListedFolder& f) {
             f.lines.push_back({kHashA, "gog/ctime mne.txt"});
             f.WriteList(translation::FormatChecksumList(f.lines));
         },
         ListVerdict::Fits, ""},
        {"a path out of the folder listed",
         [](ListedFolder& f) {
             // A name leaving the folder makes the list unreadable, not a misfit.
             f.lines.push_back({kHashA, "../vorna.int"});
             f.WriteList(translation::FormatChecksumList(f.lines));
         },
         ListVerdict::Unreadable, ""},
        {"a list longer than the longest",
         [](ListedFolder& f) {
             std::string text = translation::FormatChecksumList(f.lines);
             // Whole lines are added until the text passes kLongestChecksumList by at least one
             // byte.
             while (static_cast<std::int64_t>(text.size()) <= translation::kLongestChecksumList) {
                 text += kHashA + "  dalsi.txt\n";
             }
             f.WriteList(text);
         },
         ListVerdict::Unreadable, ""},
    };
    // Each case starts from a fresh folder whose list fits, then changes it, so one case cannot
    // leak into the next.
    for (const Case& c : cases) {
        ListedFolder folder(game);
        folder.WriteList(translation::FormatChecksumList(folder.lines));
        c.change(folder);
        const translation::ListCheck check = translation::CheckScriptsFolder(folder.Scripts());
        EXPECT_EQ(check.verdict, c.verdict) << c.what << ": " << check.fault << Misfits(check);
        EXPECT_EQ(Misfits(check), c.misfits) << c.what;
        EXPECT_EQ(check.fault.empty(), c.verdict != ListVerdict::Unreadable) << c.what;
    }
}

// Only the names beside the checked files are named, the root's and the release folder's in list
// order; gog/vornam.int and the originals' lists do not appear.
TEST(ChecksumList, NamesBesideTheFourAreNamedAsUnchecked) {
    const GameCase game;
    ListedFolder folder(game);
    folder.lines.push_back({kHashA, "ctime mne.txt"});
    folder.lines.push_back({kHashA, "gog/ctime mne.txt"});
    folder.AddRelease();
    EXPECT_EQ(translation::CheckScriptsFolder(folder.Scripts()).unchecked,
              (std::vector<std::string>{"ctime mne.txt", "gog/ctime mne.txt"}));
}

// A program with its int folder beside it: this test's own executable, copied.
struct ProgramWithIntFolder : ListedFolder {
    // The copy stands in the temporary folder beside int/, so InputsOfProgram finds the scripts
    // there; no list is written yet.
    explicit ProgramWithIntFolder(const GameCase& game) : ListedFolder(game) {
        program = folder.Write("instalator", ReadFileBytes(os::ExecutablePath()));
    }
    std::string program;
};

TEST(ChecksumList, AProgramWhoseIntFolderFitsItsListInstalls) {
    GameCase game;
    ProgramWithIntFolder program(game);
    program.WriteList(translation::FormatChecksumList(program.lines));
    // Installing from the program's own folder gives edition 1's translated files.
    const std::string gameFolder = game.MakeGame("game");
    const install::RunInputs folders = install::InputsOfProgram(gameFolder, program.program);
    EXPECT_EQ(folders.scripts, program.Scripts());
    RecordingObserver observer;
    install::Install(folders, observer);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Translated(1))
        << DescribeDifference(ReadGameFiles(gameFolder), game.Translated(1));
}

TEST(ChecksumList, AProgramWithoutAListReadsItsIntFolderAsItIs) {
    GameCase game;
    ProgramWithIntFolder program(game);
    // Without a list nothing is checked: a changed script is read as it is.
    std::string changed = ReadFileBytes(program.Scripts() + "sound.int");
    changed += "navic";
    program.folder.Write("int/sound.int", changed);
    const std::string gameFolder = game.MakeGame("game");
    RecordingObserver observer;
    install::Install(install::InputsOfProgram(gameFolder, program.program), observer);
    EXPECT_EQ(ReadFileBytes(gameFolder + "sound.ltx"), changed);
}

TEST(ChecksumList, AProgramWhoseIntFolderDoesNotFitItsListIsADamagedInstaller) {
    GameCase game;
    const struct {
        const char* what;
        const char* script;  // a byte changed; null: the list damaged instead
    } cases[] = {{"a byte of vorna.int changed", "vorna.int"},
                 {"a byte of sound.int changed", "sound.int"},
                 {"the list holds a line that is none", nullptr}};
    // Each case makes a fresh program and a fresh game, so one case's damage does not reach the
    // next.
    for (const auto& c : cases) {
        ProgramWithIntFolder program(game);
        std::string list = translation::FormatChecksumList(program.lines);
        if (c.script != nullptr) {
            std::string bytes = ReadFileBytes(program.Scripts() + c.script);
            // One bit of the first byte flipped: the size stays the same, only the hash differs.
            bytes[0] ^= 0x20;
            program.folder.Write(std::string("int/") + c.script, bytes);
        } else {
            // A line that is no checksum line makes the list unreadable, which counts as a damaged
            // installer too.
            list += "zkontrolovano\n";
        }
        program.WriteList(list);
        const std::string gameFolder = game.MakeGame("game");
        // The fault is raised while the inputs are taken, before any installing begins.
        try {
            install::InputsOfProgram(gameFolder, program.program);
            ADD_FAILURE() << c.what << ": taken";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kDamagedInstaller)
                << c.what << ": " << error.what();
            EXPECT_EQ(error.Message(),
                      "Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu.");
        }
        // The game folder keeps its original files, so nothing was changed before the refusal.
        EXPECT_EQ(ReadGameFiles(gameFolder), game.Original()) << c.what;
    }
}

}  // namespace
