// The two windows and the installation run, headless, driven by real clicks and key presses.
// The scripts are read from the "int" folder beside this test program, which each test makes
// afresh from the sample; so the tests of this program run one after the other in one process.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Application.h"
#include "Backup.h"
#include "BackupFolder.h"
#include "FolderLock.h"
#include "Installer.h"
#include "Os.h"
#include "PatchReporter.h"
#include "Project1.h"
#include "QtBackend.h"
#include "QtTesting.h"
#include "RunLock.h"
#include "RunTexts.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

namespace fs = std::filesystem;
using vcl::qt::ShownModal;
using vcl::qt::WidgetOf;
using vcl::qt::testing::Click;
using vcl::qt::testing::ModalAnswerer;
using vcl::qt::testing::PressKey;
using Keys = std::vector<std::vector<int>>;

constexpr const char* kTitle = "Instalator cestiny do Tessmir:Vorna";
constexpr const char* kChoose = "Vyberte, prosim, cestu ke hre.";
constexpr const char* kNotHere =
    "Zde neni adresar hry, nebo je nekompletni. Zmente, prosim, cestu ke hre, nebo ji "
    "reinstalujte.";
constexpr const char* kGameFiles[] = {"vorna.dat", "vornam.exe", "qorgen.dat", "sound.ltx"};
const std::vector<std::string> kStatuses = {
    "Upravuji soubor VORNA.DAT", "Upravuji soubor VORNAM.EXE", "Upravuji soubor QORGEN.DAT",
    "Upravuji soubor SOUND.LTX"};

// Reads the whole file in binary, so the comparisons below are byte for byte, CR and NUL included.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records what a widget showed each time it was painted.
class PaintRecorder final : public QObject {
public:
    // The filter sees the widget's events before the widget itself handles them.
    explicit PaintRecorder(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintRecorder() override {
        // The QPointer is null once the widget is destroyed, so a recorder that outlives its
        // widget does not touch it.
        if (widget_ != nullptr) {
            widget_->removeEventFilter(this);
        }
    }
    std::vector<std::string> labelTexts;
    std::set<int> barValues;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (const auto* label = qobject_cast<QLabel*>(object)) {
                const std::string text = label->text().toStdString();
                // Repeated paints of the same text are recorded once, so the list is the sequence
                // of distinct texts in paint order.
                if (labelTexts.empty() || labelTexts.back() != text) {
                    labelTexts.push_back(text);
                }
            } else if (const auto* bar = qobject_cast<QProgressBar*>(object)) {
                // A set: only which values were painted is kept, not their order or repeats.
                barValues.insert(bar->value());
            }
        }
        // Returning false lets the widget paint normally; the recorder only watches.
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place and creates the folder, so `pattern` then names it.
        char pattern[] = "/tmp/vorna-ui-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Every path the tests expect is built from tmp_, which holds the resolved absolute
        // folder.
        tmp_ = fs::canonical(pattern);
        game_ = tmp_ / "game";
        fs::copy(VORNA_SAMPLE_GAME, game_);
        expected_ = VORNA_SAMPLE_EXPECTED;

        programFolder_ = os::ExecutableFolder();
        // A previous test may have renamed the scripts' folder to "INT", so both spellings are
        // removed before a fresh copy from the sample.
        for (const char* name : {"int", "INT"}) {
            fs::remove_all(programFolder_ / name);
        }
        fs::copy(VORNA_SAMPLE_INT, programFolder_ / "int");

        previousFolder_ = os::CurrentFolder();
        // The chooser's list starts at the current folder, so every test starts it inside the
        // scratch folder.
        os::SetCurrentFolder(tmp_.string());
        // HOME is pointed into the scratch folder, so the default path built from it ends inside
        // tmp_ and is removed with it.
        previousHome_ = os::HomeFolder();
        ::setenv("HOME", (tmp_ / "home").c_str(), 1);

        // Start-up sets GamePath to the default path; only afterwards is it pointed at the copied
        // game, with the trailing slash the program uses.
        StartWindows();
        GamePath = game_.string() + "/";
    }

    void TearDown() override {
        // The forms go before HOME and the current folder are restored and the scratch folder is
        // deleted.
        vcl::Application->FreeForms();
        Form1 = nullptr;
        Form2 = nullptr;
        ::setenv("HOME", previousHome_.c_str(), 1);
        os::SetCurrentFolder(previousFolder_);
        fs::remove_all(tmp_);
    }

    // What the program's start-up does, up to the event loop.
    void StartWindows() {
        vcl::Application->SetTitle(kTitle);
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form2);
        Form1->Show();
        QApplication::processEvents();  // the first paint
    }

    // Clicks Start, answering the modal windows with `keys`; returns what they showed.
    std::vector<ShownModal> ClickStart(const Keys& keys) {
        // The recorders live only during the click. Their results are copied into members before
        // they are destroyed.
        PaintRecorder label(WidgetOf(*Form1->Label1));
        PaintRecorder bar(WidgetOf(*Form1->ProgressBar1));
        ModalAnswerer answerer(keys);
        // The whole run happens inside the click, with the answerer answering each modal window in
        // turn.
        Click(WidgetOf(*Form1->Button5));
        statusesPainted_ = label.labelTexts;
        barValuesPainted_ = bar.barValues;
        return answerer.Seen();
    }

    // Clicks "Zmenit cestu", answering the chooser with `keys`.
    std::vector<ShownModal> ChangePath(const std::vector<int>& keys) {
        // A single modal window, the chooser, gets all the keys.
        ModalAnswerer answerer(Keys{keys});
        Click(WidgetOf(*Form1->Button1));
        return answerer.Seen();
    }

    void ExpectGameFile(const char* name, const fs::path& folder) {
        EXPECT_TRUE(ReadFile(game_ / name) == ReadFile(folder / name))
            << name << " differs from " << (folder / name);
    }

    fs::path tmp_;
    fs::path game_;
    fs::path expected_;
    fs::path programFolder_;
    std::string previousFolder_;
    std::string previousHome_;
    std::vector<std::string> statusesPainted_;
    std::set<int> barValuesPainted_;
};

struct ControlRow {
    const char* name;
    const char* className;
    const char* parent;
    // A width of 0 compares the width with the measured caption instead, and the height with 13.
    int left, top, width, height;  // a width of 0: the label sizes itself to its text
    const char* caption;
    int tabOrder;  // -1: no tab stop of its own
};

// The rows must list every component of the form, in declaration order. Each control is then
// checked against its row: its class, parent, position and size, caption and tab order. Its widget
// must match it in geometry, parent widget and enabled state.
void ExpectControls(vcl::TForm& form, const std::vector<ControlRow>& rows) {
    std::vector<std::string> declared;
    for (vcl::TComponent* component : form.Components()) {
        declared.push_back(component->Name());
    }
    std::vector<std::string> names;
    for (const ControlRow& row : rows) {
        names.push_back(row.name);
    }
    EXPECT_EQ(declared, names) << "components in their declared order";

    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        vcl::TControl* control = nullptr;
        // Without a break, a later component with the same name would win; the order check above
        // already fails on duplicates.
        for (vcl::TComponent* component : form.Components()) {
            if (component->Name() == row.name) {
                control = dynamic_cast<vcl::TControl*>(component);
            }
        }
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->ClassName(), row.className);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), row.parent);
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        if (row.width > 0) {
            EXPECT_EQ(control->Width(), row.width);
            EXPECT_EQ(control->Height(), row.height);
        } else {
            const vcl::TSize text = vcl::GetBackend().MeasureText(control->DisplayCaption());
            EXPECT_EQ(control->Width(), text.width);
            EXPECT_GT(control->Width(), 0);
            EXPECT_EQ(control->Height(), 13) << "11-pixel font";
        }
        if (row.caption != nullptr) {
            EXPECT_EQ(control->Caption(), row.caption);
        }
        // A tab order of -1 skips this check; any other value requires a windowed control.
        if (auto* windowed = dynamic_cast<vcl::TWinControl*>(control); row.tabOrder >= 0) {
            ASSERT_NE(windowed, nullptr);
            EXPECT_EQ(windowed->TabOrder(), row.tabOrder);
        }

        // The widget stands where the component says, inside its parent's widget.
        QWidget* widget = WidgetOf(*control);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(),
                  QRect(control->Left(), control->Top(), control->Width(), control->Height()));
        EXPECT_EQ(widget->parentWidget(), WidgetOf(*control->Parent()));
        EXPECT_EQ(widget->isEnabled(), control->Enabled());
    }
}

// The client area equals the widget's size and cannot change, because the minimum equals the
// maximum. The caption, the title-bar buttons, the 11-pixel font and the window colour matching
// the button colour are checked too.
void ExpectWindowLooks(vcl::TForm& form, int width, int height) {
    QWidget* window = WidgetOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form.ClientWidth(), width);
    EXPECT_EQ(form.ClientHeight(), height);
    EXPECT_EQ(window->size(), QSize(width, height));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    EXPECT_EQ(window->windowTitle().toStdString(), form.DisplayCaption());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
}

TEST_F(UiTest, TheMainWindowIsAsDesigned) {
    // HOME points into the scratch folder, so the default path is under tmp_/home.
    const std::string defaultPath = os::HomeFolder() + "/.wine/drive_c/vorna/";
    // Label widths are 0 here, so each label is checked against the width of its text as measured.
    ExpectControls(*Form1,
                   {
                       {"GroupBox2", "TGroupBox", "Form1", 0, 0, 465, 129, "Install", 0},
                       {"Button5", "TButton", "GroupBox2", 192, 64, 75, 25, "Start", 0},
                       {"Label1", "TLabel", "GroupBox2", 72, 40, 0, 0, kChoose, -1},
                       {"Button6", "TButton", "GroupBox2", 320, 64, 75, 25, "Zavrit", 1},
                       {"ProgressBar1", "TProgressBar", "GroupBox2", 8, 104, 441, 17, nullptr, 2},
                       {"Label2", "TLabel", "GroupBox2", 32, 40, 0, 0, "Akce:", -1},
                       {"Label3", "TLabel", "GroupBox2", 32, 24, 0, 0, "Cesta:", -1},
                       {"Label4", "TLabel", "GroupBox2", 72, 24, 0, 0, defaultPath.c_str(), -1},
                       {"Button1", "TButton", "GroupBox2", 72, 64, 75, 25, "Zmenit cestu", 3},
                   });
    ExpectWindowLooks(*Form1, 469, 135);
    EXPECT_STREQ(Form1->ClassName(), "TForm1");
    // The literal is split so the "e" after "\x8D" is not read as another hex digit of that
    // escape.
    EXPECT_EQ(Form1->DisplayCaption(),
              "Instalace \xC4\x8D"
              "e\xC5\xA1tiny do Tessmir: Vorna");
    EXPECT_EQ(WidgetOf(*Form1)->windowType(), Qt::Window);
    EXPECT_EQ(Form1->BorderStyle(), vcl::TFormBorderStyle::Dialog);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's centre may be up to 2 pixels (Manhattan distance) from the centre of the
    // available screen area.
    EXPECT_LE((WidgetOf(*Form1)->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    EXPECT_EQ(Form1->ProgressBar1->Min(), 0);
    EXPECT_EQ(Form1->ProgressBar1->Max(), 100);
    EXPECT_EQ(Form1->ProgressBar1->Position(), 0);
    EXPECT_FALSE(Form1->ProgressBar1->TabStop());
    EXPECT_TRUE(Form1->Button5->Enabled() && Form1->Button6->Enabled() &&
                Form1->Button1->Enabled());
    EXPECT_TRUE(Form1->Button5->Focused()) << "Start has the focus when the window opens";
}

TEST_F(UiTest, TheFolderChooserIsAsDesignedAndCentredOverTheMainWindow) {
    QPoint chooserCentre;
    // The timer fires inside the chooser's modal loop started below; an ASSERT in the lambda
    // leaves only the lambda.
    QTimer::singleShot(50, [&] {
        QWidget* chooser = QApplication::activeModalWidget();
        ASSERT_EQ(chooser, WidgetOf(*Form2));
        chooserCentre = chooser->frameGeometry().center();
        ExpectControls(
            *Form2,
            {
                {"DirectoryListBox1", "TDirectoryListBox", "Form2", 8, 8, 155, 169, nullptr, 0},
                {"DriveComboBox1", "TDriveComboBox", "Form2", 8, 184, 155, 19, nullptr, 1},
                {"Button1", "TButton", "Form2", 8, 208, 75, 25, "OK", 2},
                {"Button2", "TButton", "Form2", 88, 208, 75, 25, "Cancel", 3},
            });
        ExpectWindowLooks(*Form2, 171, 240);
        // The focus starts on the directory list; three Tabs move it to Cancel, whose tab order is
        // 3.
        PressKey(chooser, Qt::Key_Tab);
        PressKey(chooser, Qt::Key_Tab);
        PressKey(chooser, Qt::Key_Tab);
        PressKey(chooser, Qt::Key_Space);  // Cancel
    });
    EXPECT_EQ(Form2->ShowModal(), vcl::mrCancel);

    EXPECT_STREQ(Form2->ClassName(), "TForm2");
    EXPECT_EQ(Form2->Caption(), "Najdi adresar");
    EXPECT_EQ(Form2->BorderStyle(), vcl::TFormBorderStyle::ToolWindow);
    EXPECT_EQ(WidgetOf(*Form2)->windowType(), Qt::Tool);
    EXPECT_EQ(Form2->DirectoryListBox1->ItemHeight(), 16);
    EXPECT_EQ(Form2->DriveComboBox1->DirList(), Form2->DirectoryListBox1);
    EXPECT_EQ(Form2->Button1->ModalResult(), vcl::mrOk);
    EXPECT_EQ(Form2->Button2->ModalResult(), vcl::mrCancel);
    EXPECT_LE((chooserCentre - WidgetOf(*Form1)->frameGeometry().center()).manhattanLength(), 2);
}

// Before each of four Tabs the focused button is recorded. ProgressBar1 has tab order 2 but no tab
// stop, so it is skipped, and the fourth check wraps back to Start.
TEST_F(UiTest, TabMovesTheFocusInTheOrderOfBothWindows) {
    QWidget* main = WidgetOf(*Form1);
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        for (vcl::TButton* button : {Form1->Button5, Form1->Button6, Form1->Button1}) {
            if (button->Focused()) {
                order.push_back(button->Caption());
            }
        }
        PressKey(main, Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Start", "Zavrit", "Zmenit cestu", "Start"}));

    std::vector<std::string> chooserOrder;
    QTimer::singleShot(50, [&] {
        QWidget* chooser = WidgetOf(*Form2);
        for (int i = 0; i < 4; ++i) {
            for (vcl::TWinControl* control : std::initializer_list<vcl::TWinControl*>{
                     Form2->DirectoryListBox1, Form2->DriveComboBox1, Form2->Button1,
                     Form2->Button2}) {
                if (control->Focused()) {
                    chooserOrder.push_back(control->Name());
                }
            }
            // Four checks but only three Tabs, so the focus ends on Button2 (Cancel), which Space
            // then presses.
            if (i < 3) {
                PressKey(chooser, Qt::Key_Tab);
            }
        }
        PressKey(chooser, Qt::Key_Space);
    });
    EXPECT_EQ(Form2->ShowModal(), vcl::mrCancel);
    EXPECT_EQ(chooserOrder, (std::vector<std::string>{"DirectoryListBox1", "DriveComboBox1",
                                                      "Button1", "Button2"}));
}

// The note separates its lines with carriage returns, while the notice shows line feeds; this
// converts the note for comparison.
std::string Utf8Lines(std::string text) {
    for (char& c : text) {
        if (c == '\r') {
            c = '\n';
        }
    }
    return text;
}

TEST_F(UiTest, ACompleteRunPatchesEveryFileAndEndsWithHotovo) {
    // Return answers the only modal window the run shows, the translator's note.
    const auto seen = ClickStart({{Qt::Key_Return}});

    ASSERT_EQ(seen.size(), 1u) << "only the translator's note";
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::Notice);
    EXPECT_EQ(seen[0].title, kTitle);
    EXPECT_EQ(seen[0].text, Utf8Lines(install::TranslatorNote()));

    // Each status is painted while its step holds the event loop; "Hotovo" may follow.
    if (!statusesPainted_.empty() && statusesPainted_.back() == "Hotovo") {
        statusesPainted_.pop_back();
    }
    EXPECT_EQ(statusesPainted_, kStatuses);
    // At least three different bar values were painted, so the bar moved while the files were
    // patched and not only at the end.
    EXPECT_GE(barValuesPainted_.size(), 3u) << "the bar painted as the patches moved it";
    for (const char* name : kGameFiles) {
        ExpectGameFile(name, expected_);
    }
    EXPECT_EQ(Form1->Label1->Caption(), "Hotovo");
    EXPECT_EQ(Form1->ProgressBar1->Max(), 100);
    EXPECT_EQ(Form1->ProgressBar1->Position(), 100);
    // After a finished run Start is disabled both in the component and in its widget.
    EXPECT_FALSE(Form1->Button5->Enabled());
    EXPECT_FALSE(WidgetOf(*Form1->Button5)->isEnabled());
    EXPECT_TRUE(Form1->Button6->Enabled() && Form1->Button1->Enabled());
}

TEST_F(UiTest, TheTranslatorsNoteHasSixLinesEndingInTheSignature) {
    const std::string note = install::TranslatorNote();
    // Starting with one empty line, n carriage returns give n + 1 lines, so six lines mean five
    // carriage returns.
    std::vector<std::string> lines(1);
    for (const char c : note) {
        if (c == '\r') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Ahoj, mam jenom par poznamek, nez se pustime do instalace.");
    EXPECT_EQ(lines[2].substr(0, 20), "Jsou prelozeny i odp");
    // The third line must end with a space and the translator's address.
    EXPECT_EQ(lines[2].substr(lines[2].size() - std::string(" " VORNA_TRANSLATOR_EMAIL).size()),
              " " VORNA_TRANSLATOR_EMAIL);
    EXPECT_EQ(lines[3], "Preji mnoho uspechu v prvnim dilu teto vynikajici trilogie.");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "              Tvilsander");
    EXPECT_EQ(note.find('\n'), std::string::npos);
}

TEST_F(UiTest, AFolderWithoutTheGameOnlySaysSo) {
    fs::create_directory(tmp_ / "empty");
    GamePath = (tmp_ / "empty").string() + "/";

    // Escape closes the notice that the game is not found; the run stops there with nothing
    // changed.
    const auto seen = ClickStart({{Qt::Key_Escape}});

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::Notice);
    EXPECT_EQ(seen[0].text, kNotHere);
    EXPECT_EQ(Form1->Label1->Caption(), kChoose);
    EXPECT_TRUE(Form1->Button5->Enabled());
    EXPECT_EQ(Form1->ProgressBar1->Position(), 0);
    for (const char* name : kGameFiles) {
        ExpectGameFile(name, VORNA_SAMPLE_GAME);
    }
}

TEST_F(UiTest, StartWithTheDefaultPathLooksWhereWineShowsCVorna) {
    const fs::path wineGame = tmp_ / "home" / ".wine" / "drive_c" / "vorna";
    // The windows are created again so that start-up builds the default path from the scratch
    // HOME.
    vcl::Application->FreeForms();
    StartWindows();
    EXPECT_EQ(GamePath, wineGame.string() + "/");
    EXPECT_EQ(Form1->Label4->Caption(), GamePath);

    fs::create_directories(wineGame.parent_path());
    // The game is moved to where the default path points, and game_ follows it for the file
    // comparisons.
    fs::rename(game_, wineGame);
    game_ = wineGame;
    ClickStart({{Qt::Key_Return}});
    for (const char* name : kGameFiles) {
        ExpectGameFile(name, expected_);
    }
    EXPECT_EQ(Form1->Label1->Caption(), "Hotovo");
}

TEST_F(UiTest, AReadOnlyGameFileStopsTheRunInTheErrorBox) {
    // Write permission is taken away from everyone, so opening vornam.exe for writing fails.
    fs::permissions(game_ / "vornam.exe", fs::perms::owner_read | fs::perms::group_read);

    // The first Return answers the note, the second the error box.
    const auto seen = ClickStart({{Qt::Key_Return}, {Qt::Key_Return}});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[1].title, kTitle);
    EXPECT_EQ(seen[1].text, "File access denied.");
    EXPECT_TRUE(seen[1].hasIcon);
    EXPECT_EQ(Form1->Label1->Caption(), "Upravuji soubor VORNAM.EXE");
    EXPECT_TRUE(Form1->Button5->Enabled());
    // vorna.dat was patched before vornam.exe failed; vornam.exe and sound.ltx stay as in the
    // sample.
    ExpectGameFile("vorna.dat", expected_);
    ExpectGameFile("vornam.exe", VORNA_SAMPLE_GAME);
    ExpectGameFile("sound.ltx", VORNA_SAMPLE_GAME);
}

TEST_F(UiTest, AnotherRunInTheFolderStopsStartInTheErrorBoxAndChangesNothing) {
    // Another run (a --install beside the window) holds the folder while Start is clicked.
    const auto other = os::FolderLock::TryTake(game_.string() + "/", install::RunLockName(),
                                               os::FolderLock::Mode::Exclusive);
    ASSERT_TRUE(other.has_value());

    const auto seen = ClickStart({{Qt::Key_Return}, {Qt::Key_Return}});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[1].title, kTitle);
    EXPECT_EQ(seen[1].text, "V teto slozce prave probiha jina instalace nebo odinstalace.");
    EXPECT_TRUE(Form1->Button5->Enabled());
    for (const char* name : {"vorna.dat", "vornam.exe", "qorgen.dat", "sound.ltx"}) {
        ExpectGameFile(name, VORNA_SAMPLE_GAME);
    }
    // The run stops before it makes its backup folder.
    EXPECT_FALSE(fs::exists(game_ / install::BackupFolderName()));
}

TEST_F(UiTest, AnIntFolderThatDoesNotFitItsListStopsStartBeforeTheNoteAndChangesNothing) {
    {
        // Opened for both reading and writing, so the file keeps its length and only byte 5 is
        // overwritten.
        std::fstream script(programFolder_ / "int" / "qorgen.int",
                            std::ios::in | std::ios::out | std::ios::binary);
        script.seekp(5);
        script.put('X');
    }

    // One key list is enough: the error box is the only modal window.
    const auto seen = ClickStart({{Qt::Key_Return}});

    ASSERT_EQ(seen.size(), 1u) << "the error box and no note";
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[0].title, kTitle);
    EXPECT_EQ(seen[0].text,
              "Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu.");
    EXPECT_TRUE(Form1->Button5->Enabled());
    for (const char* name : kGameFiles) {
        ExpectGameFile(name, VORNA_SAMPLE_GAME);
    }
    EXPECT_FALSE(fs::exists(game_ / install::BackupFolderName()));
}

// The game on a file system mounted read-only (a CD): Start stops before the note with one error
// box that names the folder; nothing changes, no backup folder, no lock file. The same in the
// window that the program started as an administrator opens on the folder: it never asks.
TEST_F(UiTest, AFolderNobodyMayWriteStopsStartBeforeTheNoteWithTheFolderNamed) {
    const fs::path disk = tmp_ / "cd";
    fs::create_directories(disk);
    // Mounting needs privileges the test may lack; without them the test is skipped, not failed.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    // Gone before TearDown removes the scratch folder, whatever fails here.
    struct Unmount {
        const fs::path& where;
        // Detaching unmounts even if the file system is busy; the destructor runs at the end of
        // the test body, before TearDown deletes the mount point.
        ~Unmount() { ::umount2(where.c_str(), MNT_DETACH); }
    } unmount{disk};
    for (const char* name : kGameFiles) {
        fs::copy_file(game_ / name, disk / name);
    }
    // Remounted read-only after the game files were copied onto it.
    ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const std::string folder = disk.string() + "/";
    // The same checks run for a path set directly and for the window opened as if started
    // elevated; the second pass reuses the same windows after the first.
    for (const bool startedElevated : {false, true}) {
        SCOPED_TRACE(startedElevated ? "started as an administrator" : "started by the player");
        if (startedElevated) {
            Form1->OpenStartedElevated(folder);
            EXPECT_EQ(Form1->Label4->Caption(), folder);
        } else {
            GamePath = folder;
        }

        const auto seen = ClickStart({{Qt::Key_Return}});

        ASSERT_EQ(seen.size(), 1u) << "the error box, no question and no note";
        EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
        EXPECT_EQ(seen[0].text,
                  "Slozka hry je na disku jen pro cteni (" + folder + "). Nic nebylo zmeneno.");
        EXPECT_EQ(Form1->Label1->Caption(), kChoose);
        EXPECT_TRUE(Form1->Button5->Enabled());
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(disk)) {
            names.insert(entry.path().filename().string());
        }
        // Exactly the four game files and nothing else: no lock file and no backup folder were
        // left on the disk.
        EXPECT_EQ(names, (std::set<std::string>(std::begin(kGameFiles), std::end(kGameFiles))));
        for (const char* name : kGameFiles) {
            EXPECT_TRUE(ReadFile(disk / name) == ReadFile(game_ / name)) << name;
        }
    }
}

struct CopyFailure {
    const char* what;
    // Breaks one case before the run, given the scripts' folder and the game folder.
    void (*prepare)(const fs::path& scripts, const fs::path& game);
    const char* message;
};

TEST_F(UiTest, AFailedCopyOfTheSoundFileIsReportedAndTheRunIsNotDone) {
    const CopyFailure kCases[] = {
        {"missing int/sound.int",
         [](const fs::path& scripts, const fs::path&) {
             // Without its list: a list would stop the run before the note.
             fs::remove(scripts / "kontrola.sha256");
             fs::remove(scripts / "sound.int");
         },
         "File not found."},
        {"read-only sound.ltx",
         [](const fs::path&, const fs::path& game) {
             fs::permissions(game / "sound.ltx", fs::perms::owner_read);
         },
         "File access denied."},
    };
    for (const CopyFailure& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh folders and windows. The fixture's own SetUp and TearDown
        // still run around the whole test.
        TearDown();
        SetUp();
        c.prepare(programFolder_ / "int", game_);

        // Return answers the note, then the error box.
        const auto seen = ClickStart({{Qt::Key_Return}, {Qt::Key_Return}});

        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].kind, ShownModal::Kind::ErrorBox);
        EXPECT_EQ(seen[1].text, c.message);
        // The status stays on the step that failed.
        EXPECT_EQ(Form1->Label1->Caption(), "Upravuji soubor SOUND.LTX");
        EXPECT_TRUE(Form1->Button5->Enabled());
        // The three files before the sound file are patched; the sound file is left as in the
        // sample.
        for (const char* name : {"vorna.dat", "vornam.exe", "qorgen.dat"}) {
            ExpectGameFile(name, expected_);
        }
        ExpectGameFile("sound.ltx", VORNA_SAMPLE_GAME);
    }
}

// The second run patches files that are already patched. The result must equal the expected files,
// with no size notice in between.
TEST_F(UiTest, ASecondRunAfterARestartGivesTheSameFiles) {
    ClickStart({{Qt::Key_Return}});
    ASSERT_EQ(Form1->Label1->Caption(), "Hotovo");

    vcl::Application->FreeForms();
    StartWindows();
    GamePath = game_.string() + "/";
    EXPECT_TRUE(Form1->Button5->Enabled());
    const auto seen = ClickStart({{Qt::Key_Return}});

    // Only the translator's note is shown the second time.
    EXPECT_EQ(seen.size(), 1u) << "no size notice: the files kept their sizes";
    for (const char* name : kGameFiles) {
        ExpectGameFile(name, expected_);
    }
    EXPECT_EQ(Form1->Label1->Caption(), "Hotovo");
}

TEST_F(UiTest, NamesAreMatchedWithoutRegardToCase) {
    for (const char* name : kGameFiles) {
        std::string upper = name;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        fs::rename(game_ / name, game_ / upper);
    }
    // The scripts' folder is renamed as well; SetUp removes "INT" again for the next test.
    fs::rename(programFolder_ / "int", programFolder_ / "INT");

    const auto seen = ClickStart({{Qt::Key_Return}});

    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(Form1->Label1->Caption(), "Hotovo");
    // The game's files keep their names; beside them is only the backup folder.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(game_)) {
        names.insert(entry.path().filename().string());
    }
    // Besides the four renamed files, the folder holds only the backup folder.
    EXPECT_EQ(names, (std::set<std::string>{"VORNA.DAT", "VORNAM.EXE", "QORGEN.DAT", "SOUND.LTX",
                                            "cestina-zaloha"}));
    EXPECT_EQ(ReadFile(game_ / "SOUND.LTX"), ReadFile(expected_ / "sound.ltx"));
    EXPECT_EQ(ReadFile(game_ / "VORNA.DAT"), ReadFile(expected_ / "vorna.dat"));
}

TEST_F(UiTest, ASizeMismatchShowsItsNoticeAndTheRunGoesOn) {
    // Appending one byte makes qorgen.dat one byte longer than the script expects.
    std::ofstream(game_ / "qorgen.dat", std::ios::app | std::ios::binary) << 'x';

    // Return answers the note and Escape the size notice; the run then goes on to the end.
    const auto seen = ClickStart({{Qt::Key_Return}, {Qt::Key_Escape}});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, ShownModal::Kind::Notice);
    EXPECT_EQ(seen[1].text, patch::kSizeMismatchNotice);
    EXPECT_EQ(Form1->Label1->Caption(), "Hotovo");
}

// "Hry čeština": sorts before "game" (byte order) in the chooser.
constexpr const char* kCzechFolder =
    "Hry \xC4\x8D"
    "e\xC5\xA1tina";

TEST_F(UiTest, OkInTheChooserSetsTheOpenedFolderAndCancelKeepsIt) {
    fs::create_directory(tmp_ / kCzechFolder);
    // The windows are created again so that the chooser reads the current folder, now with the new
    // subfolder.
    vcl::Application->FreeForms();
    StartWindows();  // the chooser reads its folder when it is created

    // The list starts at the current folder, with the focus; Down selects "Hry čeština",
    // Enter opens it, two Tabs reach OK.
    ChangePath({Qt::Key_Down, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
    const std::string chosen = (tmp_ / kCzechFolder).string();
    EXPECT_EQ(GamePath, chosen + "/");
    EXPECT_EQ(Form1->Label4->Caption(), GamePath);
    EXPECT_EQ(Form1->Label4->DisplayCaption(), chosen + "/");
    EXPECT_EQ(static_cast<QLabel*>(WidgetOf(*Form1->Label4))->text().toStdString(), chosen + "/");

    // The second opening shows the folder reached the first time; Cancel keeps the path even
    // after moving elsewhere.
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), chosen);
    // After the first opening the selected item is the folder that was opened.
    const auto* list = static_cast<QListWidget*>(WidgetOf(*Form2->DirectoryListBox1));
    EXPECT_EQ(list->currentItem()->text().toStdString(), std::string(kCzechFolder));
    // Home selects the first item and Return opens it, reaching the root. Three Tabs then reach
    // Cancel.
    ChangePath(
        {Qt::Key_Home, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), "/") << "the chooser stays where it was left";
    EXPECT_EQ(GamePath, chosen + "/");
    EXPECT_EQ(Form1->Label4->Caption(), chosen + "/");
}

// Two Tabs reach OK, and the result is the opened folder, tmp_, with the slash appended.
TEST_F(UiTest, OkReturnsTheFolderLastOpenedNotTheOneMerelySelected) {
    // Down selects the first subfolder, "game", without opening it.
    ChangePath({Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
    EXPECT_EQ(GamePath, tmp_.string() + "/");
}

TEST_F(UiTest, ChoosingTheRootGivesAPathEndingInTwoSeparators) {
    ChangePath({Qt::Key_Home, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
    // The root "/" with the appended separator gives "//".
    EXPECT_EQ(GamePath, "//");
    EXPECT_EQ(Form1->Label4->DisplayCaption(), "//");
}

TEST_F(UiTest, AFolderThatCannotBeOpenedShowsTheErrorAndTheChooserStaysOpen) {
    // "doomed" comes before "game" in the list, so Down selects it.
    fs::create_directory(tmp_ / "doomed");
    vcl::Application->FreeForms();
    StartWindows();
    GamePath = game_.string() + "/";
    fs::remove(tmp_ / "doomed");  // gone after the list was read

    // "doomed" is the first subfolder; after the error box the keys go on in the chooser: Cancel.
    ModalAnswerer answerer(
        Keys{{Qt::Key_Down, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space},
             {Qt::Key_Return}});
    Click(WidgetOf(*Form1->Button1));
    const auto seen = answerer.Seen();
    EXPECT_EQ(answerer.Answered(), 2u);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::Form);
    EXPECT_EQ(seen[1].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[1].text, "File not found.");
    // Opening failed, so the list stays at the folder it started in.
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), tmp_.string());
    EXPECT_EQ(GamePath, game_.string() + "/") << "the chooser was cancelled after the error";
}

void ExpectStartedWindows(const std::string& home) {
    EXPECT_EQ(vcl::Application->Title(), kTitle);
    EXPECT_EQ(vcl::Application->MainForm(), Form1);
    ASSERT_NE(Form1, nullptr);
    ASSERT_NE(Form2, nullptr);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_FALSE(Form2->Visible());
    // HOME is the folder made by the test, so the default path is built under it.
    EXPECT_EQ(GamePath, home + "/.wine/drive_c/vorna/");
    EXPECT_EQ(Form1->Label4->Caption(), GamePath);
    // Start has the focus once start-up is done.
    EXPECT_TRUE(Form1->Button5->Focused());
}

// The whole program runs in Project1. The timer fires inside its event loop, checks the started
// windows and then ends the program, once with Zavrit and once with the close box.
TEST(Project1, StartsWithTheTitleTheMainWindowAndAHiddenChooserAndEndsWithTheMainWindow) {
    char pattern[] = "/tmp/vorna-start-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const std::string previousHome = os::HomeFolder();
    ::setenv("HOME", home.c_str(), 1);

    struct Ending {
        const char* what;
        void (*end)();
    };
    const Ending kEndings[] = {
        {"Zavrit", [] { Click(WidgetOf(*Form1->Button6)); }},
        {"the close box", [] { WidgetOf(*Form1)->close(); }},
    };
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.what);
        bool checked = false;
        // Runs in Project1's event loop 50 ms after it starts; `checked` shows that it ran at all.
        QTimer::singleShot(50, [&] {
            ExpectStartedWindows(home);
            checked = true;
            // If start-up failed to make the main window, nothing is clicked; the checks above
            // have already failed.
            if (Form1 != nullptr) {
                ending.end();
            }
        });
        EXPECT_EQ(Project1(), 0);
        EXPECT_TRUE(checked);
        // The program releases its forms at the end; the globals are reset so the next ending
        // starts clean.
        EXPECT_EQ(vcl::Application->MainForm(), nullptr) << "the windows are released at the end";
        Form1 = nullptr;
        Form2 = nullptr;
    }

    ::setenv("HOME", previousHome.c_str(), 1);
    fs::remove_all(home);
}

}  // namespace

namespace {

// Processes events until `done` holds or `seconds` pass.
template <class Done>
bool ProcessEventsUntil(const Done& done, int seconds) {
    // The time is checked only between calls, and each call processes events for at most 20 ms, so
    // the wait may run a little over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Checked once more, so a condition that holds at the deadline still counts as met.
    return done();
}

}  // namespace

TEST_F(UiTest, WithoutTheGameInTheDefaultFolderTheFinderSetsThePathAndTheChooserOpensThere) {
    // A fake launcher library under the scratch HOME names a library folder, and its manifest
    // names the game folder "Vorna" in it, where the sample game is copied.
    const fs::path library = tmp_ / "Steam Library";
    const fs::path found = library / "steamapps" / "common" / "Vorna";
    fs::create_directories(tmp_ / "home" / ".steam" / "steam" / "steamapps");
    fs::create_directories(found.parent_path());
    fs::copy(VORNA_SAMPLE_GAME, found);
    std::ofstream(tmp_ / "home" / ".steam" / "steam" / "steamapps" / "libraryfolders.vdf")
        << "\"libraryfolders\" { \"1\" { \"path\" \"" << library.string() << "\" } }\n";
    std::ofstream(library / "steamapps" / "appmanifest_1.acf")
        << "\"AppState\" { \"installdir\" \"Vorna\" }\n";
    vcl::Application->FreeForms();
    StartWindows();
    // Right after start-up the path is still the default one, so the search runs after the window
    // is shown.
    EXPECT_EQ(GamePath, (tmp_ / "home" / ".wine" / "drive_c" / "vorna").string() + "/")
        << "the window shows before the search";

    // Waits up to 5 seconds for the search to change the status label.
    ASSERT_TRUE(ProcessEventsUntil([] { return Form1->Label1->Caption() != kChoose; }, 5));
    EXPECT_EQ(Form1->Label1->Caption(), "Hra nalezena (Steam).");
    EXPECT_EQ(GamePath, found.string() + "/");
    EXPECT_EQ(Form1->Label4->Caption(), GamePath);

    // The chooser opens at the found folder; Cancel keeps it.
    ChangePath({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), found.string());
    EXPECT_EQ(GamePath, found.string() + "/");
}

TEST_F(UiTest, WithTheGameInTheDefaultFolderNothingIsSearched) {
    const fs::path wineGame = tmp_ / "home" / ".wine" / "drive_c" / "vorna";
    fs::create_directories(wineGame.parent_path());
    fs::copy(VORNA_SAMPLE_GAME, wineGame);
    // A second game that a search would report.
    fs::create_directories(tmp_ / "home" / ".config" / "heroic" / "gog_store");
    std::ofstream(tmp_ / "home" / ".config" / "heroic" / "gog_store" / "installed.json")
        << "{\"installed\": [{\"install_path\": \"" << game_.string() << "\"}]}";
    vcl::Application->FreeForms();
    StartWindows();
    // False means the label did not change within 3 seconds, so no search reported anything.
    EXPECT_FALSE(ProcessEventsUntil([] { return Form1->Label1->Caption() != kChoose; }, 3));
    EXPECT_EQ(GamePath, wineGame.string() + "/");
    EXPECT_EQ(Form1->Label4->Caption(), GamePath);
}
