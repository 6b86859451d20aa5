// The folder list and the volume selector on real folders in a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Application.h"
#include "FolderControls.h"
#include "Form.h"
#include "InOutError.h"
#include "Os.h"
#include "QtBackend.h"
#include "QtTesting.h"

namespace {

namespace fs = std::filesystem;
using vcl::qt::WidgetOf;
using vcl::qt::testing::DoubleClick;
using vcl::qt::testing::PressKey;

// "čeština", a folder named with Czech letters (UTF-8, as the file system names it).
constexpr const char* kCzechName =
    "\xC4\x8D"
    "e\xC5\xA1tina";

// Each test gets its own temporary folder. It holds four subfolders (one named in Czech), a folder
// "inner" inside "x", and a plain file that the folder list must leave out. The process is moved
// into that folder before the controls are built.
class FolderControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vorna-folders-XXXXXX";
        // mkdtemp fills in the XXXXXX in place and returns null on failure; a failed ASSERT in
        // SetUp ends the test before the body runs.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Resolved so that it equals what the list reports even where /tmp is a symbolic link.
        base_ = fs::canonical(pattern).string();
        for (const char* name : {"b-folder", "A-folder", "x", kCzechName}) {
            fs::create_directory(fs::path(base_) / name);
        }
        fs::create_directory(fs::path(base_) / "x" / "inner");
        std::ofstream(fs::path(base_) / "a-file.txt") << "not a folder";
        // Saved because opening a folder in the list also changes the process's current folder,
        // and TearDown must put it back.
        previous_ = os::CurrentFolder();
        os::SetCurrentFolder(base_);

        // Built only after the current folder is set, because the list starts at the current
        // folder, as the first test checks.
        form_ = new vcl::TForm(vcl::Application);
        form_->SetClientSize(171, 240);
        list_ = new vcl::TDirectoryListBox(form_);
        list_->SetParent(form_);
        list_->SetBounds(8, 8, 155, 169);
        combo_ = new vcl::TDriveComboBox(form_);
        combo_->SetParent(form_);
        combo_->SetBounds(8, 184, 155, 19);
        // Links the selector to the list, so it follows the list's folder and can send the list
        // back to a folder.
        combo_->SetDirList(list_);
    }

    void TearDown() override {
        // Forms go first and the old folder is restored before the temporary folder is deleted, so
        // the process is never left inside a removed folder.
        vcl::Application->FreeForms();
        os::SetCurrentFolder(previous_);
        fs::remove_all(base_);
    }

    // The names shown below the current folder.
    std::vector<std::string> SubfolderTexts() const {
        std::vector<std::string> texts;
        // The rows after the current one are its subfolders.
        for (std::size_t i = static_cast<std::size_t>(list_->CurrentIndex()) + 1;
             i < list_->Items().size(); ++i) {
            texts.push_back(list_->Items()[i].text);
        }
        return texts;
    }

    // Returns the first row with exactly this text, or -1 when none has it.
    int IndexOf(const std::string& text) const {
        for (std::size_t i = 0; i < list_->Items().size(); ++i) {
            if (list_->Items()[i].text == text) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::string base_;
    std::string previous_;
    vcl::TForm* form_ = nullptr;
    vcl::TDirectoryListBox* list_ = nullptr;
    vcl::TDriveComboBox* combo_ = nullptr;
};

TEST_F(FolderControlsTest, StartsAtTheCurrentFolderAndShowsThePathThenSortedSubfolders) {
    EXPECT_EQ(list_->Directory(), base_);
    const auto& items = list_->Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].text, "/");
    EXPECT_EQ(list_->ItemPaths()[0], "/");

    // "/tmp/vorna-folders-..." gives the root, "tmp" and the folder itself, open and indented.
    std::vector<std::string> path;
    for (int i = 0; i <= list_->CurrentIndex(); ++i) {
        path.push_back(items[static_cast<std::size_t>(i)].text);
        // Each path row is indented by its depth: the root by 0, "tmp" by 1, the folder itself by
        // 2.
        EXPECT_EQ(items[static_cast<std::size_t>(i)].indent, i);
        EXPECT_TRUE(items[static_cast<std::size_t>(i)].open);
    }
    EXPECT_EQ(path, (std::vector<std::string>{"/", "tmp", fs::path(base_).filename().string()}));
    EXPECT_EQ(list_->ItemPaths()[static_cast<std::size_t>(list_->CurrentIndex())], base_);

    // The order agrees with the names' byte order: "A" (65) before "b" (98) before "x", and the
    // Czech name last because its first byte is above ASCII; a-file.txt is absent.
    EXPECT_EQ(SubfolderTexts(),
              (std::vector<std::string>{"A-folder", "b-folder", "x", kCzechName}));
    // Subfolders are shown closed, one level deeper than the current folder.
    EXPECT_FALSE(items.back().open);
    EXPECT_EQ(items.back().indent, list_->CurrentIndex() + 1);
}

TEST_F(FolderControlsTest, EnterOnTheSelectedItemOpensItAndMovesTheProcessThere) {
    form_->Show();
    // Showing the form gives the list the focus, and the widget's current row is the current
    // folder.
    EXPECT_TRUE(list_->Focused());
    auto* widget = static_cast<QListWidget*>(WidgetOf(*list_));
    EXPECT_EQ(widget->currentRow(), list_->CurrentIndex());

    PressKey(WidgetOf(*form_), Qt::Key_Down);  // selects "A-folder" without opening it
    EXPECT_EQ(list_->Directory(), base_);
    // The second Down reaches "b-folder"; only Return opens it, which changes both the list and
    // the process's folder.
    PressKey(WidgetOf(*form_), Qt::Key_Down);
    PressKey(WidgetOf(*form_), Qt::Key_Return);

    EXPECT_EQ(list_->Directory(), base_ + "/b-folder");
    EXPECT_EQ(os::CurrentFolder(), base_ + "/b-folder");
    EXPECT_EQ(widget->currentItem()->text().toStdString(), "b-folder");
    // "b-folder" is empty, so nothing is listed below it.
    EXPECT_TRUE(SubfolderTexts().empty());
}

TEST_F(FolderControlsTest, DoubleClickOpensAFolderNamedWithCzechLetters) {
    form_->Show();
    auto* widget = static_cast<QListWidget*>(WidgetOf(*list_));
    const int index = IndexOf(kCzechName);
    ASSERT_GE(index, 0);
    EXPECT_EQ(widget->item(index)->text(), QString::fromUtf8(kCzechName));

    // Double-clicks the centre of the row's rectangle, in the viewport's coordinates where mouse
    // events arrive.
    DoubleClick(widget->viewport(), widget->visualItemRect(widget->item(index)).center());

    EXPECT_EQ(list_->Directory(), base_ + "/" + kCzechName);
}

TEST_F(FolderControlsTest, TheRootIsAPathThatEndsInItsSeparator) {
    list_->OpenItem(0);
    EXPECT_EQ(list_->Directory(), "/");
    EXPECT_EQ(list_->CurrentIndex(), 0);
    // Because the root's path already ends in "/", a child's path is "/" plus its name, with no
    // doubled separator.
    EXPECT_EQ(list_->ItemPaths()[1], "/" + list_->Items()[1].text);
    EXPECT_EQ(os::CurrentFolder(), "/");
}

TEST_F(FolderControlsTest, AFolderThatCannotBeOpenedRaisesAndLeavesTheListWhereItWas) {
    // Taken before the folder is removed, to show that the failed open changes nothing.
    const auto itemsBefore = list_->ItemPaths();
    fs::remove(fs::path(base_) / "A-folder");
    try {
        list_->OpenItem(IndexOf("A-folder"));
        FAIL() << "opening a removed folder succeeded";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kFileNotFound);
    }
    EXPECT_EQ(list_->Directory(), base_);
    EXPECT_EQ(list_->ItemPaths(), itemsBefore);
    EXPECT_EQ(os::CurrentFolder(), base_);
}

TEST_F(FolderControlsTest, TheVolumeSelectorListsTheRootFirstAndFollowsTheList) {
    ASSERT_FALSE(combo_->Volumes().empty());
    EXPECT_EQ(combo_->Volumes().front(), "/");
    list_->OpenItem(IndexOf("x"));
    // A folder under /tmp lies on the first volume, the root.
    EXPECT_EQ(combo_->Drive(), combo_->Volumes()[0]);

    // Choosing the volume goes back to the last folder the list showed on it.
    combo_->ChooseVolume(0);
    EXPECT_EQ(list_->Directory(), base_ + "/x");
}

// "inner" is opened and then removed, so the volume's remembered last folder no longer exists.
TEST_F(FolderControlsTest, AVolumeWhoseLastFolderIsGoneOpensAtItsRoot) {
    list_->OpenItem(IndexOf("x"));
    list_->OpenItem(IndexOf("inner"));
    fs::remove(fs::path(base_) / "x" / "inner");

    combo_->ChooseVolume(0);

    EXPECT_EQ(list_->Directory(), combo_->Volumes()[0]);
}

}  // namespace
