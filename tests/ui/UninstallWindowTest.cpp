// The uninstaller's window, headless, driven by real clicks: it restores the game folder that it
// is given, says "Hotovo", and tells in a notice or the error box when there is nothing to
// restore or the backup no longer fits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Application.h"
#include "Backup.h"
#include "BackupFolder.h"
#include "BackupFormat.h"
#include "BackupReader.h"
#include "FolderLock.h"
#include "Installer.h"
#include "QtBackend.h"
#include "QtTesting.h"
#include "RunLock.h"
#include "RunTexts.h"
#include "Unit3.h"
#include "Xxh64.h"

namespace {

namespace fs = std::filesystem;
using vcl::qt::ShownModal;
using vcl::qt::WidgetOf;
using vcl::qt::testing::Click;
using vcl::qt::testing::ModalAnswerer;

constexpr const char* kTitle = "Instalator cestiny do Tessmir:Vorna";
constexpr const char* kGameFiles[] = {"vorna.dat", "vornam.exe", "qorgen.dat", "sound.ltx"};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, so two
// missing files compare equal.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Observer that drops every step, progress and notice, so Install can run the real installer
// outside any window.
class Quiet final : public install::Observer {
public:
    void StepStarted(const std::string&) override {}
    void SetProgressMax(std::int32_t) override {}
    void SetProgressPosition(std::int32_t) override {}
    void ShowNotice(const std::string&) override {}
};

class UninstallWindowTest : public ::testing::Test {
protected:
    // Each test gets a fresh copy of the sample game in its own unique temporary folder, and a
    // shown Form3 pointed at that folder with a trailing slash.
    void SetUp() override {
        char pattern[] = "/tmp/vorna-uninstall-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Canonical form gives the absolute path that both the form and the Label4 check are built
        // from.
        tmp_ = fs::canonical(pattern);
        game_ = tmp_ / "game";
        fs::copy(VORNA_SAMPLE_GAME, game_);
        vcl::Application->SetTitle(kTitle);
        vcl::Application->CreateForm(Form3);
        Form3->SetGameFolder(game_.string() + "/");
        Form3->Show();
        // Lets the shown window settle before the tests check its state, such as focus.
        QApplication::processEvents();
    }

    void TearDown() override {
        vcl::Application->FreeForms();
        // Cleared so that the next SetUp's CreateForm starts from no form.
        Form3 = nullptr;
        fs::remove_all(tmp_);
    }

    // Puts the game into the installed state with a backup folder, checked against the reference
    // of an installed game, before the uninstaller is clicked.
    void Install() {
        install::RunInputs folders;
        folders.game = game_.string() + "/";
        folders.scripts = std::string(VORNA_SAMPLE_INT) + "/";
        Quiet quiet;
        install::Install(folders, quiet);
        ExpectGameFiles(VORNA_SAMPLE_EXPECTED);
    }

    // Each modal that the click raises is answered with Return so the click returns; the modals
    // are returned in the order seen, and an empty result means none appeared.
    std::vector<ShownModal> ClickOdinstalovat() {
        ModalAnswerer answerer(std::vector<std::vector<int>>{{Qt::Key_Return}});
        Click(WidgetOf(*Form3->Button1));
        return answerer.Seen();
    }

    // Compares only the four names in kGameFiles, byte for byte, against the same names in the
    // given reference folder.
    void ExpectGameFiles(const fs::path& folder) {
        for (const char* name : kGameFiles) {
            EXPECT_TRUE(ReadFile(game_ / name) == ReadFile(folder / name))
                << name << " differs from " << (folder / name);
        }
    }

    fs::path BackupFolder() const { return game_ / install::BackupFolderName(); }

    fs::path tmp_;
    fs::path game_;
};

TEST_F(UninstallWindowTest, IsOfTheMainWindowsMake) {
    // The expected size and dialog border are those of the main window.
    EXPECT_EQ(Form3->Caption(), "Odinstalace cestiny do Tessmir: Vorna");
    EXPECT_EQ(Form3->ClientWidth(), 469);
    EXPECT_EQ(Form3->ClientHeight(), 135);
    EXPECT_EQ(Form3->BorderStyle(), vcl::TFormBorderStyle::Dialog);
    EXPECT_EQ(Form3->Button1->Caption(), "Odinstalovat");
    EXPECT_EQ(Form3->Button2->Caption(), "Zavrit");
    EXPECT_EQ(Form3->Label4->Caption(), game_.string() + "/");
    EXPECT_TRUE(Form3->Button1->Focused()) << "Odinstalovat has the focus";
    EXPECT_EQ(Form3->ProgressBar1->Position(), 0);
}

// A successful restore shows no modal, fills the progress bar to 100 of 100, and leaves only
// Zavrit enabled.
TEST_F(UninstallWindowTest, RestoresTheOriginalGameAndRemovesTheBackup) {
    Install();
    ASSERT_TRUE(fs::is_directory(BackupFolder()));
    const std::vector<ShownModal> seen = ClickOdinstalovat();
    // The message runs only when the check fails, that is when seen is not empty, so front()
    // always has an element.
    EXPECT_TRUE(seen.empty()) << seen.front().text;
    ExpectGameFiles(VORNA_SAMPLE_GAME);
    EXPECT_FALSE(fs::exists(BackupFolder()));
    EXPECT_EQ(Form3->Label1->Caption(), "Hotovo");
    EXPECT_EQ(Form3->ProgressBar1->Position(), 100);
    EXPECT_EQ(Form3->ProgressBar1->Max(), 100);
    EXPECT_FALSE(Form3->Button1->Enabled());
    EXPECT_TRUE(Form3->Button2->Enabled());
}

// With no installation, the game folder has no backup folder.
TEST_F(UninstallWindowTest, WithoutABackupSaysSoAndChangesNothing) {
    const std::vector<ShownModal> seen = ClickOdinstalovat();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::Notice);
    EXPECT_EQ(seen[0].title, kTitle);
    EXPECT_EQ(seen[0].text, install::kNoBackupNotice);
    ExpectGameFiles(VORNA_SAMPLE_GAME);
    // Even this outcome disables Odinstalovat.
    EXPECT_FALSE(Form3->Button1->Enabled());
}

// The exclusive lock is taken under the same run-lock name that the uninstaller uses, and the
// inner block limits how long it is held.
TEST_F(UninstallWindowTest, AnotherRunInTheFolderIsRefusedInTheErrorBoxAndChangesNothing) {
    Install();
    {
        // An installation started beside the uninstaller holds the folder.
        const auto other = os::FolderLock::TryTake(game_.string() + "/", install::RunLockName(),
                                                   os::FolderLock::Mode::Exclusive);
        ASSERT_TRUE(other.has_value());
        const std::vector<ShownModal> seen = ClickOdinstalovat();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
        EXPECT_EQ(seen[0].title, kTitle);
        EXPECT_EQ(seen[0].text, "V teto slozce prave probiha jina instalace nebo odinstalace.");
        ExpectGameFiles(VORNA_SAMPLE_EXPECTED);
        EXPECT_TRUE(fs::is_directory(BackupFolder()));
        // A refused run leaves the button enabled, so the second click after the block can go
        // through.
        EXPECT_TRUE(Form3->Button1->Enabled());
    }
    // Once the other run is over, the same window restores.
    EXPECT_TRUE(ClickOdinstalovat().empty());
    ExpectGameFiles(VORNA_SAMPLE_GAME);
    EXPECT_FALSE(fs::exists(BackupFolder()));
}

TEST_F(UninstallWindowTest, AStaleBackupIsRefusedInTheErrorBoxAndChangesNothing) {
    // Overwriting vornam.exe after the installation makes the recorded backup no longer fit that
    // file.
    Install();
    // Another version of the program file since the installation.
    std::ofstream(game_ / "vornam.exe", std::ios::binary | std::ios::trunc) << "another version";
    const std::vector<ShownModal> seen = ClickOdinstalovat();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[0].title, kTitle);
    // The error must name the changed file.
    EXPECT_NE(seen[0].text.find("vornam.exe"), std::string::npos) << seen[0].text;
    EXPECT_EQ(ReadFile(game_ / "vornam.exe"), "another version");
    // The other three files must keep their installed content, so nothing was partly restored.
    for (const char* name : {"vorna.dat", "qorgen.dat", "sound.ltx"}) {
        EXPECT_TRUE(ReadFile(game_ / name) == ReadFile(fs::path(VORNA_SAMPLE_EXPECTED) / name))
            << name;
    }
    EXPECT_TRUE(fs::is_directory(BackupFolder()));
    EXPECT_TRUE(Form3->Button1->Enabled()) << "another try stays possible";
}

TEST_F(UninstallWindowTest, APlantedBackupIsRefusedInTheErrorBoxAndChangesNothing) {
    Install();
    // An entry that would give back a file beside the game folder, sealed with a fitting hash.
    install::Backup planted = *install::ReadBackup(game_.string() + "/");
    planted.files.push_back(
        {"../outside.txt", true, true, {7, translation::Xxh64Of("planted")}, {}, {{0, "planted"}}});
    // Rewrites zaloha.dat with the extra entry.
    std::ofstream(BackupFolder() / "zaloha.dat", std::ios::binary | std::ios::trunc)
        << install::EncodeBackup(planted);
    const std::vector<ShownModal> seen = ClickOdinstalovat();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
    // The error names the backup file, not the planted entry.
    EXPECT_NE(seen[0].text.find("cestina-zaloha/zaloha.dat"), std::string::npos) << seen[0].text;
    // tmp_ is the parent of game_, so "../outside.txt" resolved from the game folder would be this
    // path.
    EXPECT_FALSE(fs::exists(tmp_ / "outside.txt"));
    ExpectGameFiles(VORNA_SAMPLE_EXPECTED);
    EXPECT_TRUE(fs::is_directory(BackupFolder()));
}

}  // namespace
