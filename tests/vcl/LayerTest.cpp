// The component layer over the Qt backend, headless: the error display, notices, keys, modal
// results and the progress bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "InOutError.h"
#include "ProgressBar.h"
#include "QtBackend.h"
#include "QtTesting.h"
#include "StandardControls.h"

namespace {

using vcl::qt::ShownModal;
using vcl::qt::WidgetOf;
using vcl::qt::testing::Click;
using vcl::qt::testing::ModalAnswerer;
using vcl::qt::testing::PressKey;

// "Zkouška" in code page 1250 and in UTF-8.
constexpr const char* kTitle = "Zkou\x9Aka";
// The title as a window shows it: SetUp sets it in code page 1250, and the dialogs must show it
// converted.
constexpr const char* kTitleUtf8 = "Zkou\xC5\xA1ka";

// The fixture gives every test the same application title, so each dialog's title can be checked,
// and frees all forms afterwards.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override { vcl::Application->SetTitle(kTitle); }
    void TearDown() override { vcl::Application->FreeForms(); }

    vcl::TForm* NewForm() {
        auto* form = new vcl::TForm(vcl::Application);
        form->SetClientSize(240, 120);
        return form;
    }

    // Every button sits on the same row; tabOrder decides which one has the focus first and where
    // Tab goes next.
    vcl::TButton* NewButton(vcl::TForm* form, int left, const char* caption, int tabOrder) {
        auto* button = new vcl::TButton(form);
        button->SetParent(form);
        button->SetBounds(left, 8, 75, 25);
        button->SetCaption(caption);
        button->SetTabOrder(tabOrder);
        return button;
    }
};

struct FullStopCase {
    const char* message;
    const char* shown;
};

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    // A full stop is added when the last character's code is above '.' (46): '/' (47) and 232 get
    // one; '.', '-' (45), blank, '!' (33) and the empty text do not.
    constexpr FullStopCase kCases[] = {
        {"File not found", "File not found."},
        {"I/O error 32", "I/O error 32."},
        {"Ends in a slash/", "Ends in a slash/."},       // '/' is 47
        {"Already a sentence.", "Already a sentence."},  // '.' is 46
        {"Ends in a dash-", "Ends in a dash-"},          // 45
        {"Ends in a blank ", "Ends in a blank "},
        {"Really!", "Really!"},         // 33
        {"Konec \xE8", "Konec \xE8."},  // a code page 1250 letter, 232
        {"", ""},
    };
    for (const FullStopCase& c : kCases) {
        EXPECT_EQ(vcl::ErrorBoxText(c.message), c.shown) << '"' << c.message << '"';
    }
}

TEST_F(LayerTest, AnErrorLeavingAClickHandlerIsShownAndTheProgramGoesOn) {
    vcl::TForm* form = NewForm();
    vcl::TButton* button = NewButton(form, 8, "Go", 0);
    int clicks = 0;
    // The first click throws an I/O error and the second a plain exception, so both kinds of error
    // reaching the event loop are covered.
    button->OnClick = [&clicks](vcl::TObject*) {
        ++clicks;
        if (clicks == 1) {
            throw EInOutError(EInOutError::kFileNotFound);
        }
        throw std::runtime_error("Stop!");
    };
    form->Show();

    // Each inner list holds the keys for one modal window, in the order the windows appear: Return
    // answers the first error box, Escape the second.
    ModalAnswerer answerer({{Qt::Key_Return}, {Qt::Key_Escape}});
    Click(WidgetOf(*button));
    Click(WidgetOf(*button));

    EXPECT_EQ(clicks, 2);
    const auto seen = answerer.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[0].title, kTitleUtf8);
    // The I/O error is shown by its text, with the full stop added.
    EXPECT_EQ(seen[0].text, "File not found.");
    EXPECT_TRUE(seen[0].hasIcon);
    // "Stop!" ends in '!' (33), so no full stop is added.
    EXPECT_EQ(seen[1].text, "Stop!");
    // The errors were shown and the form stays open, so the program carries on after them.
    EXPECT_TRUE(form->Visible());
}

TEST_F(LayerTest, NoticeLinesBreakAtCarriageReturnsAndAnyOfItsKeysDismissIt) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        ModalAnswerer answerer(std::vector<std::vector<int>>{{key}});
        // A lone "\r" and "\r\n" each become one line break, so "\r\r" leaves an empty line; byte
        // 0xE8 comes out as the UTF-8 letter č.
        vcl::ShowMessage("Prvni\rDruhy\r\nTreti \xE8\r\rPata");
        const auto seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 1u) << "key " << key;
        EXPECT_EQ(seen[0].kind, ShownModal::Kind::Notice);
        EXPECT_EQ(seen[0].title, kTitleUtf8);
        EXPECT_EQ(seen[0].text, "Prvni\nDruhy\nTreti \xC4\x8D\n\nPata");
        EXPECT_FALSE(seen[0].hasIcon);
    }
}

TEST_F(LayerTest, NoticeWrapsAtHalfTheScreenHasOneOkButtonNoIconAndIsCentred) {
    std::string text;
    // 120 words of six bytes make 720 characters, far wider than half of any screen, so the text
    // must wrap.
    for (int i = 0; i < 120; ++i) {
        text += "slovo ";
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect dialog;
    int labelWidth = 0;
    int labelHeight = 0;
    int pixmaps = 0;
    QStringList buttons;
    // ShowMessage does not return until the notice is closed, so the inspection is queued first
    // and runs inside the notice's own event loop. Pressing Escape there is what ends it; an
    // ASSERT failing inside the lambda only leaves the lambda.
    QTimer::singleShot(50, [&] {
        QWidget* notice = QApplication::activeModalWidget();
        ASSERT_NE(notice, nullptr);
        dialog = notice->frameGeometry();
        for (const QLabel* label : notice->findChildren<QLabel*>()) {
            // The only label with a picture would be an icon.
            if (!label->pixmap().isNull()) {
                ++pixmaps;
            } else {
                labelWidth = label->width();
                labelHeight = label->height();
            }
        }
        for (const QPushButton* button : notice->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        PressKey(notice, Qt::Key_Escape);
    });
    vcl::ShowMessage(text);

    // The label is at most half the screen wide (one pixel of slack) and more than a quarter wide.
    // It is taller than three lines of the window font, so the text was wrapped.
    EXPECT_LE(labelWidth, screen.width() / 2 + 1);
    EXPECT_GT(labelWidth, screen.width() / 4);
    EXPECT_GT(labelHeight, 3 * QFontMetrics(vcl::qt::TheBackend().WindowFont()).height());
    EXPECT_EQ(pixmaps, 0);
    EXPECT_EQ(buttons, QStringList{"OK"});
    // Centred on the screen to within 2 pixels, counted as horizontal plus vertical distance.
    EXPECT_LE((dialog.center() - screen.center()).manhattanLength(), 2)
        << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
}

// The yes/no question: the notice's window with "Ano" (focused) and "Ne"; Enter and Space press
// the focused button, Tab moves on to "Ne", Escape answers no.
TEST_F(LayerTest, QuestionAnswersWithTheButtonPressedAndEscapeSaysNo) {
    const struct {
        std::vector<int> keys;
        bool yes;
    } cases[] = {
        {{Qt::Key_Return}, true},
        {{Qt::Key_Space}, true},
        {{Qt::Key_Tab, Qt::Key_Return}, false},
        {{Qt::Key_Tab, Qt::Key_Space}, false},
        {{Qt::Key_Escape}, false},
    };
    // One question per case, with the keys the answerer presses into it.
    for (const auto& c : cases) {
        ModalAnswerer answerer(std::vector<std::vector<int>>{c.keys});
        EXPECT_EQ(vcl::AskYesNo("Slozka hry je chranena (C:\\Hry\\).\rZnovu?"), c.yes)
            << c.keys.size() << " keys, first " << c.keys.front();
        const auto seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, ShownModal::Kind::Question);
        EXPECT_EQ(seen[0].title, kTitleUtf8);
        // The "\r" becomes a line break, and the backslashes pass through unchanged.
        EXPECT_EQ(seen[0].text, "Slozka hry je chranena (C:\\Hry\\).\nZnovu?");
        EXPECT_FALSE(seen[0].hasIcon);
    }
    QStringList buttons;
    // A second question, this time to read the button captions from the widget itself.
    QTimer::singleShot(50, [&] {
        QWidget* question = QApplication::activeModalWidget();
        ASSERT_NE(question, nullptr);
        for (const QPushButton* button : question->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        PressKey(question, Qt::Key_Escape);
    });
    EXPECT_FALSE(vcl::AskYesNo("Ano, nebo ne?"));
    EXPECT_EQ(buttons, (QStringList{"Ano", "Ne"}));
}

TEST_F(LayerTest, TheFocusedButtonIsPressedBySpaceAndByEnter) {
    for (const int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        vcl::TForm* form = NewForm();
        vcl::TButton* first = NewButton(form, 8, "First", 0);
        vcl::TButton* second = NewButton(form, 100, "Second", 1);
        int firstClicks = 0;
        int secondClicks = 0;
        first->OnClick = [&](vcl::TObject*) { ++firstClicks; };
        second->OnClick = [&](vcl::TObject*) { ++secondClicks; };
        form->Show();
        EXPECT_TRUE(first->Focused()) << "the first tab stop has the focus when shown";
        // The focus moves away from the first tab stop, so the click can only come from the key
        // reaching the focused button.
        second->SetFocus();

        PressKey(WidgetOf(*form), key);

        EXPECT_EQ(firstClicks, 0) << "key " << key;
        EXPECT_EQ(secondClicks, 1) << "key " << key;
        // Freed on each pass, so each key is tried on a fresh form.
        vcl::Application->FreeForms();
    }
}

struct ModalCase {
    std::vector<int> keys;
    vcl::TModalResult result;
};

TEST_F(LayerTest, AButtonWithAModalResultEndsShowModalWithIt) {
    const ModalCase kCases[] = {
        {{Qt::Key_Space}, vcl::mrOk},
        {{Qt::Key_Return}, vcl::mrOk},
        {{Qt::Key_Tab, Qt::Key_Space}, vcl::mrCancel},
    };
    vcl::TForm* form = NewForm();
    NewButton(form, 8, "OK", 0)->SetModalResult(vcl::mrOk);
    NewButton(form, 100, "Cancel", 1)->SetModalResult(vcl::mrCancel);
    // The same form is shown modally three times; each time it must be hidden again when ShowModal
    // returns.
    for (const ModalCase& c : kCases) {
        ModalAnswerer answerer(std::vector<std::vector<int>>{c.keys});
        EXPECT_EQ(form->ShowModal(), c.result);
        // Tab moves from "OK" (tab order 0) to "Cancel" (1), which gives mrCancel.
        EXPECT_FALSE(form->Visible());
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].kind, ShownModal::Kind::Form);
    }
}

TEST_F(LayerTest, TheCloseBoxEndsShowModalWithCancel) {
    vcl::TForm* form = NewForm();
    NewButton(form, 8, "OK", 0)->SetModalResult(vcl::mrOk);
    // Closes the window the way its close box would, while ShowModal is running its loop.
    QTimer::singleShot(50, [form] { WidgetOf(*form)->close(); });
    // The form has no button with mrCancel, yet closing it gives mrCancel.
    EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
    EXPECT_FALSE(form->Visible());
}

// A 441-pixel bar on a form that is already shown, so the bar's widget has its size and can be
// painted.
class ProgressBarTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        form_ = NewForm();
        form_->SetClientSize(469, 40);
        bar_ = new vcl::TProgressBar(form_);
        bar_->SetParent(form_);
        bar_->SetBounds(8, 8, 441, 17);
        form_->Show();
    }
    QProgressBar* Widget() const { return static_cast<QProgressBar*>(WidgetOf(*bar_)); }

    vcl::TForm* form_ = nullptr;
    vcl::TProgressBar* bar_ = nullptr;
};

TEST_F(ProgressBarTest, SetOncePerByteItTellsTheWidgetOnlyOfWholePixels) {
    constexpr std::int32_t kSize = 20'000'000;
    bar_->SetMax(kSize);
    // The count from before the run, so only the updates made during the run are counted.
    const long before = bar_->PeerUpdates();
    // About 20 million calls, one per byte. The widget is told of a change no more often than the
    // bar has pixels (at most Width), and nearly every pixel is reached (at least Width − 4).
    for (std::int32_t position = 0; position <= kSize; ++position) {
        bar_->SetPosition(position);
        if (position == 12'345'678) {
            // The exact position is kept even between pixel steps.
            EXPECT_EQ(bar_->Position(), 12'345'678);
        }
    }
    const long updates = bar_->PeerUpdates() - before;
    EXPECT_LE(updates, bar_->Width());
    EXPECT_GE(updates, bar_->Width() - 4);
    EXPECT_EQ(bar_->Position(), kSize);
    EXPECT_EQ(Widget()->maximum(), kSize);
    EXPECT_EQ(Widget()->value(), kSize);
    EXPECT_FALSE(Widget()->isTextVisible());
}

TEST_F(ProgressBarTest, KeepsThePositionWithinItsRangeAndNeverShowsABusyBar) {
    // The position is clamped: -5 becomes 0, and 5000 becomes the maximum of 1000. Lowering the
    // maximum to 400 pulls the position down to 400 with it.
    bar_->SetMax(1000);
    bar_->SetPosition(-5);
    EXPECT_EQ(bar_->Position(), 0);
    bar_->SetPosition(5000);
    EXPECT_EQ(bar_->Position(), 1000);
    bar_->SetMax(400);
    EXPECT_EQ(bar_->Position(), 400);
    EXPECT_EQ(Widget()->value(), Widget()->maximum());

    bar_->SetMax(0);  // an empty game file
    EXPECT_EQ(bar_->Position(), 0);
    EXPECT_EQ(bar_->FilledPixels(), 0);
    // A QProgressBar with equal minimum and maximum shows a busy indicator, so the widget must
    // keep a real range and show its start.
    EXPECT_LT(Widget()->minimum(), Widget()->maximum()) << "an empty range shows as busy";
    EXPECT_EQ(Widget()->value(), Widget()->minimum());
}

TEST_F(ProgressBarTest, ThirtyTwoBitValuesFillTheBarWithoutOverflow) {
    bar_->SetMax(INT32_MAX);
    bar_->SetPosition(INT32_MAX - 1);
    // The expected counts match floor(position × (Width − 2) / max): 2147483646 × 439 / 2147483647
    // is just under 439, giving 438 = Width − 3. That product does not fit in 32 bits.
    EXPECT_EQ(bar_->FilledPixels(), bar_->Width() - 3);
    bar_->SetPosition(INT32_MAX);
    EXPECT_EQ(bar_->FilledPixels(), bar_->Width() - 2);
    EXPECT_EQ(Widget()->value(), INT32_MAX);
}

// The values a progress bar showed each time it was painted.
class BarPaints final : public QObject {
public:
    // Records only while this object lives: the destructor removes the filter again.
    explicit BarPaints(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    ~BarPaints() override { bar_->removeEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            values.push_back(bar_->value());
        }
        // Returning false lets each paint go ahead; the filter only watches.
        return false;
    }

private:
    QProgressBar* bar_;
};

struct BarChange {
    const char* what;
    std::int32_t maximumBefore;
    std::int32_t positionBefore;
    std::int32_t maximum;
    std::int32_t position;
};

// A run's step holds the thread, so the bar is painted before each call returns: once, with the
// new state, however Qt itself would have repainted it on the way.
TEST_F(ProgressBarTest, EachChangeIsPaintedOnceWithItsNewStateBeforeTheCallReturns) {
    constexpr BarChange kChanges[] = {
        {"a pixel further", 441'000, 1'000, 441'000, 5'000},
        {"to the end", 441'000, 1'000, 441'000, 441'000},
        {"a smaller range that leaves the old position out", 16'000'000, 15'000'000, 4'000'000,
         1'000},
        {"a larger range", 4'000'000, 2'000'000, 16'000'000, 12'000'000},
        {"the range of the finished run", 16'000'000, 12'000'000, 100, 100},
        {"an empty game file", 16'000'000, 12'000'000, 0, 0},
    };
    // Lets the form's first paint happen now, so it is not counted as a paint of a change.
    QApplication::processEvents();  // the form's first paint
    for (const BarChange& change : kChanges) {
        SCOPED_TRACE(change.what);
        bar_->SetMax(change.maximumBefore);
        bar_->SetPosition(change.positionBefore);
        // Paints the state from before the change, so that only the change's own paints are
        // recorded.
        QApplication::processEvents();
        long changes = 0;
        // Runs one call and expects exactly one paint for each update it made, each showing the
        // widget's final value. Processing events afterwards must add no paints. With zero
        // updates, no paint at all is expected.
        const auto expectPaintedOnce = [this, &changes](const auto& set) {
            const long before = bar_->PeerUpdates();
            BarPaints paints(Widget());
            set();
            const long updates = bar_->PeerUpdates() - before;
            changes += updates;
            const std::vector<int> expected(updates, Widget()->value());
            EXPECT_EQ(paints.values, expected);
            QApplication::processEvents();
            EXPECT_EQ(paints.values, expected) << "nothing is left to paint later";
        };
        expectPaintedOnce([&] { bar_->SetMax(change.maximum); });
        expectPaintedOnce([&] { bar_->SetPosition(change.position); });
        // Across the two calls at least one update happens, so each case really moves the bar.
        EXPECT_GE(changes, 1) << "the change moves the bar";
    }
}

}  // namespace

TEST_F(LayerTest, ACallQueuedFromAnotherThreadRunsOnTheWindowsThreadAndItsErrorIsShown) {
    const std::thread::id windows = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    // Both calls are queued from a second thread, which is joined before the loop runs again.
    std::thread([&ranOn] {
        vcl::QueueCall([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
        vcl::QueueCall([] { throw EInOutError(EInOutError::kDiskFull); });
    }).join();
    // Nothing has run yet, so QueueCall did not run the call on the queuing thread.
    EXPECT_TRUE(ranOn.empty()) << "run from the loop, not by the queuing thread";

    ModalAnswerer answerer(std::vector<std::vector<int>>{{Qt::Key_Return}});
    // Runs the event loop in 10 ms steps, at most 100 times, until the error box from the second
    // call has been answered.
    for (int i = 0; i < 100 && answerer.Seen().empty(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(ranOn.size(), 1u);
    // The call ran on the thread that runs the windows.
    EXPECT_EQ(ranOn[0], windows);
    const auto seen = answerer.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, ShownModal::Kind::ErrorBox);
    EXPECT_EQ(seen[0].text, "Disk full.");
}
