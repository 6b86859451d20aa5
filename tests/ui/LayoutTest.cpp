// The windows' captions against their controls, in the font the windows really use: on Linux the
// "MS Sans Serif" face loaded from Wine's fonts. A caption that does not fit is cut by its
// control, as "Zmenit cestu" was by its 75-pixel button in the desktop's wider sans-serif.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "Application.h"
#include "QtBackend.h"
#include "QtWindowFont.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

using vcl::qt::WidgetOf;

// The least room a button or a group box leaves on each side of its caption: the frame and the
// focus rectangle need it.
constexpr int kCaptionMargin = 4;

int TextWidth(const QWidget& widget, const QString& text) {
    return QFontMetrics(widget.font()).horizontalAdvance(text);
}

std::string Describe(const vcl::TComponent& control, const QString& caption, int textWidth,
                     int width) {
    return control.Name() + " \"" + caption.toStdString() + "\": " + std::to_string(textWidth) +
           " pixels of text in " + std::to_string(width);
}

// Every caption of `form` that its control cuts, or fits without the margin; one line each.
// `checked` counts the captions looked at.
std::vector<std::string> CaptionsThatDoNotFit(vcl::TForm& form, int& checked) {
    std::vector<std::string> problems;
    checked = 0;
    for (vcl::TComponent* component : form.Components()) {
        auto* control = dynamic_cast<vcl::TControl*>(component);
        QWidget* widget = control != nullptr ? WidgetOf(*control) : nullptr;
        if (widget == nullptr) {
            problems.push_back(component->Name() + ": no widget");
            continue;
        }
        if (qobject_cast<QPushButton*>(widget) != nullptr ||
            qobject_cast<QGroupBox*>(widget) != nullptr ||
            qobject_cast<QLabel*>(widget) != nullptr) {
            ++checked;
        }
        if (const auto* button = qobject_cast<QPushButton*>(widget)) {
            const int text = TextWidth(*button, button->text());
            if (text + 2 * kCaptionMargin > button->width()) {
                problems.push_back(Describe(*component, button->text(), text, button->width()));
            }
        } else if (const auto* box = qobject_cast<QGroupBox*>(widget)) {
            const int text = TextWidth(*box, box->title());
            if (text + 2 * kCaptionMargin > box->width()) {
                problems.push_back(Describe(*component, box->title(), text, box->width()));
            }
        } else if (const auto* label = qobject_cast<QLabel*>(widget)) {
            // A label sizes itself to its text: exactly as wide, never cut, and inside its parent.
            const int text = TextWidth(*label, label->text());
            if (text != label->width() ||
                label->geometry().right() >= label->parentWidget()->width() - kCaptionMargin) {
                problems.push_back(Describe(*component, label->text(), text, label->width()));
            }
        }
    }
    return problems;
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::Application->SetTitle("Instalator cestiny do Tessmir:Vorna");
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form2);
        Form1->Show();
        Form2->HandleNeeded();  // its controls' widgets, as it is shown
        QApplication::processEvents();
    }
    void TearDown() override {
        vcl::Application->FreeForms();
        Form1 = nullptr;
        Form2 = nullptr;
    }
};

TEST_F(LayoutTest, TheWindowsUseTheClassicFaceLoadedFromWinesFonts) {
    ASSERT_TRUE(QFile::exists(vcl::qt::kClassicFaceFile)) << "fonts-wine is a GUI package";
    for (vcl::TForm* form : {static_cast<vcl::TForm*>(Form1), static_cast<vcl::TForm*>(Form2)}) {
        const QFont font = WidgetOf(*form)->font();
        EXPECT_EQ(QFontInfo(font).family().toStdString(), "MS Sans Serif") << form->Name();
        EXPECT_EQ(font.pixelSize(), 11) << form->Name();
    }
    EXPECT_EQ(vcl::qt::ChooseWindowFont(), vcl::qt::TheBackend().WindowFont());
}

TEST_F(LayoutTest, TheLabelsTakeTheirDesignedWidths) {
    struct Designed {
        vcl::TLabel* label;
        int width;
    };
    // Label4 shows the game folder as this system names it, not its designed text.
    const Designed kLabels[] = {{Form1->Label1, 140}, {Form1->Label2, 28}, {Form1->Label3, 30}};
    for (const Designed& designed : kLabels) {
        EXPECT_EQ(designed.label->Width(), designed.width) << designed.label->Caption();
        EXPECT_EQ(WidgetOf(*designed.label)->width(), designed.width) << designed.label->Caption();
        EXPECT_EQ(designed.label->Height(), 13) << designed.label->Caption();
    }
}

TEST_F(LayoutTest, EveryCaptionOfBothWindowsFitsItsControl) {
    int checked = 0;
    EXPECT_EQ(CaptionsThatDoNotFit(*Form1, checked), std::vector<std::string>{});
    EXPECT_EQ(checked, 8) << "the group box, three buttons and four labels";
    EXPECT_EQ(CaptionsThatDoNotFit(*Form2, checked), std::vector<std::string>{});
    EXPECT_EQ(checked, 2) << "OK and Cancel";
    // The longest button caption with the room the face leaves around it.
    const int text = TextWidth(*WidgetOf(*Form1->Button1), QStringLiteral("Zmenit cestu"));
    EXPECT_GE(75 - text, 2 * kCaptionMargin) << text;
}

TEST_F(LayoutTest, InTheFallbackFontZmenitCestuIsCutByItsButton) {
    // The system's sans-serif, as the windows had it before the face was loaded: the check above
    // must see the cut caption.
    WidgetOf(*Form1)->setFont(vcl::qt::FallbackWindowFont());
    ASSERT_NE(QFontInfo(WidgetOf(*Form1->Button1)->font()).family(),
              QStringLiteral("MS Sans Serif"));
    int checked = 0;
    const std::vector<std::string> problems = CaptionsThatDoNotFit(*Form1, checked);
    bool buttonCut = false;
    for (const std::string& problem : problems) {
        buttonCut = buttonCut || problem.rfind("Button1 \"Zmenit cestu\"", 0) == 0;
    }
    EXPECT_TRUE(buttonCut) << ::testing::PrintToString(problems);
}

}  // namespace
