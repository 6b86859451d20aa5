// Backups that the released installer wrote (the fuzzer's seeds in fuzz/backup-corpus/, one of
// them a real installation of the sample) read as they did, and give the sample game back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Backup.h"
#include "BackupFormat.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Seeds are read from this folder, which the build sets, and named as in the cases of the first
// test.
const std::string kCorpus = VORNA_BACKUP_CORPUS;
constexpr const char* kBackupPath = "cestina-zaloha/zaloha.dat";

// Joins the seed's name to the corpus folder with '/' and gives back the file's bytes.
std::string Seed(const std::string& name) {
    return ReadFileBytes(kCorpus + "/" + name);
}

// A copy of the sample folder `from` as `name` in `root`, with the seed `seed` as its backup.
std::string GameWithBackup(const TempFolder& root, const std::string& from,
                           const std::string& seed) {
    // Copies each file named in kGameFileNames from `from` into root/game, then writes the seed's
    // bytes at kBackupPath inside that copy.
    const fs::path folder = root.Path() / "game";
    fs::create_directories(folder);
    for (const char* name : kGameFileNames) {
        fs::copy_file(fs::path(from) / name, folder / name);
    }
    root.Write("game/" + std::string(kBackupPath), Seed(seed));
    // The path ends in a separator, so callers join names straight onto it, as in game +
    // kBackupPath or game + "sound.ltx".
    return folder.string() + static_cast<char>(fs::path::preferred_separator);
}

// Runs the restore on `game`, which must refuse its backup as stale, naming `file`, and change
// nothing.
void ExpectStale(const std::string& game, const std::string& file) {
    // The snapshot taken before the restore is what lets the comparison after the refusal show
    // that no game file changed.
    const GameFiles before = ReadGameFiles(game);
    RecordingObserver observer;
    try {
        install::Restore(game, observer);
        // This line runs only when Restore returns instead of throwing.
        ADD_FAILURE() << "the restore took a backup that does not fit";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kStaleBackup) << error.what();
        // Besides the stale code, the message must name the file that did not fit.
        EXPECT_NE(error.Message().find(file), std::string::npos) << error.what();
    }
    EXPECT_TRUE(ReadGameFiles(game) == before);
    EXPECT_TRUE(fs::exists(game + kBackupPath));
    // An empty list of steps shows the restore refused before it reported any step.
    EXPECT_TRUE(observer.steps.empty());
}

// Expected shape of one decoded backup entry: installed and ranges are checked only by their
// sizes, not their contents.
struct Entry {
    const char* name;
    bool existed;
    bool whole;
    std::size_t installed;
    std::size_t ranges;
};

struct SeedCase {
    const char* seed;
    std::vector<Entry> entries;
};

// Each seed must decode into entries in the listed order, and encoding the result must give back
// exactly the seed's bytes.
TEST(ReleasedBackupTest, EverySeedReadsAsWrittenAndEncodesBackToItsBytes) {
    const SeedCase cases[] = {
        {"empty", {}},
        {"one-patched", {{"vornam.exe", true, false, 0, 3}}},
        {"sound-missing", {{"sound.ltx", false, true, 1, 0}}},
        {"four-files",
         {{"vorna.dat", true, false, 0, 2},
          {"vornam.exe", true, false, 0, 1},
          {"qorgen.dat", true, false, 0, 0},
          {"sound.ltx", true, true, 2, 1}}},
        {"sample-installation",
         {{"vorna.dat", true, false, 0, 4},
          {"vornam.exe", true, false, 0, 3},
          {"qorgen.dat", true, false, 0, 2},
          {"sound.ltx", true, true, 1, 1}}},
    };
    for (const SeedCase& one : cases) {
        SCOPED_TRACE(one.seed);
        const std::string bytes = Seed(one.seed);
        const install::Backup backup = install::DecodeBackup(bytes, one.seed);
        ASSERT_EQ(backup.files.size(), one.entries.size());
        for (std::size_t i = 0; i < one.entries.size(); ++i) {
            const install::BackupEntry& file = backup.files[i];
            const Entry& expected = one.entries[i];
            EXPECT_EQ(file.name, expected.name);
            EXPECT_EQ(file.existed, expected.existed) << file.name;
            EXPECT_EQ(file.whole, expected.whole) << file.name;
            EXPECT_EQ(file.installed.size(), expected.installed) << file.name;
            EXPECT_EQ(file.ranges.size(), expected.ranges) << file.name;
        }
        // This round trip keeps the encoder writing byte for byte what the released installer
        // wrote.
        EXPECT_EQ(install::EncodeBackup(backup), bytes);
    }
}

TEST(ReleasedBackupTest, ARealInstallationsBackupGivesTheSampleGameBack) {
    TempFolder root;
    // The seed from a real installation is placed beside the translated sample, the files it was
    // made for.
    const std::string game = GameWithBackup(root, VORNA_SAMPLE_EXPECTED, "sample-installation");
    install::RunInputs folders;
    folders.game = game;
    folders.scripts =
        std::string(VORNA_SAMPLE_INT) + static_cast<char>(fs::path::preferred_separator);
    // Every file must read as translated before the restore, so the test starts from a genuine
    // installed state.
    for (const install::FileStatus& status : install::InspectFolder(folders)) {
        EXPECT_EQ(status.state, install::FileState::Translated) << status.name;
    }
    RecordingObserver observer;
    // Afterwards the game files must equal the untranslated sample and the backup must be gone;
    // the four steps match the four entries in the seed.
    EXPECT_EQ(install::Restore(game, observer), install::RestoreOutcome::Restored);
    const GameFiles original = ReadGameFiles(std::string(VORNA_SAMPLE_GAME) + "/");
    const GameFiles files = ReadGameFiles(game);
    EXPECT_TRUE(files == original) << DescribeDifference(files, original);
    EXPECT_FALSE(fs::exists(game + kBackupPath));
    EXPECT_EQ(observer.steps.size(), 4u);
}

TEST(ReleasedBackupTest, ASoundFileThatWasMissingStaysMissingAndAnotherIsKept) {
    TempFolder root;
    // In this seed sound.ltx did not exist before, but the copied game has one.
    const std::string game = GameWithBackup(root, VORNA_SAMPLE_GAME, "sound-missing");
    // The player's own sound.ltx is not the copy the backup knows: the restore refuses and
    // changes nothing.
    ExpectStale(game, "sound.ltx");
    // Without it, there is nothing to give back, and the backup goes.
    fs::remove(game + "sound.ltx");
    // Once sound.ltx is removed, the restore succeeds and does not create the file.
    RecordingObserver observer;
    EXPECT_EQ(install::Restore(game, observer), install::RestoreOutcome::Restored);
    EXPECT_FALSE(fs::exists(game + "sound.ltx"));
    EXPECT_FALSE(fs::exists(game + kBackupPath));
}

TEST(ReleasedBackupTest, ABackupOfOtherFilesIsRefusedAndChangesNothing) {
    TempFolder root;
    // The four-files seed does not fit the translated sample, and the refusal names vorna.dat, the
    // seed's first entry.
    ExpectStale(GameWithBackup(root, VORNA_SAMPLE_EXPECTED, "four-files"), "vorna.dat");
}

}  // namespace
