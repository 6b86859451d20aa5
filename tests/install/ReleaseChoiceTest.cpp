// The script of each patched file chosen by its original: one table of game folders (the main
// release, another release, a mix of both, files of a release no list names, a translation whose
// backup is gone, an int folder without lists) against the operations on them (the installation,
// a second one, the update to a newer translation, the restore and the state), on real files.
// What each run must leave is worked out by the byte-at-a-time reference routines.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "OriginalsList.h"
#include "Os.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "Sha256.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Range {
    std::size_t offset;
    std::size_t length;
};

// A guarded script for `original`; `foreign` adds a record whose expected bytes the original does
// not hold (made for another build), of which the routine replaces only the bytes that fit.
std::string GuardedScript(const std::string& original, const std::vector<Range>& records,
                          unsigned seed, bool foreign = false) {
    std::string script = std::to_string(original.size()) + "\r\n";
    unsigned n = 0;
    for (const Range& r : records) {
        std::string expected = original.substr(r.offset, r.length);
        if (foreign && n == 0) {
            for (std::size_t i = 0; i < expected.size(); i += 2) {
                expected[i] = expected[i] == 'a' ? 'b' : 'a';
            }
        }
        std::string replacement = Letters(r.length, seed + n);
        if (foreign && n == 0) {
            // No byte the routine passes over holds its replacement by chance: a translation
            // whose backup is gone is then known by its original (a byte that does is taken for
            // one the routine replaced, and the file is refused as of an unknown release).
            for (std::size_t i = 0; i < replacement.size(); ++i) {
                if (replacement[i] == original[r.offset + i]) {
                    replacement[i] = replacement[i] == 'z' ? 'y' : 'z';
                }
            }
        }
        ++n;
        script += std::to_string(r.offset) + "\r\n" + expected + "\r\n" + replacement + "\r\n";
    }
    return script;
}

std::string BlockScript(std::size_t size, const std::vector<Range>& blocks, unsigned seed) {
    std::string script = std::to_string(size) + "\r\n";
    unsigned n = 0;
    for (const Range& b : blocks) {
        script += std::to_string(b.offset) + "\r\n" + std::to_string(b.length) + "\r\n" +
                  Letters(b.length, seed + n++) + "\r\n";
    }
    return script;
}

// The files of the two releases: "cd" (the int folder's own) and "gog", another build of
// vornam.exe (another size) and of qorgen.dat (the same size).
struct Originals {
    std::string vorna = Letters(4000, 1);
    std::map<std::string, std::string> vornam{{"", Letters(3000, 2)}, {"gog", Letters(3512, 12)}};
    std::map<std::string, std::string> qorgen{{"", Letters(2000, 3)}, {"gog", Letters(2000, 13)}};
    std::string sound = "zvuky hry\r\n" + Letters(200, 4);
};

// The game folder's kinds.
enum class Lists { Yes, No };
struct FolderKind {
    const char* name;
    // The files: a release's ("" or "gog"), or bytes of their own when `ownVornam` is set.
    const char* vornamOf;
    const char* qorgenOf;
    std::optional<std::string> ownVornam;
    // Translated by edition 1 of these releases before the test, its backup removed.
    bool translatedFirst = false;
    Lists lists = Lists::Yes;
    // What the installation must do: refuse (with kOtherRelease), or take the releases' scripts.
    bool refused = false;
};

class ReleaseChoice : public ::testing::Test {
protected:
    ReleaseChoice() {
        for (int edition : {1, 2}) {
            const unsigned seed = static_cast<unsigned>(edition) * 100;
            std::map<std::string, std::string> files;
            files["vorna.int"] =
                BlockScript(4000,
                            edition == 1 ? std::vector<Range>{{100, 50}, {3990, 20}}
                                         : std::vector<Range>{{100, 50}, {2000, 60}},
                            seed);
            const std::vector<Range> vornam = edition == 1
                                                  ? std::vector<Range>{{200, 10}, {500, 20}}
                                                  : std::vector<Range>{{200, 10}, {700, 15}};
            files["vornam.int"] = GuardedScript(originals_.vornam.at(""), vornam, seed + 10);
            files["gog/vornam.int"] =
                GuardedScript(originals_.vornam.at("gog"), {{300, 12}, {3400, 30}, {900, 6}},
                              seed + 20 + static_cast<unsigned>(edition), true);
            files["qorgen.int"] = GuardedScript(originals_.qorgen.at(""), {{50, 5}}, seed + 30);
            files["gog/qorgen.int"] =
                GuardedScript(originals_.qorgen.at("gog"),
                              {{60 + static_cast<std::size_t>(edition), 7}}, seed + 40);
            files["sound.int"] = "preklad zvuku " + std::to_string(edition) + "\r\n";
            // The int folder as it was before lists: the int folder's own scripts alone.
            for (const char* script : {"vorna.int", "vornam.int", "qorgen.int", "sound.int"}) {
                root_.Write(Old(edition) + "int/" + script, files[script]);
            }
            root_.Write(Old(edition) + "instalator", ReadFileBytes(os::ExecutablePath()));
            files["puvodni.sha256"] = translation::FormatOriginalsList(
                {{translation::Sha256HexOf(originals_.vorna), "vorna.dat"},
                 {translation::Sha256HexOf(originals_.vornam.at("")), "vornam.exe"},
                 {translation::Sha256HexOf(originals_.qorgen.at("")), "qorgen.dat"}},
                "");
            files["gog/puvodni.sha256"] = translation::FormatOriginalsList(
                {{translation::Sha256HexOf(originals_.vornam.at("gog")), "vornam.exe"},
                 {translation::Sha256HexOf(originals_.qorgen.at("gog")), "qorgen.dat"}},
                std::string(64, '0'));
            std::vector<translation::ChecksumLine> lines;
            for (const auto& [name, bytes] : files) {
                root_.Write(Listed(edition) + "int/" + name, bytes);
                lines.push_back({translation::Sha256HexOf(bytes), name});
            }
            root_.Write(Listed(edition) + "int/kontrola.sha256",
                        translation::FormatChecksumList(lines));
            root_.Write(Listed(edition) + "instalator", ReadFileBytes(os::ExecutablePath()));
        }
    }

    static std::string Listed(int edition) { return "listed" + std::to_string(edition) + "/"; }
    static std::string Old(int edition) { return "old" + std::to_string(edition) + "/"; }

    std::string Program(const FolderKind& kind, int edition) const {
        return root_.File((kind.lists == Lists::Yes ? Listed(edition) : Old(edition)) +
                          "instalator");
    }

    GameFiles OriginalOf(const FolderKind& kind) const {
        GameFiles files;
        files["vorna.dat"] = originals_.vorna;
        files["vornam.exe"] =
            kind.ownVornam ? *kind.ownVornam : originals_.vornam.at(kind.vornamOf);
        files["qorgen.dat"] = originals_.qorgen.at(kind.qorgenOf);
        files["sound.ltx"] = originals_.sound;
        return files;
    }

    std::string Write(const std::string& folder, const GameFiles& files) const {
        fs::remove_all(root_.Path() / folder);
        for (const auto& [name, bytes] : files) {
            root_.Write(folder + "/" + name, *bytes);
        }
        return root_.Folder() + folder + static_cast<char>(fs::path::preferred_separator);
    }

    // What edition `edition` of the releases' scripts makes of the kind's original, by the
    // reference routines.
    GameFiles Expected(const FolderKind& kind, int edition) const {
        const std::string game = Write("reference", OriginalOf(kind));
        const std::string scripts =
            root_.Folder() + (kind.lists == Lists::Yes ? Listed(edition) : Old(edition)) + "int/";
        const auto script = [&](const char* release, const char* name) {
            return scripts +
                   (kind.lists == Lists::Yes && std::string(release) == "gog" ? "gog/" : "") + name;
        };
        RecordingReporter reporter;
        reference::ApplyBlockPatch(game + "vorna.dat", scripts + "vorna.int", reporter);
        reference::ApplyGuardedPatch(game + "vornam.exe", script(kind.vornamOf, "vornam.int"),
                                     reporter);
        reference::ApplyGuardedPatch(game + "qorgen.dat", script(kind.qorgenOf, "qorgen.int"),
                                     reporter);
        fs::remove(game + "sound.ltx");
        fs::copy_file(scripts + "sound.int", game + "sound.ltx");
        return ReadGameFiles(game);
    }

    TempFolder root_;
    Originals originals_;
};

// Every file under `folder`, by its path inside it: a refused run must leave exactly these.
std::map<std::string, std::string> Everything(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[fs::relative(entry.path(), folder).generic_string()] =
            entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "<folder>";
    }
    return files;
}

void Install(const std::string& game, const std::string& program) {
    RecordingObserver observer;
    install::Install(install::InputsOfProgram(game, program), observer);
}

std::vector<std::string> Status(const std::string& game, const std::string& program) {
    std::vector<std::string> lines;
    for (const install::FileStatus& file :
         install::InspectFolder(install::TranslationOfProgram(game, program))) {
        lines.push_back(file.name + ": " + install::FileStateName(file.state) +
                        (file.release.empty() ? "" : " (" + file.release + ")"));
    }
    return lines;
}

// The refusal's code and text, or "taken".
std::string Refusal(const std::string& game, const std::string& program) {
    try {
        Install(game, program);
        return "taken";
    } catch (const EInOutError& error) {
        return std::to_string(error.Code()) + " " + error.Message();
    }
}

}  // namespace

TEST_F(ReleaseChoice, EachFolderKindThroughEveryOperation) {
    std::string unknownSameSize = originals_.vornam.at("");
    unknownSameSize[1000] = unknownSameSize[1000] == 'a' ? 'b' : 'a';
    const FolderKind kinds[] = {
        {"the main release", "", "", std::nullopt},
        {"another release", "gog", "gog", std::nullopt},
        {"mixed", "gog", "", std::nullopt},
        {"unknown, same size", "", "", unknownSameSize, false, Lists::Yes, true},
        {"unknown, another size", "", "", Letters(3100, 21), false, Lists::Yes, true},
        {"translated without a backup", "gog", "", std::nullopt, true},
        {"an int folder without lists, main release", "", "", std::nullopt, false, Lists::No},
        {"an int folder without lists, another release", "gog", "", std::nullopt, false, Lists::No},
    };
    const std::string refusedText =
        std::to_string(EInOutError::kOtherRelease) +
        " Soubor vornam.exe je z jineho vydani hry, nez pro ktere je tento preklad. Nic nebylo "
        "zmeneno.";
    for (const FolderKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const GameFiles original = OriginalOf(kind);
        const GameFiles first = Expected(kind, 1);
        const GameFiles second = Expected(kind, 2);
        const std::string game = Write("game", kind.translatedFirst ? first : original);
        const std::string vornamRelease =
            kind.lists == Lists::Yes && std::string(kind.vornamOf) == "gog" ? " (gog)" : "";
        const std::string qorgenRelease =
            kind.lists == Lists::Yes && std::string(kind.qorgenOf) == "gog" ? " (gog)" : "";

        // The state before any run.
        if (kind.refused) {
            EXPECT_EQ(Status(game, Program(kind, 1))[1], "vornam.exe: unknown release");
        } else if (kind.translatedFirst) {
            EXPECT_EQ(Status(game, Program(kind, 1))[1], "vornam.exe: translated" + vornamRelease);
        } else if (kind.lists == Lists::Yes) {
            EXPECT_EQ(Status(game, Program(kind, 1)),
                      (std::vector<std::string>{
                          "vorna.dat: original", "vornam.exe: original" + vornamRelease,
                          "qorgen.dat: original" + qorgenRelease, "sound.ltx: original"}));
        }

        // The installation: refused before anything changes, or the releases' scripts.
        if (kind.refused) {
            const auto before = Everything(game);
            EXPECT_EQ(Refusal(game, Program(kind, 1)), refusedText);
            EXPECT_EQ(Everything(game), before);
            RecordingObserver observer;
            EXPECT_EQ(install::Restore(game, observer), install::RestoreOutcome::NoBackup);
            continue;
        }
        Install(game, Program(kind, 1));
        EXPECT_EQ(ReadGameFiles(game), first) << DescribeDifference(ReadGameFiles(game), first);
        if (!kind.translatedFirst) {
            EXPECT_EQ(Status(game, Program(kind, 1)),
                      (std::vector<std::string>{
                          "vorna.dat: translated", "vornam.exe: translated" + vornamRelease,
                          "qorgen.dat: translated" + qorgenRelease, "sound.ltx: translated"}));
        }

        // A second complete run changes nothing.
        Install(game, Program(kind, 1));
        EXPECT_EQ(ReadGameFiles(game), first) << DescribeDifference(ReadGameFiles(game), first);

        // The update to edition 2: what edition 2 of the same releases makes of the original.
        // Over a translation whose backup was gone, the backup holds that translation as the
        // original, which edition 2 does not serve: refused, nothing changed.
        if (kind.translatedFirst) {
            const auto before = Everything(game);
            const std::string refused = Refusal(game, Program(kind, 2));
            // The first file of the table whose backup holds a translation.
            EXPECT_EQ(refused.substr(0, 30), std::to_string(EInOutError::kReleaseNotServed) +
                                                 " Zaloha souboru vorna.dat ");
            EXPECT_EQ(Everything(game), before);
        } else {
            Install(game, Program(kind, 2));
            EXPECT_EQ(ReadGameFiles(game), second)
                << DescribeDifference(ReadGameFiles(game), second);
        }

        // The restore gives back the release's originals, byte for byte.
        RecordingObserver observer;
        EXPECT_EQ(install::Restore(game, observer), install::RestoreOutcome::Restored);
        const GameFiles given = kind.translatedFirst ? first : original;
        EXPECT_EQ(ReadGameFiles(game), given) << DescribeDifference(ReadGameFiles(game), given);
    }
}

TEST_F(ReleaseChoice, ABackupOfAnOriginalTheNewTranslationNoLongerServesChangesNothing) {
    // Installed by the main release's scripts of an int folder without lists; the newer one with
    // lists knows vornam.exe only by other originals.
    const FolderKind unknown{"unknown", "", "", Letters(3000, 31), false, Lists::No};
    const std::string game = Write("game", OriginalOf(unknown));
    Install(game, Program(unknown, 1));
    const auto before = Everything(game);
    const std::string refused = Refusal(game, Program(FolderKind{"", "", "", std::nullopt}, 2));
    EXPECT_EQ(refused, std::to_string(EInOutError::kReleaseNotServed) +
                           " Zaloha souboru vornam.exe vraci puvodni soubor z vydani hry, pro "
                           "ktere tento preklad uz neni. Nic nebylo zmeneno.");
    EXPECT_EQ(Everything(game), before);
    EXPECT_EQ(Status(game, Program(FolderKind{"", "", "", std::nullopt}, 2))[1],
              "vornam.exe: unknown release");
}
