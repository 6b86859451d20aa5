// The installation's transitions on real folders: install, update, restore and the state of a
// game folder, and the backup's refusals.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Backup.h"
#include "BackupFolder.h"
#include "BackupFormat.h"
#include "BackupWriter.h"
#include "ChecksumList.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "OriginalsList.h"
#include "RunTexts.h"
#include "Sha256.h"
#include "TempFolder.h"
#include "UninstallerCopy.h"
#include "Xxh64.h"

namespace fs = std::filesystem;
using install::FileState;

namespace {

// A game update of vornam.exe: other bytes outside every script's ranges, one more at the end.
std::string UpdatedVornam(const GameCase& game) {
    // The map holds an optional per file, so the dereference expects the original game to have
    // vornam.exe. Replacing 10 bytes at offset 1000 with the 11 characters of "AKTUALIZACE" makes
    // the result one byte longer than the original.
    std::string bytes = *game.Original().at("vornam.exe");
    bytes.replace(1000, 10, "AKTUALIZACE");
    return bytes;
}

// The operations a Transition runs in order on a fresh game folder. The switch in the first test
// handles each one.
enum class Op {
    Install1,
    Install2,
    Restore,
    // The player installs a game update of vornam.exe over the translated one.
    UpdateVornam,
    // The backup's file loses a byte in its middle.
    DamageBackup,
    // The backup folder is deleted by hand.
    DropBackup,
};

// One scenario of the first test. Its name labels the failures through SCOPED_TRACE, and every
// expectation is checked only after the last of its ops.
struct Transition {
    const char* name;
    std::vector<Op> ops;
    // The game files after the last operation.
    std::function<GameFiles(const GameCase&)> files;
    // The last operation's failure code, 0 for none.
    int error = 0;
    // For a last restore: whether it found a backup.
    bool restored = true;
    // The state of each file afterwards, judged with the scripts of this edition.
    int statesEdition = 1;
    // Expected states in the order InspectFolder reports them: vorna.dat, vornam.exe, qorgen.dat,
    // sound.ltx. An empty vector skips the state check, as the damaged-backup rows do.
    std::vector<FileState> states;
    // Whether the cestina-zaloha folder exists in the game folder after the last operation.
    bool backupAfter = true;
    // Passed to MakeGame. The rows with false expect an original game without sound.ltx.
    bool withSound = true;
};

// The Original, First and Second helpers fit the files member directly, so most rows name one of
// them instead of writing a lambda.
GameFiles Original(const GameCase& game) {
    return game.Original();
}
GameFiles First(const GameCase& game) {
    return game.Translated(1);
}
GameFiles Second(const GameCase& game) {
    return game.Translated(2);
}
// Takes the map by value and sets sound.ltx to nullopt. That is the value the comparison with
// ReadGameFiles uses for a file that is not there.
GameFiles WithoutSound(GameFiles files) {
    files["sound.ltx"] = std::nullopt;
    return files;
}

// One-letter aliases keep each row's states list on one short line.
constexpr FileState O = FileState::Original;
constexpr FileState T = FileState::Translated;
constexpr FileState C = FileState::ChangedElsewhere;
constexpr FileState M = FileState::Missing;

// The table is built once, on the first call, as a function-local static. The rows use designated
// initializers, so the fields they name must follow the declaration order. Fields a row leaves out
// keep their defaults: error 0, restored true, statesEdition 1, withSound true.
const std::vector<Transition>& Transitions() {
    static const std::vector<Transition> kTransitions = {
        {.name = "install",
         .ops = {Op::Install1},
         .files = First,
         .states = {T, T, T, T},
         .backupAfter = true},
        {.name = "install, restore: the original byte for byte",
         .ops = {Op::Install1, Op::Restore},
         .files = Original,
         .states = {O, O, O, O},
         .backupAfter = false},
        {.name = "edition 2 on the original",
         .ops = {Op::Install2},
         .files = Second,
         .statesEdition = 2,
         .states = {T, T, T, T},
         .backupAfter = true},
        {.name = "edition 1, then 2: as 2 on the original",
         .ops = {Op::Install1, Op::Install2},
         .files = Second,
         .statesEdition = 2,
         .states = {T, T, T, T},
         .backupAfter = true},
        {.name = "edition 2, then 1: as 1 on the original",
         .ops = {Op::Install2, Op::Install1},
         .files = First,
         .states = {T, T, T, T},
         .backupAfter = true},
        {.name = "edition 1, 2, restore: the original",
         .ops = {Op::Install1, Op::Install2, Op::Restore},
         .files = Original,
         .statesEdition = 2,
         .states = {O, O, O, O},
         .backupAfter = false},
        {.name = "install twice: as once",
         .ops = {Op::Install1, Op::Install1},
         .files = First,
         .states = {T, T, T, T},
         .backupAfter = true},
        {.name = "restore without a backup changes nothing",
         .ops = {Op::Restore},
         .files = Original,
         .restored = false,
         .states = {O, O, O, O},
         .backupAfter = false},
        {.name = "restore twice: the second finds no backup",
         .ops = {Op::Install1, Op::Restore, Op::Restore},
         .files = Original,
         .restored = false,
         .states = {O, O, O, O},
         .backupAfter = false},
        {.name =
             "a file changed elsewhere makes the backup stale: restore refuses, changes nothing",
         .ops = {Op::Install1, Op::UpdateVornam, Op::Restore},
         .files =
             [](const GameCase& game) {
                 // The restore refuses, so the folder keeps edition 1's translation, except for
                 // the hand-updated vornam.exe.
                 GameFiles files = game.Translated(1);
                 files["vornam.exe"] = UpdatedVornam(game);
                 return files;
             },
         .error = EInOutError::kStaleBackup,
         .states = {T, C, T, T},
         .backupAfter = true},
        {.name = "a file changed elsewhere is installed as an original and its backup taken anew",
         .ops = {Op::Install1, Op::UpdateVornam, Op::Install1, Op::Restore},
         .files =
             [](const GameCase& game) {
                 // The second installation took the updated vornam.exe as an original and saved it
                 // anew. The restore therefore gives it back as updated, and it is judged Original
                 // with the others.
                 GameFiles files = game.Original();
                 files["vornam.exe"] = UpdatedVornam(game);
                 return files;
             },
         .states = {O, O, O, O},
         .backupAfter = false},
        {.name = "a damaged backup is refused and changes nothing",
         .ops = {Op::Install1, Op::DamageBackup, Op::Restore},
         .files = First,
         .error = EInOutError::kDamagedBackup,
         .states = {},
         .backupAfter = true},
        {.name = "an update over a damaged backup is refused and changes nothing",
         .ops = {Op::Install1, Op::DamageBackup, Op::Install2},
         .files = First,
         .error = EInOutError::kDamagedBackup,
         .states = {},
         .backupAfter = true},
        {.name = "without a backup the state comes from the scripts alone",
         .ops = {Op::Install1, Op::DropBackup},
         .files = First,
         .states = {T, T, T, T},
         .backupAfter = false},
        {.name = "restore after the backup was deleted finds none",
         .ops = {Op::Install1, Op::DropBackup, Op::Restore},
         .files = First,
         .restored = false,
         .states = {T, T, T, T},
         .backupAfter = false},
        {.name = "a sound file the game did not have is removed again",
         .ops = {Op::Install1, Op::Restore},
         .files = [](const GameCase& game) { return WithoutSound(game.Original()); },
         .states = {O, O, O, M},
         .backupAfter = false,
         .withSound = false},
        {.name = "a sound file the game did not have is put in place",
         .ops = {Op::Install1},
         .files = First,
         .states = {T, T, T, T},
         .backupAfter = true,
         .withSound = false},
    };
    // Returns a reference to the static, so every call shares the same rows.
    return kTransitions;
}

TEST(InstallTransitionTest, EachSequenceEndsWithTheRightFilesStatesAndOutcome) {
    GameCase game;
    for (const Transition& t : Transitions()) {
        SCOPED_TRACE(t.name);
        // Each transition starts from a freshly made game folder. The returned path ends with a
        // separator, which the concatenations below such as folder + "cestina-zaloha" rely on.
        const std::string folder = game.MakeGame("game", t.withSound);
        // error, restored and notices keep only what the last operation left. error is reset
        // before each op and notices are overwritten after it. restored changes only on a Restore,
        // so it stays true for sequences that have none.
        int error = 0;
        bool restored = true;
        std::vector<std::string> notices;
        for (const Op op : t.ops) {
            // A new observer for each op, so the notices compared at the end come from the last
            // operation alone.
            RecordingObserver observer;
            error = 0;
            // An EInOutError from any op is recorded as its code and the sequence goes on. Any
            // other exception leaves the test.
            try {
                switch (op) {
                    case Op::Install1:
                        install::Install(game.FoldersFor(folder, 1), observer);
                        break;
                    case Op::Install2:
                        install::Install(game.FoldersFor(folder, 2), observer);
                        break;
                    case Op::Restore:
                        // Any outcome other than Restored, such as finding no backup, counts as
                        // not restored.
                        restored =
                            install::Restore(folder, observer) == install::RestoreOutcome::Restored;
                        break;
                    case Op::UpdateVornam:
                        // Written through the root folder by the relative path "game/...", which
                        // is the folder MakeGame("game") made.
                        game.Root().Write("game/vornam.exe", UpdatedVornam(game));
                        break;
                    // Erases the one byte at half the file's size. A 101-byte zaloha.dat, for
                    // example, loses byte 50 and becomes 100 bytes long.
                    case Op::DamageBackup: {
                        const std::string path = folder + "cestina-zaloha/zaloha.dat";
                        std::string bytes = ReadFileBytes(path);
                        bytes.erase(bytes.size() / 2, 1);
                        game.Root().Write("game/cestina-zaloha/zaloha.dat", bytes);
                        break;
                    }
                    case Op::DropBackup:
                        // Removes the whole backup folder with everything in it, as a player
                        // deleting it by hand would.
                        fs::remove_all(folder + "cestina-zaloha");
                        break;
                }
            } catch (const EInOutError& e) {
                error = e.Code();
            }
            notices = observer.notices;
        }
        // Compares the whole folder, absent files included, with what the row expects.
        // DescribeDifference explains a mismatch.
        const GameFiles files = ReadGameFiles(folder);
        const GameFiles expected = t.files(game);
        EXPECT_TRUE(files == expected) << DescribeDifference(files, expected);
        EXPECT_EQ(error, t.error);
        EXPECT_EQ(restored, t.restored);
        // No operation in any row may leave a notice for the player.
        EXPECT_TRUE(notices.empty()) << "every run starts from the original sizes";
        EXPECT_EQ(fs::exists(folder + "cestina-zaloha"), t.backupAfter);
        // The states are judged with the scripts of statesEdition, which can differ from the
        // edition installed last. The names check fixes the order the states list relies on.
        if (!t.states.empty()) {
            std::vector<FileState> states;
            std::vector<std::string> names;
            for (const install::FileStatus& status :
                 install::InspectFolder(game.FoldersFor(folder, t.statesEdition))) {
                states.push_back(status.state);
                names.push_back(status.name);
            }
            EXPECT_EQ(states, t.states);
            EXPECT_EQ(names, (std::vector<std::string>{"vorna.dat", "vornam.exe", "qorgen.dat",
                                                       "sound.ltx"}));
        }
    }
}

// The installation announces one step per file in the fixed order, naming each file in capitals.
// The restore announces the same files in the same order with its own verb.
TEST(InstallTransitionTest, ARunAnnouncesEachStepAndARestoreEachFile) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    RecordingObserver installing;
    install::Install(game.FoldersFor(folder, 1), installing);
    EXPECT_EQ(installing.steps, (std::vector<std::string>{
                                    "Upravuji soubor VORNA.DAT", "Upravuji soubor VORNAM.EXE",
                                    "Upravuji soubor QORGEN.DAT", "Upravuji soubor SOUND.LTX"}));
    RecordingObserver restoring;
    install::Restore(folder, restoring);
    EXPECT_EQ(restoring.steps, (std::vector<std::string>{
                                   "Obnovuji soubor VORNA.DAT", "Obnovuji soubor VORNAM.EXE",
                                   "Obnovuji soubor QORGEN.DAT", "Obnovuji soubor SOUND.LTX"}));
}

// The int folder of `edition` with the lists vorna-int make writes beside its scripts, by which
// the state's hashing checks each file against its backup entry first.
install::RunInputs WithLists(const GameCase& game, const std::string& folder, int edition) {
    // The edition's scripts folder is the parent of game.Scripts(edition). It is copied to
    // listed-N under the root, and any earlier copy is removed first so a repeated call starts
    // from nothing.
    const fs::path scripts = game.Root().Path() / ("listed-" + std::to_string(edition));
    fs::remove_all(scripts);
    fs::copy(fs::path(game.Scripts(edition)).parent_path(), scripts, fs::copy_options::recursive);
    std::vector<translation::ChecksumLine> originals;
    // The originals list holds the SHA-256 of the three patched originals only; sound.ltx has no
    // entry.
    for (const char* name : {"vorna.dat", "vornam.exe", "qorgen.dat"}) {
        originals.push_back({translation::Sha256HexOf(*game.Original().at(name)), name});
    }
    game.Root().Write(scripts.filename().string() + "/puvodni.sha256",
                      translation::FormatOriginalsList(originals, ""));
    // The checksum list covers every file in the copied folder. That includes puvodni.sha256,
    // which is why that list is written before this loop.
    std::vector<translation::ChecksumLine> lines;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        lines.push_back({translation::Sha256HexOf(ReadFileBytes(entry.path().string())),
                         entry.path().filename().string()});
    }
    game.Root().Write(scripts.filename().string() + "/kontrola.sha256",
                      translation::FormatChecksumList(lines));
    // Only the scripts folder differs from the plain inputs. Appending an empty component gives a
    // path that ends with a separator, like the other folders.
    install::RunInputs folders = game.FoldersFor(folder, edition);
    folders.scripts = (scripts / "").string();
    return folders;
}

// The first byte the translation changes, and a byte with none changed within 200 bytes of it.
std::size_t FirstChanged(const std::string& original, const std::string& translated) {
    // Walks from byte 0 until the two strings differ. It relies on the translation changing at
    // least one byte of the file.
    std::size_t i = 0;
    while (original[i] == translated[i]) {
        ++i;
    }
    return i;
}
std::size_t FarFromChanges(const std::string& original, const std::string& translated) {
    // Returns the first position with 200 equal bytes on each side, a 401-byte window. For i = 200
    // that compares bytes 0 to 400. The bound i + 200 < size keeps the window inside the original,
    // and npos means no such place exists.
    for (std::size_t i = 200; i + 200 < original.size(); ++i) {
        if (original.compare(i - 200, 401, translated, i - 200, 401) == 0) {
            return i;
        }
    }
    return std::string::npos;
}

TEST(InstallTransitionTest, TheStateOverABackupComparesWhatTheRunWroteAndChecksTheRest) {
    GameCase game;
    const FileState P = FileState::PartlyTranslated;
    // One altered file. change edits the installed bytes in place, with the original and the
    // edition's translation given for reference. state and stateWithLists are the expected
    // judgements of that file without and with the lists.
    struct Row {
        const char* what;
        int edition;
        std::string file;
        std::function<void(std::string&, const std::string& original,
                           const std::string& translated)>
            change;
        FileState state;
        // With lists: a file that no longer fits its entry is hashed as it stands, which no list
        // names.
        FileState stateWithLists;
    } rows[] = {
        {"translated", 1, "vorna.dat", [](std::string&, const std::string&, const std::string&) {},
         T, T},
        {"a block's byte given back", 1, "vorna.dat",
         [](std::string& bytes, const std::string& original, const std::string& translated) {
             // Gives back the original byte at the first place the translation changed, so exactly
             // one translated byte is undone.
             const std::size_t at = FirstChanged(original, translated);
             bytes[at] = original[at];
         },
         P, P},
        {"a guarded record's byte given back", 1, "vornam.exe",
         [](std::string& bytes, const std::string& original, const std::string& translated) {
             const std::size_t at = FirstChanged(original, translated);
             bytes[at] = original[at];
         },
         P, P},
        {"a byte far from every range changed", 1, "vornam.exe",
         [](std::string& bytes, const std::string& original, const std::string& translated) {
             // The assertion stops this row if no quiet window exists, before bytes[npos] could be
             // touched.
             const std::size_t at = FarFromChanges(original, translated);
             ASSERT_NE(at, std::string::npos);
             // Flipping the lowest bit always changes the byte, at a place where original and
             // translation agree for 200 bytes on each side.
             bytes[at] = static_cast<char>(bytes[at] ^ 1);
         },
         C, FileState::UnknownRelease},
        {"the growth past the original's end cut off", 2, "vorna.dat",
         [](std::string& bytes, const std::string& original, const std::string&) {
             // Edition 2's translation of vorna.dat is longer than the original. Cutting it back
             // to the original length keeps the bytes before that point as translated.
             ASSERT_GT(bytes.size(), original.size());
             bytes.resize(original.size());
         },
         P, P},
    };
    // Each row runs twice, once with the plain scripts folder and once with the listed copy, on a
    // new game folder each time.
    for (const Row& row : rows) {
        for (const bool lists : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (lists ? ", with lists" : ""));
            const std::string folder = game.MakeGame("game");
            const install::RunInputs folders =
                lists ? WithLists(game, folder, row.edition) : game.FoldersFor(folder, row.edition);
            RecordingObserver observer;
            install::Install(folders, observer);
            // The change is applied to the bytes the installation actually wrote, then written
            // back before the folder is inspected.
            std::string bytes = ReadFileBytes(folder + row.file);
            row.change(bytes, *game.Original().at(row.file),
                       *game.Translated(row.edition).at(row.file));
            game.Root().Write("game/" + row.file, bytes);
            for (const install::FileStatus& status : install::InspectFolder(folders)) {
                // Only the altered file may leave Translated. Every other file must still be T in
                // both runs.
                EXPECT_EQ(status.state, status.name != row.file ? T
                                        : lists                 ? row.stateWithLists
                                                                : row.state)
                    << status.name;
            }
        }
    }
}

TEST(InstallTransitionTest, TheStateOfAFolderNamesEachKindOfFile) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    // Half of edition 2's vornam.exe records applied, by hand, without a backup: partly.
    const install::RunInputs folders = game.FoldersFor(folder, 2);
    // The original vornam.exe with the 10 bytes at offset 200 taken from edition 2's translation.
    // The rest stays original, and no installation has run, so there is no backup.
    std::string vornam = *game.Original().at("vornam.exe");
    const std::string translated = *game.Translated(2).at("vornam.exe");
    vornam.replace(200, 10, translated.substr(200, 10));
    game.Root().Write("game/vornam.exe", vornam);
    // Every byte of qorgen.dat's records neither expected nor replacement: nothing of the script
    // fits, changed elsewhere.
    std::string qorgen = *game.Original().at("qorgen.dat");
    // Overwrites 5 bytes at 50 and 8 at 1500 with '#' without changing the file's size.
    qorgen.replace(50, 5, 5, '#');
    qorgen.replace(1500, 8, 8, '#');
    game.Root().Write("game/qorgen.dat", qorgen);
    // Removing vorna.dat makes the first status Missing, while sound.ltx is left untouched as
    // Original.
    fs::remove(folder + "vorna.dat");
    const auto statuses = install::InspectFolder(folders);
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[0].state, FileState::Missing);
    EXPECT_EQ(statuses[1].state, FileState::PartlyTranslated);
    EXPECT_EQ(statuses[2].state, FileState::ChangedElsewhere);
    EXPECT_EQ(statuses[3].state, FileState::Original);
    // Every FileState judged above, and Original, must map to its display text.
    const std::vector<std::pair<FileState, std::string>> kNames = {
        {FileState::Original, "original"},
        {FileState::Translated, "translated"},
        {FileState::PartlyTranslated, "partly translated"},
        {FileState::ChangedElsewhere, "changed elsewhere"},
        {FileState::Missing, "missing"}};
    for (const auto& [state, name] : kNames) {
        EXPECT_EQ(install::FileStateName(state), name);
    }
}

// Records that fit another release of the game (bytes neither expected nor replacement) are
// normal on an original: without a backup, before an installation and after a restore alike, the
// bytes that do fit decide.
TEST(InstallTransitionTest, RecordsThatDoNotFitLeaveAnOriginalOriginal) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    const install::RunInputs folders = game.FoldersFor(folder, 2);
    // Inspects the folder anew on each call and returns the state at index step, where 2 is
    // qorgen.dat. at throws for an index past the four files.
    const auto stateOf = [&folders](std::size_t step) {
        return install::InspectFolder(folders).at(step).state;
    };
    // One byte of qorgen.dat's first record, and all of its second, fit neither.
    std::string qorgen = *game.Original().at("qorgen.dat");
    // Only byte 52 of the five bytes from 50 fits neither. The other four still hold the original.
    qorgen[52] = '#';
    qorgen.replace(1500, 8, 8, '#');
    game.Root().Write("game/qorgen.dat", qorgen);
    EXPECT_EQ(stateOf(2), FileState::Original);
    // One byte of the translation among the fitting ones: partly.
    const std::string& translated = *game.Translated(2).at("qorgen.dat");
    // Looks from 50 for the first byte, other than 52, where the translation differs from the
    // current file. If bytes 50 and 51 equal the translation and 53 differs, at becomes 53. The
    // assertion keeps it within bytes 50 to 54.
    std::size_t at = 50;
    while (at == 52 || translated[at] == qorgen[at]) {
        ++at;
    }
    ASSERT_LT(at, 55u);
    std::string partly = qorgen;
    partly[at] = translated[at];
    game.Root().Write("game/qorgen.dat", partly);
    EXPECT_EQ(stateOf(2), FileState::PartlyTranslated);
    // Puts the unfitting original back before the installation, which must take exactly these
    // bytes as the original.
    game.Root().Write("game/qorgen.dat", qorgen);

    RecordingObserver observer;
    install::Install(folders, observer);
    for (std::size_t step = 0; step < 4; ++step) {
        EXPECT_EQ(stateOf(step), FileState::Translated) << step;
    }
    // The restore must give back the '#' bytes exactly as they were, not the bytes the scripts
    // expected.
    install::Restore(folder, observer);
    EXPECT_EQ(ReadFileBytes(folder + "qorgen.dat"), qorgen);
    for (std::size_t step = 0; step < 4; ++step) {
        EXPECT_EQ(stateOf(step), FileState::Original) << step;
    }
    // Without a backup, the translation with a record that did not fit: translated.
    install::Install(folders, observer);
    fs::remove_all(folder + "cestina-zaloha");
    EXPECT_EQ(stateOf(2), FileState::Translated);
}

TEST(InstallTransitionTest, TheUninstallerIsLeftInTheBackupFolderAndGoesWithTheRestore) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    install::RunInputs folders = game.FoldersFor(folder, 1);
    // Write returns the full path of the file it made. That file stands in for the running program
    // that the installation copies as the uninstaller.
    folders.program = game.Root().Write("program/instalator", "#!program");
    fs::permissions(folders.program, fs::perms::owner_all);
    RecordingObserver observer;
    install::Install(folders, observer);
    const std::string copy = folder + "cestina-zaloha/odinstalovat";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(ReadFileBytes(copy), "#!program");
#ifndef _WIN32
    // The copy must keep an owner execute bit, so it can be started from the backup folder.
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
    // The restore removes the backup folder with the uninstaller inside it and gives the original
    // files back.
    EXPECT_EQ(install::Restore(folder, observer), install::RestoreOutcome::Restored);
    EXPECT_FALSE(fs::exists(folder + "cestina-zaloha"));
    EXPECT_TRUE(ReadGameFiles(folder) == game.Original());

    // The name follows the program's: a name ending in .exe, in any letter case, gives
    // odinstalovat.exe. A bare name, even one spelled "exe", gets no extension.
    EXPECT_EQ(install::UninstallerName("/opt/hra/instalator"), "odinstalovat");
    EXPECT_EQ(install::UninstallerName("C:\\hra\\INSTALATOR.EXE"), "odinstalovat.exe");
    EXPECT_EQ(install::UninstallerName("exe"), "odinstalovat");
}

#ifndef _WIN32
// A backup folder whose name the game folder lists in capitals (a copy through an old system) is
// the one the run updates and the restore removes: no second folder beside it.
TEST(InstallTransitionTest, TheBackupFolderIsTakenByTheNameTheFolderLists) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    const install::RunInputs folders = game.FoldersFor(folder, 1);
    RecordingObserver observer;
    install::Install(folders, observer);
    // Renaming only the letter case leaves the backup's content alone. The second run must find it
    // under the capital name instead of creating a lower-case folder.
    fs::rename(folder + "cestina-zaloha", folder + "CESTINA-ZALOHA");
    install::Install(folders, observer);
    EXPECT_FALSE(fs::exists(folder + "cestina-zaloha"));
    EXPECT_EQ(install::Restore(folder, observer), install::RestoreOutcome::Restored);
    EXPECT_FALSE(fs::exists(folder + "CESTINA-ZALOHA"));
    EXPECT_TRUE(ReadGameFiles(folder) == game.Original());
}

// Where the uninstaller left in the backup folder has no execute bits (a disk mounted with
// showexec), the run's end names a command instead; a shell takes its last line as the program,
// --restore and the game folder, whatever their names hold.
TEST(InstallTransitionTest, AnUninstallerThatCannotStartIsReplacedByACommandThatRestores) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    install::RunInputs folders = game.FoldersFor(folder, 1);
    folders.program = game.Root().Write("program/instalator", "#!program");
    fs::permissions(folders.program, fs::perms::owner_all);
    RecordingObserver observer;
    install::Install(folders, observer);
    // An empty notice means the uninstaller copy can start and nothing needs saying.
    EXPECT_EQ(install::UninstallerNotice(folders), "");
    // Leaves read and write bits only, so the copy can no longer be executed and the notice must
    // name a restore command.
    fs::permissions(folder + "cestina-zaloha/odinstalovat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_NE(install::UninstallerNotice(folders).find(" --restore "), std::string::npos);

    // The second pair holds spaces, single quotes, $HOME and backticks. A quoting slip would
    // split, expand or run them in the shell.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"/home/hrac/Stazene/cestina-vorna-1.0-linux", "/media/hry/vorna/"},
        {"/home/hrac/Stazene soubory/cestina 'vorna' (1)", "/mnt/c/Program Files/$HOME `x`/"},
    };
    for (const auto& [program, gameFolder] : names) {
        SCOPED_TRACE(program);
        const std::string notice = install::UninstallWithoutUninstallerNotice(program, gameFolder);
        // Takes the text after the last '\r'. If there is none, rfind gives npos, adding one wraps
        // to 0, and the whole notice is taken.
        const std::string command = notice.substr(notice.rfind('\r') + 1);
        std::FILE* shell =
            ::popen(("set -- " + command + "; for a do printf '%s\\n' \"$a\"; done").c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string words;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, shell) != nullptr) {
            words += buffer;
        }
        // A zero exit status means the shell parsed the command without error.
        EXPECT_EQ(::pclose(shell), 0);
        EXPECT_EQ(words, program + "\n--restore\n" + gameFolder + "\n");
    }
}
#endif

// A vorna.dat of 6 MiB whose block script rewrites 5 MiB of it: more bytes to save than the
// installation holds in memory, so they are read from the file as the backup is written. The
// translation, an update over it (the originals given back from the backup first) and the
// restore must all give the right bytes.
TEST(InstallTransitionTest, ManyBytesToSaveAreReadFromTheFileAsTheBackupIsWritten) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    // 6 << 20 is 6291456 bytes, 6 MiB.
    constexpr std::size_t kSize = 6 << 20;
    std::string original(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) {
        // Multiplying the index and shifting right gives varied byte values with no long runs of
        // equal bytes.
        original[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    std::string translated = original;
    // The block script starts with the file's size on a line. Each block is then an offset line, a
    // length line and the replacement text, each ended by CRLF.
    std::string script = std::to_string(kSize) + "\r\n";
    // Blocks start every 120000 bytes from 1000, so 52 blocks of about 100000 bytes fit before the
    // end. The first one, at 1000, has length 100000 - 1000 % 7 = 99994 and is filled with 'a' +
    // 1000 % 26 = 'm'.
    for (std::size_t offset = 1000; offset + 100000 < kSize; offset += 120000) {
        const std::size_t length = 100000 - offset % 7;
        const std::string text(length, static_cast<char>('a' + offset % 26));
        script += std::to_string(offset) + "\r\n" + std::to_string(length) + "\r\n" + text + "\r\n";
        translated.replace(offset, length, text);
    }
    game.Root().Write("game/vorna.dat", original);
    // Copies edition 1's scripts and replaces only vorna.int, so the other files are patched as
    // usual.
    fs::copy(game.Root().Path() / "int1", game.Root().Path() / "many");
    game.Root().Write("many/vorna.int", script);
    install::RunInputs folders = game.FoldersFor(folder, 1);
    folders.scripts = game.Root().Folder() + "many/";
    RecordingObserver observer;

    install::Install(folders, observer);
    EXPECT_TRUE(ReadFileBytes(folder + "vorna.dat") == translated);
    EXPECT_TRUE(ReadFileBytes(folder + "vornam.exe") == *game.Translated(1).at("vornam.exe"));
    // The second installation first gives back the originals from the backup, then writes the
    // translation again. It must end with the same bytes.
    install::Install(folders, observer);
    EXPECT_TRUE(ReadFileBytes(folder + "vorna.dat") == translated);
    EXPECT_EQ(install::Restore(folder, observer), install::RestoreOutcome::Restored);
    EXPECT_TRUE(ReadFileBytes(folder + "vorna.dat") == original);
    EXPECT_TRUE(ReadFileBytes(folder + "vornam.exe") == *game.Original().at("vornam.exe"));
    // Even bytes this many must not produce a notice in any of the three runs.
    EXPECT_TRUE(observer.notices.empty());
}

TEST(InstallTransitionTest, AStepWhoseScriptIsMissingStopsThereWithTheEarlierFilesDone) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    // A copy of edition 1's scripts without qorgen.int, so the third step cannot find its script.
    fs::copy(game.Root().Path() / "int1", game.Root().Path() / "partial");
    fs::remove(game.Root().File("partial/qorgen.int"));
    install::RunInputs folders = game.FoldersFor(folder, 1);
    folders.scripts = game.Root().Folder() + "partial/";
    RecordingObserver observer;
    try {
        install::Install(folders, observer);
        FAIL() << "installed without qorgen.int";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
    }
    // The last announced step is the one that failed. No step is announced for sound.ltx.
    EXPECT_EQ(observer.steps.back(), "Upravuji soubor QORGEN.DAT");
    // The first two files are translated and stay so. qorgen.dat and sound.ltx keep their original
    // bytes.
    GameFiles expected = game.Original();
    expected["vorna.dat"] = game.Translated(1).at("vorna.dat");
    expected["vornam.exe"] = game.Translated(1).at("vornam.exe");
    EXPECT_TRUE(ReadGameFiles(folder) == expected);
    // The files it changed can be given back; then the whole edition goes on as on the original.
    install::Install(game.FoldersFor(folder, 2), observer);
    EXPECT_TRUE(ReadGameFiles(folder) == game.Translated(2));
    install::Restore(folder, observer);
    EXPECT_TRUE(ReadGameFiles(folder) == game.Original());
}

TEST(BackupFormatTest, EveryChangedOrMissingByteIsTakenForDamage) {
    install::Backup backup;
    install::BackupEntry file;
    file.name = "vorna.dat";
    // An entry's original holds a size and a checksum. Ranges pair an offset with the bytes saved
    // there.
    file.original = {100, 0x12345678u};
    file.ranges = {{10, "abc"}, {50, "defg"}};
    backup.files.push_back(file);
    install::BackupEntry sound;
    sound.name = "sound.ltx";
    sound.whole = true;
    sound.original = {3, 7};
    sound.installed = {{5, 9}};
    sound.ranges = {{0, "xyz"}};
    backup.files.push_back(sound);
    // The encoding must survive a round trip before the damage checks below mean anything.
    const std::string bytes = install::EncodeBackup(backup);
    EXPECT_TRUE(install::DecodeBackup(bytes, "zaloha") == backup);
    // Flipping the lowest bit of any single byte, or cutting the encoding to any shorter length
    // down to zero bytes, must be refused as an EInOutError.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string flipped = bytes;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_THROW(install::DecodeBackup(flipped, "zaloha"), EInOutError) << "byte " << i;
        EXPECT_THROW(install::DecodeBackup(bytes.substr(0, i), "zaloha"), EInOutError);
    }
    try {
        // The message names the path passed as the second argument.
        install::DecodeBackup("", "cestina-zaloha/zaloha.dat");
        ADD_FAILURE() << "an empty backup was read";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kDamagedBackup);
        EXPECT_EQ(error.Message(),
                  "Zaloha je poskozena (cestina-zaloha/zaloha.dat), nic nebylo zmeneno");
    }
}

// Files read as the backup is written give the very bytes the encoding of their ranges gives:
// each entry at its place, whichever thread put it there, its hash filled in after its ranges,
// ranges across the pieces the files are read in, at a file's start and at its end.
TEST(BackupFormatTest, AFileReadAsTheBackupIsWrittenGivesTheEncodingOfItsRanges) {
    // Deterministic varied bytes. A different seed gives the second file different content from
    // the first.
    const auto bytesOf = [](std::size_t size, unsigned seed) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 11);
        }
        return bytes;
    };
    // kPiece is 262144 bytes, so the large file of 791432 bytes is read in four pieces.
    constexpr std::int64_t kPiece = 256 * 1024;
    const std::string large = bytesOf(3 * kPiece + 5000, 1);
    const std::string small = bytesOf(70000, 2);
    // The spans cover the file's first 10 bytes and 7 bytes across the first piece boundary. They
    // also cover a span across two boundaries and the file's last byte.
    const std::vector<patch::ByteRange> largeSpans = {
        {0, 10},
        {kPiece - 3, kPiece + 4},
        {kPiece + 100, 3 * kPiece + 1},
        {static_cast<std::int64_t>(large.size()) - 1, static_cast<std::int64_t>(large.size())}};
    const std::vector<patch::ByteRange> smallSpans = {{5, 6}, {69000, 69999}};

    install::Backup written;
    install::Backup expected;
    std::vector<install::UnreadRanges> unread;
    // The written entry gets only the name and size. The expected entry adds the checksum and
    // ranges taken straight from the bytes. The unread entry gives the spans and a reader that
    // copies from the string, which must outlive WriteBackup.
    const auto add = [&](const std::string& name, const std::string& bytes,
                         const std::vector<patch::ByteRange>& spans) {
        install::BackupEntry entry;
        entry.name = name;
        entry.original.size = static_cast<std::int64_t>(bytes.size());
        written.files.push_back(entry);
        entry.original.checksum = translation::Xxh64Of(bytes);
        for (const auto& [offset, end] : spans) {
            entry.ranges.push_back({offset, bytes.substr(static_cast<std::size_t>(offset),
                                                         static_cast<std::size_t>(end - offset))});
        }
        expected.files.push_back(entry);
        unread.push_back({name, spans, [&bytes](std::int64_t offset, char* out, std::size_t count) {
                              bytes.copy(out, count, static_cast<std::size_t>(offset));
                          }});
    };
    // The entries are pushed in the order vorna.dat, sound.ltx, vornam.exe, qorgen.dat. sound.ltx
    // sits between read entries with its ranges already filled, so each read entry must still land
    // at its own index.
    add("vorna.dat", large, largeSpans);
    install::BackupEntry sound;
    sound.name = "sound.ltx";
    sound.whole = true;
    sound.original = {3, translation::Xxh64Of("xyz")};
    sound.installed = {{5, 9}};
    sound.ranges = {{0, "xyz"}};
    written.files.push_back(sound);
    expected.files.push_back(sound);
    // vornam.exe reads from the same large string with a single one-byte span.
    add("vornam.exe", large, {{1, 2}});
    add("qorgen.dat", small, smallSpans);

    TempFolder root;
    const std::string game = root.Folder();
    install::CreateBackupFolder(game);
    // WriteBackup reads the unread ranges through their readers and writes zaloha.dat into the
    // backup folder created just before.
    install::WriteBackup(game, written, unread);
    const std::string file = ReadFileBytes(install::BackupFolderPath(game) + "zaloha.dat");
    EXPECT_TRUE(file == install::EncodeBackup(expected));
    EXPECT_TRUE(install::DecodeBackup(file, "zaloha") == expected);
    // WriteBackup must also fill each original checksum back into written's entries, matching the
    // one computed from the whole file.
    for (std::size_t i = 0; i < expected.files.size(); ++i) {
        EXPECT_EQ(written.files[i].original, expected.files[i].original) << i;
    }
}

// Without a path, each backup code has its own fixed message.
TEST(BackupFormatTest, TheBackupsOwnCodesHaveMessagesOfTheirOwn) {
    EXPECT_EQ(EInOutError(EInOutError::kStaleBackup).Message(),
              "Zaloha nesedi k souborum hry, obnova neprobehla");
    EXPECT_EQ(EInOutError(EInOutError::kDamagedBackup).Message(),
              "Zaloha je poskozena, nic nebylo zmeneno");
    EXPECT_EQ(EInOutError(EInOutError::kNoBackup).Message(), "Neni zadna zaloha k obnoveni");
}

TEST(ChecksumTest, IsXxh64WhateverTheSplitOfItsInput) {
    // The values of the XXH64 reference (seed 0).
    EXPECT_EQ(translation::Xxh64Of(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(translation::Xxh64Of("a"), 0xD24EC4F1A98C6E5Bull);
    EXPECT_EQ(translation::Xxh64Of("abc"), 0x44BC2CF5AD770999ull);
    EXPECT_EQ(translation::Xxh64Of("The quick brown fox jumps over the lazy dog"),
              0x0B242D361FDA71BCull);
    // 1000 bytes of varied content, longer than one 32-byte block of the hash, so the split cases
    // below cross block boundaries.
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 13);
    }
    const std::uint64_t whole = translation::Xxh64Of(bytes);
    EXPECT_EQ(whole, 0xCAE86109F50DEF4Cull);
    // Each split feeds three updates: a prefix, then five bytes, then the rest. For split 999 the
    // middle update gets one byte and the last gets none. The conditional keeps substr's position
    // within the string.
    for (std::size_t split : {1u, 3u, 7u, 8u, 31u, 32u, 33u, 500u, 999u}) {
        translation::Xxh64 hash;
        hash.Update(bytes.substr(0, split));
        hash.Update(bytes.substr(split, 5));
        hash.Update(bytes.substr(split + 5 > bytes.size() ? bytes.size() : split + 5));
        EXPECT_EQ(hash.Value(), whole) << split;
    }
}

}  // namespace
