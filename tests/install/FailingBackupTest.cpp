// A backup that cannot be written stops the run before any game file changes: a full disk (a
// small tmpfs) and a backup folder on a read-only file system. Mounting needs root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "Tmpfs.h"

namespace fs = std::filesystem;

namespace {

// Fills the disk of `folder` with one file until a write fails.
void FillDisk(const std::string& folder) {
    std::ofstream filler(folder + "filler", std::ios::binary);
    const std::string chunk(512, 'x');
    while (filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size())) &&
           filler.flush()) {
    }
}

void ExpectRefused(const GameCase& game, const std::string& folder, int code) {
    RecordingObserver observer;
    try {
        install::Install(game.FoldersFor(folder, 1), observer);
        ADD_FAILURE() << "installed without a backup";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), code);
    }
    EXPECT_TRUE(observer.steps.empty()) << "no step began";
    const GameFiles files = ReadGameFiles(folder);
    EXPECT_TRUE(files == game.Original()) << DescribeDifference(files, game.Original());
    EXPECT_FALSE(fs::exists(folder + "cestina-zaloha/zaloha.dat"));
    EXPECT_FALSE(fs::exists(folder + "cestina-zaloha/zaloha.dat.tmp"));
}

TEST(FailingBackupTest, AFullDiskStopsTheRunWithNoGameFileChanged) {
    GameCase game;
    Tmpfs disk(game.Root().Path() / "disk", "size=65536");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string folder = game.Root().Folder() + "disk/";
    for (const char* name : kGameFileNames) {
        fs::copy_file(game.Root().Path() / "original" / name, folder + name);
    }
    FillDisk(folder);
    ExpectRefused(game, folder, EInOutError::kDiskFull);
}

// Every file and folder under `root`, with the files' bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        tree[entry.path().string()] =
            entry.is_directory() ? std::string("<folder>") : ReadFileBytes(entry.path().string());
    }
    return tree;
}

// Disks a page apart, from one that holds the game and little more to one that holds the backup,
// the uninstaller and the copy of the sound file with room to spare: each installation either
// succeeds, or stops with "Disk full." before the first change and leaves the folder exactly as
// it found it (no backup folder, no uninstaller, no temporary file), or, where the disk fills up
// after the backup is written, stops at a later step with a backup that gives the originals back.
TEST(FailingBackupTest, AFullDiskAtEverySizeAroundTheBackupLeavesTheFolderAsItWasOrRestorable) {
    GameCase game;
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kProgramSize = 10 * kPage + 100;
    const std::string program =
        game.Root().Write("program/instalator", std::string(kProgramSize, 'p'));
    std::size_t gamePages = 0;
    for (const char* name : kGameFileNames) {
        gamePages += (game.Original().at(name)->size() + kPage - 1) / kPage;
    }
    int refused = 0;
    int installed = 0;
    for (std::size_t pages = gamePages; pages <= gamePages + 16; ++pages) {
        SCOPED_TRACE(std::to_string(pages) + " pages");
        const fs::path where = game.Root().Path() / ("disk" + std::to_string(pages));
        Tmpfs disk(where, "size=" + std::to_string(pages * kPage));
        if (!disk.Mounted()) {
            GTEST_SKIP() << "mounting a tmpfs needs root";
        }
        const std::string folder = where.string() + "/";
        for (const char* name : kGameFileNames) {
            fs::copy_file(game.Root().Path() / "original" / name, folder + name);
        }
        const auto before = Tree(where);
        install::RunInputs folders = game.FoldersFor(folder, 1);
        folders.program = program;
        RecordingObserver observer;
        try {
            install::Install(folders, observer);
            ++installed;
            const GameFiles files = ReadGameFiles(folder);
            EXPECT_TRUE(files == game.Translated(1))
                << DescribeDifference(files, game.Translated(1));
            EXPECT_EQ(ReadFileBytes(folder + "cestina-zaloha/odinstalovat"),
                      ReadFileBytes(program));
            continue;
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kDiskFull) << error.what();
            EXPECT_EQ(error.Message(), "Disk full");
        }
        if (observer.steps.empty()) {
            ++refused;
            EXPECT_TRUE(Tree(where) == before) << "the folder is not as it was";
        } else {
            RecordingObserver restoring;
            install::Restore(folder, restoring);
            const GameFiles files = ReadGameFiles(folder);
            EXPECT_TRUE(files == game.Original()) << DescribeDifference(files, game.Original());
        }
    }
    EXPECT_GT(refused, 0) << "no disk was too small for the backup";
    EXPECT_GT(installed, 0) << "no disk was large enough";
}

TEST(FailingBackupTest, AReadOnlyBackupFolderStopsTheRunWithNoGameFileChanged) {
    GameCase game;
    const std::string folder = game.MakeGame("game");
    Tmpfs readOnly(fs::path(folder) / "cestina-zaloha", "size=65536", MS_RDONLY);
    if (!readOnly.Mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    ExpectRefused(game, folder, EInOutError::kAccessDenied);
}

TEST(FailingBackupTest, ASoundFileThatDoesNotFitLeavesTheOldOneWhole) {
    GameCase game;
    Tmpfs disk(game.Root().Path() / "disk", "size=65536");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string folder = game.Root().Folder() + "disk/";
    const std::string old = *game.Original().at("sound.ltx");
    game.Root().Write("disk/sound.ltx", old);
    game.Root().Write("big.int", std::string(100000, 'z'));
    try {
        os::CopyFileOver(game.Root().File("big.int"), folder + "sound.ltx");
        ADD_FAILURE() << "copied more than the disk holds";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kDiskFull);
    }
    EXPECT_EQ(ReadFileBytes(folder + "sound.ltx"), old);
    EXPECT_EQ(os::FilesIn(folder), std::vector<std::string>{"sound.ltx"}) << "no temporary left";
}

}  // namespace
