// A backup that cannot be written stops the run before any game file changes: a full disk (a
// small tmpfs) and a backup folder on a read-only file system. Mounting needs root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
