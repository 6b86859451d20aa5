// A backup folder is whatever lies in the game folder: anyone who can write that folder can put a
// zaloha.dat there, with a trailing hash that fits (anyone can compute it). Each case here plants
// one over a real installation and runs the restore, an installation and the state of the folder
// on it: every one refuses the backup by name, and no file anywhere in the scratch tree changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Backup.h"
#include "BackupFormat.h"
#include "BackupReader.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "Xxh64.h"

namespace fs = std::filesystem;

namespace {

constexpr char kBackupPath[] = "cestina-zaloha/zaloha.dat";

// Every file and folder under `root`, with the files' bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        tree[name] =
            entry.is_directory() ? std::string("<folder>") : ReadFileBytes(entry.path().string());
    }
    return tree;
}

// `body` with its trailing hash made to fit again.
std::string Sealed(std::string bytes) {
    bytes.resize(bytes.size() - 8);
    const std::uint64_t hash = translation::Xxh64Of(bytes);
    for (int i = 0; i < 8; ++i) {
        bytes += static_cast<char>(hash >> (8 * i));
    }
    return bytes;
}

void PutLittle(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Where the first entry's fields lie in an encoded backup.
struct FirstEntry {
    std::size_t nameLength = 12;
    std::size_t installedCount = 0;
    std::size_t rangeCount = 0;
    std::size_t firstRangeLength = 0;
};

FirstEntry FieldsOfFirst(const install::Backup& backup) {
    const install::BackupEntry& file = backup.files.front();
    FirstEntry at;
    at.installedCount = at.nameLength + 1 + file.name.size() + 1 + 16;
    at.rangeCount = at.installedCount + 4 + 16 * file.installed.size();
    at.firstRangeLength = at.rangeCount + 4 + 8;
    return at;
}

class PlantedBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = game_.MakeGame("game");
        install::RunInputs folders = game_.FoldersFor(folder_, 1);
        RecordingObserver quiet;
        install::Install(folders, quiet);
        real_ = *install::ReadBackup(folder_);
        // What a planted entry could reach: the files beside the game folder and a file of the
        // game that the installer never touches.
        game_.Root().Write("outside.txt", "the player's own");
        game_.Root().Write("victim.txt", "the player's own, too");
        game_.Root().Write("game/vorna.cfg", "the game's settings");
        fs::create_directories(fs::path(folder_) / "sub");
    }

    install::Fingerprint FingerprintOf(const std::string& path) const {
        const std::string bytes = ReadFileBytes(path);
        return {static_cast<std::int64_t>(bytes.size()), translation::Xxh64Of(bytes)};
    }

    // The real backup with `entry` added.
    std::string With(const install::BackupEntry& entry) const {
        install::Backup backup = real_;
        backup.files.push_back(entry);
        return install::EncodeBackup(backup);
    }

    // An entry for `name` that gives back a file of its own bytes.
    static install::BackupEntry Whole(const std::string& name) {
        const std::string bytes = "planted";
        return {name, true,
                true, {static_cast<std::int64_t>(bytes.size()), translation::Xxh64Of(bytes)},
                {},   {{0, bytes}}};
    }

    // An entry for `name` that says the file was not there and that its current bytes are the
    // installer's: a restore would delete it.
    install::BackupEntry Missing(const std::string& name, const std::string& path) const {
        return {name, false, true, {0, translation::Xxh64Of("")}, {FingerprintOf(path)}, {}};
    }

    // Runs the restore, an installation and the state on the planted `bytes`; each must refuse
    // them as a damaged backup and change nothing.
    void ExpectRefusedEverywhere(const std::string& bytes, const std::string& named = kBackupPath) {
        game_.Root().Write("game/" + std::string(kBackupPath), bytes);
        const auto before = Tree(game_.Root().Path());
        const auto expectDamaged = [&](const char* what, const auto& run) {
            try {
                run();
                ADD_FAILURE() << what << " took the planted backup";
            } catch (const EInOutError& error) {
                EXPECT_EQ(error.Code(), EInOutError::kDamagedBackup)
                    << what << ": " << error.what();
                EXPECT_NE(error.Message().find(named), std::string::npos)
                    << what << ": " << error.what();
            }
            EXPECT_TRUE(Tree(game_.Root().Path()) == before) << what << " changed a file";
        };
        RecordingObserver observer;
        expectDamaged("the restore", [&] { install::Restore(folder_, observer); });
        expectDamaged("the installation",
                      [&] { install::Install(game_.FoldersFor(folder_, 2), observer); });
        expectDamaged("the state", [&] { install::InspectFolder(game_.FoldersFor(folder_, 1)); });
        EXPECT_TRUE(observer.steps.empty()) << "no step began";
        EXPECT_FALSE(fs::exists("C:\\outside.txt"));
    }

    GameCase game_;
    std::string folder_;
    install::Backup real_;
};

TEST_F(PlantedBackupTest, NamesThatLeadOutOfTheGameFolderAreRefused) {
    for (const char* name :
         {"../outside.txt", "sub/../../outside.txt", "..\\outside.txt", "sub\\..\\..\\outside.txt",
          "../game/vorna.dat", "./sound.ltx", "C:\\outside.txt", "C:outside.txt",
          "/tmp/outside.txt", "\\outside.txt", "sound.ltx/../../outside.txt"}) {
        SCOPED_TRACE(name);
        ExpectRefusedEverywhere(With(Whole(name)));
        ExpectRefusedEverywhere(With(Missing(name, game_.Root().File("victim.txt"))));
    }
}

TEST_F(PlantedBackupTest, NamesOtherThanTheInstallersFilesAreRefused) {
    for (const char* name : {"vorna.cfg", "VORNA.DAT", "sound.ltx ", "sound", "", "vorna.dat."}) {
        SCOPED_TRACE(name);
        ExpectRefusedEverywhere(With(Missing(name, folder_ + "vorna.cfg")));
    }
}

TEST_F(PlantedBackupTest, APatchedFilesEntryOfTheCopysKindIsRefused) {
    const std::string vorna = folder_ + "vorna.dat";
    install::Backup backup = real_;
    // Said to be missing before, and its present bytes the installer's: a restore would delete
    // the game's own data file.
    install::BackupEntry missing = Missing("vorna.dat", vorna);
    install::BackupEntry whole = Whole("vorna.dat");
    install::BackupEntry fingerprinted = *real_.Find("vorna.dat");
    fingerprinted.installed.push_back(FingerprintOf(vorna));
    install::BackupEntry existedWhole = *real_.Find("vornam.exe");
    existedWhole.whole = true;
    existedWhole.ranges = {{0, ReadFileBytes(folder_ + "vornam.exe")}};
    existedWhole.original = FingerprintOf(folder_ + "vornam.exe");
    for (const install::BackupEntry& entry : {missing, whole, fingerprinted, existedWhole}) {
        SCOPED_TRACE(entry.name);
        install::Backup planted = real_;
        planted.Put(entry);
        ExpectRefusedEverywhere(install::EncodeBackup(planted));
    }
}

TEST_F(PlantedBackupTest, DuplicatesCountsPastTheEndAndAFlippedByteAreRefused) {
    const std::string real = install::EncodeBackup(real_);
    const FirstEntry at = FieldsOfFirst(real_);
    std::vector<std::pair<const char*, std::string>> cases;
    install::Backup twice = real_;
    twice.files.push_back(real_.files.back());
    cases.emplace_back("a duplicate", install::EncodeBackup(twice));
    const auto edited = [&](std::size_t where, std::uint64_t value, int width) {
        std::string bytes = real;
        PutLittle(bytes, where, value, width);
        return Sealed(bytes);
    };
    cases.emplace_back("more files than the steps", edited(8, 5, 4));
    cases.emplace_back("files past the end", edited(8, 0xFFFFFFFF, 4));
    cases.emplace_back("a name past the end", edited(at.nameLength, 0xFF, 1));
    cases.emplace_back("fingerprints past the end", edited(at.installedCount, 0xFFFFFFFF, 4));
    cases.emplace_back("ranges past the end", edited(at.rangeCount, 0xFFFFFFF, 4));
    cases.emplace_back("a range's length past the end", edited(at.firstRangeLength, 1u << 30, 8));
    cases.emplace_back("a range's length past a file's",
                       edited(at.firstRangeLength, 1ull << 61, 8));
    cases.emplace_back("cut short", Sealed(real.substr(0, real.size() / 2)));
    std::string flipped = real;
    flipped[real.size() / 2] = static_cast<char>(flipped[real.size() / 2] ^ 0x01);
    cases.emplace_back("a flipped byte", flipped);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ExpectRefusedEverywhere(bytes);
    }
}

TEST_F(PlantedBackupTest, TheRealBackupIsStillTaken) {
    game_.Root().Write("game/" + std::string(kBackupPath), install::EncodeBackup(real_));
    RecordingObserver observer;
    EXPECT_EQ(install::Restore(folder_, observer), install::RestoreOutcome::Restored);
    const GameFiles files = ReadGameFiles(folder_);
    EXPECT_TRUE(files == game_.Original()) << DescribeDifference(files, game_.Original());
}

// A backup folder that is a link leads wherever it was made to: removing the backup's files
// through it would remove files of that name there.
TEST_F(PlantedBackupTest, ABackupFolderThatIsALinkIsRefused) {
    const fs::path elsewhere = game_.Root().Path() / "elsewhere";
    fs::rename(fs::path(folder_) / "cestina-zaloha", elsewhere);
    std::error_code failed;
    fs::create_directory_symlink(elsewhere, fs::path(folder_) / "cestina-zaloha", failed);
    if (failed) {
        GTEST_SKIP() << "no symbolic link here: " << failed.message();
    }
    ExpectRefusedEverywhere(install::EncodeBackup(real_), "cestina-zaloha");
}

// The restore removes what the installer put into its folder, by name, and nothing else.
TEST_F(PlantedBackupTest, ARestoreKeepsAFileThePlayerPutIntoTheBackupFolder) {
    game_.Root().Write("game/cestina-zaloha/moje-poznamky.txt", "notes");
    game_.Root().Write("game/cestina-zaloha/odinstalovat.exe.tmp", "a leftover copy");
    RecordingObserver observer;
    EXPECT_EQ(install::Restore(folder_, observer), install::RestoreOutcome::Restored);
    const GameFiles files = ReadGameFiles(folder_);
    EXPECT_TRUE(files == game_.Original()) << DescribeDifference(files, game_.Original());
    EXPECT_EQ(ReadFileBytes(folder_ + "cestina-zaloha/moje-poznamky.txt"), "notes");
    EXPECT_FALSE(fs::exists(folder_ + kBackupPath));
    EXPECT_FALSE(fs::exists(folder_ + "cestina-zaloha/odinstalovat.exe.tmp"));
    EXPECT_EQ(install::Restore(folder_, observer), install::RestoreOutcome::NoBackup);
}

}  // namespace
