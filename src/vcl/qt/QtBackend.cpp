/*
 * Implements the Backend interface on Qt Widgets. One lazily created QtBackend owns the
 * QApplication (unless one already exists) and the window font, creates peers from QtPeers.cpp
 * under the parent peer's widget, and runs the main event loop and the message windows. Notices
 * and questions share RunMessageWindow, while the error box uses QMessageBox; each window is
 * appended to the modal record before it runs. Terminate quits the loop that RunEventLoop runs,
 * and PostCall queues work onto the application object's thread.
 */
#include "QtBackend.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Component.h"
#include "QtPeers.h"
#include "QtWindowFont.h"

namespace vcl {

// Each call returns the same QtBackend, created on first use.
Backend& GetBackend() {
    return qt::TheBackend();
}

namespace qt {
namespace {

QWidget* ContainerOf(ControlPeer& parent) {
    return WidgetOfPeer(parent);
}

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, centring and wrapping use a fixed 1024 by 768 rectangle.
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

namespace {

QtBackend* theBackend = nullptr;

}  // namespace

QtBackend& TheBackend() {
    // Created on the first call. Release clears this pointer, so a later call builds a new
    // backend.
    if (theBackend == nullptr) {
        theBackend = new QtBackend;
    }
    return *theBackend;
}

void QtBackend::Release() {
    // Qt must go before main returns: its own statics end with the program.
    theBackend = nullptr;
    delete this;
}

QtBackend::QtBackend() {
    // An existing QApplication is reused and not owned. Otherwise one is made with static argc and
    // argv, because QApplication keeps references to them for its whole life.
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "instalator";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    // Otherwise closing the last window would quit the application; here the main loop ends when
    // Terminate quits it.
    QApplication::setQuitOnLastWindowClosed(false);
    font_ = ChooseWindowFont();
}

QtBackend::~QtBackend() = default;

std::unique_ptr<FormPeer> QtBackend::CreateForm(FormPeerListener& listener) {
    return MakeFormPeer(listener, font_);
}

std::unique_ptr<GroupBoxPeer> QtBackend::CreateGroupBox(ControlPeer& parent) {
    return MakeGroupBoxPeer(ContainerOf(parent));
}

std::unique_ptr<LabelPeer> QtBackend::CreateLabel(ControlPeer& parent) {
    return MakeLabelPeer(ContainerOf(parent));
}

std::unique_ptr<ButtonPeer> QtBackend::CreateButton(ControlPeer& parent,
                                                    ButtonPeerListener& listener) {
    return MakeButtonPeer(ContainerOf(parent), listener);
}

std::unique_ptr<ProgressBarPeer> QtBackend::CreateProgressBar(ControlPeer& parent) {
    return MakeProgressBarPeer(ContainerOf(parent));
}

std::unique_ptr<FolderListPeer> QtBackend::CreateFolderList(ControlPeer& parent,
                                                            FolderListPeerListener& listener) {
    return MakeFolderListPeer(ContainerOf(parent), listener);
}

std::unique_ptr<VolumeListPeer> QtBackend::CreateVolumeList(ControlPeer& parent,
                                                            VolumeListPeerListener& listener) {
    return MakeVolumeListPeer(ContainerOf(parent), listener);
}

void QtBackend::SetApplicationTitle(const std::string& title) {
    // The application name, not the display name: Qt would append that to every window title.
    QCoreApplication::setApplicationName(QString::fromStdString(title));
}

void QtBackend::RunEventLoop() {
    QEventLoop loop;
    // mainLoop_ points at the loop on the stack only while exec runs, so a Terminate outside the
    // loop only sets the flag.
    mainLoop_ = &loop;
    quitRequested_ = false;
    loop.exec();
    mainLoop_ = nullptr;
}

void QtBackend::Terminate() {
    quitRequested_ = true;
    if (mainLoop_ != nullptr) {
        mainLoop_->quit();
    }
}

void QtBackend::PostCall(std::function<void()> call) {
    // A queued call to the application object runs on its thread, from any loop running there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

int QtBackend::RunMessageWindow(ShownModal::Kind kind, const std::string& title,
                                const std::string& text, const std::vector<QString>& buttons) {
    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setFont(font_);

    const QString message = QString::fromStdString(text);
    auto* label = new QLabel(message, &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Wrapped at half the screen's width; a short text keeps its own width.
    const QRect bounds = QFontMetrics(font_).boundingRect(
        QRect(0, 0, ScreenRect().width() / 2, 1 << 20), Qt::TextWordWrap, message);
    label->setFixedSize(bounds.width() + 1, bounds.height());

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    std::vector<QPushButton*> pushButtons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i], &dialog);
        button->setDefault(i == 0);
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog, i] { dialog.done(static_cast<int>(i) + 1); });
        row->addWidget(button);
        pushButtons.push_back(button);
    }

    auto* layout = new QVBoxLayout(&dialog);
    // SetFixedSize makes the dialog exactly as big as its layout needs, and the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->setAlignment(row, Qt::AlignHCenter);
    layout->activate();
    dialog.adjustSize();
    // Centring uses the dialog's final size, so it comes after activate and adjustSize.
    CentreWindow(&dialog, ScreenRect().center());
    pushButtons.front()->setFocus();

    RecordModal({kind, title, text, false, &dialog});
    // Enter presses the default (the focused) button; Escape rejects, which ends with 0.
    return dialog.exec() - 1;
}

void QtBackend::ShowNotice(const std::string& title, const std::string& text) {
    // Both Enter and Escape dismiss it.
    RunMessageWindow(ShownModal::Kind::Notice, title, text, {QStringLiteral("OK")});
}

bool QtBackend::AskQuestion(const std::string& title, const std::string& text) {
    // True only for the first button. The second button, Escape and the close box all give false.
    return RunMessageWindow(ShownModal::Kind::Question, title, text,
                            {QStringLiteral("Ano"), QStringLiteral("Ne")}) == 0;
}

void QtBackend::ShowErrorBox(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setFont(font_);
    // Escape ends the box the same way OK does.
    box.setEscapeButton(QMessageBox::Ok);
    RecordModal({ShownModal::Kind::ErrorBox, title, text, true, &box});
    box.exec();
}

TSize QtBackend::MeasureText(const std::string& text) const {
    const QFontMetrics metrics(font_);
    // The width is the horizontal advance of the whole text and the height is the font's line
    // height, so the size fits a single line.
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

std::string QtBackend::DecodeFileName(const std::string& path) const {
    // Converts a path from the local 8-bit file-name encoding to UTF-8 through QFile::decodeName.
    return QFile::decodeName(QByteArray::fromStdString(path)).toStdString();
}

QWidget* WidgetOf(const TControl& control) {
    return control.Peer() != nullptr ? WidgetOfPeer(*control.Peer()) : nullptr;
}

}  // namespace qt
}  // namespace vcl
