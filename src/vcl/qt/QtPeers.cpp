/*
 * Provides the Qt widget behind each peer interface. The WidgetPeer template pairs one interface
 * with one widget, implements the shared bounds, enabling and focus calls, and deletes the widget
 * along with the peer. Each concrete peer sets up its widget in its constructor, shows it, and
 * forwards the widget's signals or events to the listener the layer passed in. The form peer also
 * runs an event loop of its own for RunModal. The free functions at the end create the peers, find
 * a peer's widget again, and centre windows by their outer frame.
 */
#include "QtPeers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWindow>

#include <functional>
#include <utility>

#include "QtBackend.h"

namespace vcl::qt {
namespace {

// Holds the widget in a QPointer, so if Qt has already deleted the widget, the pointer reads null
// and the destructor's delete does nothing.
template <class Interface, class W>
class WidgetPeer : public Interface, public QtPeer {
public:
    explicit WidgetPeer(W* widget) : widget_(widget) {}
    ~WidgetPeer() override { delete widget_.data(); }
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;

    QWidget* Widget() const override { return widget_.data(); }

    void SetBounds(int left, int top, int width, int height) override {
        widget_->setGeometry(left, top, width, height);
    }
    void SetEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
    // Compares with the window's focus widget rather than using QWidget::hasFocus, which needs an
    // active window; this gives the per-window focus the interface asks for.
    bool HasFocus() const override { return widget_->window()->focusWidget() == widget_.data(); }

protected:
    QPointer<W> widget_;
};

// A top-level window that leaves closing to the layer.
class FormWidget final : public QWidget {
public:
    explicit FormWidget(FormPeerListener& listener) : listener_(listener) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps Qt from hiding the window; the listener then decides whether to
        // hide it or end the modal loop.
        event->ignore();
        listener_.OnCloseRequested();
    }

private:
    FormPeerListener& listener_;
};

// Shows, raises and activates the window, so that it comes to the front and takes the keyboard.
void ShowOnTop(QWidget* window) {
    window->show();
    // The offscreen platform of headless tests has no stacking order (and says so).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window->raise();
    }
    window->activateWindow();
}

class QtFormPeer final : public WidgetPeer<FormPeer, FormWidget> {
public:
    QtFormPeer(FormPeerListener& listener, const QFont& font)
        : WidgetPeer(new FormWidget(listener)) {
        widget_->setFont(font);
        QPalette palette = widget_->palette();
        // The Window role gets the palette's button colour, and autofill makes Qt paint it behind
        // the children.
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        widget_->setPalette(palette);
        widget_->setAutoFillBackground(true);
    }

    void SetCaption(const std::string& text) override {
        widget_->setWindowTitle(QString::fromStdString(text));
    }
    // A fixed size also keeps the user from resizing the window.
    void SetClientSize(int width, int height) override { widget_->setFixedSize(width, height); }
    void SetBorderStyle(TFormBorderStyle style) override {
        const Qt::WindowFlags hints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // CustomizeWindowHint turns off the default decorations, leaving only the title, system
        // menu and close button. setWindowFlags hides a visible widget, so a change on a shown
        // window needs another Show.
        widget_->setWindowFlags(style == TFormBorderStyle::ToolWindow ? Qt::Tool | hints
                                                                      : Qt::Window | hints);
    }
    void Show(TPosition position, const FormPeer* mainForm) override {
        QWidget* main = mainForm != nullptr ? WidgetOfPeer(*mainForm) : nullptr;
        // MainFormCenter needs a visible main window; otherwise it falls back to the centre of the
        // screen's available area, as ScreenCenter does. Designed leaves the position that
        // SetBounds gave.
        if (position == TPosition::MainFormCenter && main != nullptr && main->isVisible()) {
            CentreWindow(widget_.data(), main->frameGeometry().center());
        } else if (position != TPosition::Designed) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                CentreWindow(widget_.data(), screen->availableGeometry().center());
            }
        }
        ShowOnTop(widget_.data());
    }
    void Hide() override {
        widget_->hide();
        // Modality is dropped on hiding, so a later plain Show is not modal.
        widget_->setWindowModality(Qt::NonModal);
    }
    bool IsShown() const override { return widget_->isVisible(); }
    void RunModal() override {
        // Modality takes effect only when the window is shown again.
        const QPoint position = widget_->pos();
        widget_->hide();
        widget_->setWindowModality(Qt::ApplicationModal);
        widget_->move(position);
        ShowOnTop(widget_.data());
        const std::string title = widget_->windowTitle().toStdString();
        // Recorded with the caption as both title and text, as ShownModal specifies for forms.
        TheBackend().RecordModal({ShownModal::Kind::Form, title, title, false, widget_.data()});

        QEventLoop loop;
        loop_ = &loop;
        // If EndModal came before this loop existed, endRequested_ is set and exec is skipped.
        // Both fields are reset afterwards, so the next RunModal starts clean.
        if (!endRequested_) {
            loop.exec(QEventLoop::DialogExec);
        }
        loop_ = nullptr;
        endRequested_ = false;
    }
    void EndModal() override {
        endRequested_ = true;
        if (loop_ != nullptr) {
            // Quitting ends only the loop; the window stays shown until Hide, as FormPeer
            // requires.
            loop_->quit();
        }
    }
    // repaint paints synchronously, unlike update, which only schedules a paint.
    void Repaint() override { widget_->repaint(); }
    void SetTabChain(const std::vector<ControlPeer*>& controls) override {
        // Links consecutive pairs: for A, B, C it puts A before B and B before C.
        for (std::size_t i = 1; i < controls.size(); ++i) {
            QWidget::setTabOrder(WidgetOfPeer(*controls[i - 1]), WidgetOfPeer(*controls[i]));
        }
    }

private:
    QEventLoop* loop_ = nullptr;
    bool endRequested_ = false;
};

class QtGroupBoxPeer final : public WidgetPeer<GroupBoxPeer, QGroupBox> {
public:
    explicit QtGroupBoxPeer(QWidget* parent) : WidgetPeer(new QGroupBox(parent)) {
        // The group box takes no focus, so Tab passes over it.
        widget_->setFocusPolicy(Qt::NoFocus);
        widget_->show();
    }
    void SetCaption(const std::string& text) override {
        widget_->setTitle(QString::fromStdString(text));
    }
};

class QtLabelPeer final : public WidgetPeer<LabelPeer, QLabel> {
public:
    explicit QtLabelPeer(QWidget* parent) : WidgetPeer(new QLabel(parent)) {
        // Plain text, so markup characters in a caption are shown literally.
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget_->show();
    }
    void SetCaption(const std::string& text) override {
        widget_->setText(QString::fromStdString(text));
    }
};

// The buttons of the designed windows are sized for a narrow font; the desktop's usual one is
// wider, so its captions get the button's whole width but for a small margin.
class NarrowMarginStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ButtonMargin) {
            return 2;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* ButtonStyle() {
    // One style object serves all buttons. It is created on first use and parented to the
    // application, so it is deleted with the application.
    static QStyle* style = [] {
        auto* narrow = new NarrowMarginStyle;
        narrow->setParent(qApp);
        return narrow;
    }();
    return style;
}

class QtButtonPeer final : public WidgetPeer<ButtonPeer, QPushButton> {
public:
    QtButtonPeer(QWidget* parent, ButtonPeerListener& listener)
        : WidgetPeer(new QPushButton(parent)) {
        // Enter presses the focused button, as Space does.
        widget_->setAutoDefault(true);
        widget_->setFocusPolicy(Qt::StrongFocus);
        widget_->setStyle(ButtonStyle());
        // The button is the connection's context, so the connection ends when the widget is
        // deleted.
        QObject::connect(widget_.data(), &QPushButton::clicked, widget_.data(),
                         [&listener] { listener.OnPressed(); });
        widget_->show();
    }
    void SetCaption(const std::string& text) override {
        widget_->setText(QString::fromStdString(text));
    }
};

class QtProgressBarPeer final : public WidgetPeer<ProgressBarPeer, QProgressBar> {
public:
    explicit QtProgressBarPeer(QWidget* parent) : WidgetPeer(new QProgressBar(parent)) {
        widget_->setTextVisible(false);
        widget_->setFocusPolicy(Qt::NoFocus);
        widget_->show();
    }
    void SetProgress(int minimum, int maximum, int position) override {
        // Qt repaints the bar itself when the value moves it, and when a new range leaves the
        // old value out (then first as an empty bar); each repaint paints the bar with what lies
        // under it and sends it to the display. The new state is painted once, here.
        widget_->setUpdatesEnabled(false);
        SetValues(minimum, maximum, position);
        widget_->setUpdatesEnabled(true);
        // repaint draws at once, because the event loop may be blocked while progress is being
        // reported.
        widget_->repaint();
    }

private:
    void SetValues(int minimum, int maximum, int position) {
        if (maximum <= minimum) {
            // An empty range would make Qt show a busy bar.
            widget_->setRange(0, 1);
            widget_->setValue(0);
        } else {
            widget_->setRange(minimum, maximum);
            widget_->setValue(position);
        }
    }
};

// Each indent level shifts a row 8 pixels; the level is stored in the item's UserRole data.
constexpr int kIndentStep = 8;
constexpr int kIndentRole = Qt::UserRole;

// Indents each folder by its depth and gives every row the same height.
class FolderDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int height = 16;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        // For example, indent 2 moves the row's left edge, icon included, 16 pixels to the right.
        indented.rect.adjust(index.data(kIndentRole).toInt() * kIndentStep, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the indent so that a deep name is not clipped. The height is the one
        // set through SetItemHeight, the same for every row.
        return {natural.width() + index.data(kIndentRole).toInt() * kIndentStep, height};
    }
};

class FolderListWidget final : public QListWidget {
public:
    FolderListWidget(QWidget* parent, FolderListPeerListener& listener)
        : QListWidget(parent), listener_(listener) {
        // A double-click opens after the click is handled: opening rebuilds the list.
        QObject::connect(
            this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
                // The row is read now, while the item still exists. The queued call reports only
                // the index, because opening may clear the list and delete the item.
                const int index = row(item);
                QMetaObject::invokeMethod(
                    this, [this, index] { listener_.OnItemOpened(index); }, Qt::QueuedConnection);
            });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter on the current row opens it at once and consumes the key; with no current row, the
        // list's default handling gets the key.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentRow() >= 0) {
            listener_.OnItemOpened(currentRow());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    FolderListPeerListener& listener_;
};

class QtFolderListPeer final : public WidgetPeer<FolderListPeer, FolderListWidget> {
public:
    QtFolderListPeer(QWidget* parent, FolderListPeerListener& listener)
        : WidgetPeer(new FolderListWidget(parent, listener)),
          delegate_(new FolderDelegate(widget_)) {
        // The delegate is parented to the widget, which deletes it, so delegate_ stays valid as
        // long as the widget does.
        widget_->setItemDelegate(delegate_);
        // Uniform sizes let the view use one row's size for all rows, which matches the delegate's
        // fixed height.
        widget_->setUniformItemSizes(true);
        widget_->setFocusPolicy(Qt::StrongFocus);
        widget_->show();
    }
    void SetItemHeight(int height) override {
        delegate_->height = height;
        // doItemsLayout lays the rows out again, so the new height applies at once.
        widget_->doItemsLayout();
    }
    void SetItems(const std::vector<FolderListItem>& items, int selected) override {
        // Signals are blocked during the rebuild, so clearing the list and setting the current row
        // emit no change signals.
        const QSignalBlocker blocker(widget_.data());
        widget_->clear();
        const QIcon open = widget_->style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = widget_->style()->standardIcon(QStyle::SP_DirClosedIcon);
        for (const FolderListItem& item : items) {
            auto* row = new QListWidgetItem(item.open ? open : closed,
                                            QString::fromStdString(item.text), widget_.data());
            row->setData(kIndentRole, item.indent);
        }
        // selected -1 leaves no current row, and then nothing is scrolled.
        widget_->setCurrentRow(selected);
        if (QListWidgetItem* current = widget_->currentItem()) {
            widget_->scrollToItem(current);
        }
    }
    int SelectedIndex() const override { return widget_->currentRow(); }

private:
    FolderDelegate* delegate_;
};

class QtVolumeListPeer final : public WidgetPeer<VolumeListPeer, QComboBox> {
public:
    QtVolumeListPeer(QWidget* parent, VolumeListPeerListener& listener)
        : WidgetPeer(new QComboBox(parent)) {
        widget_->setFocusPolicy(Qt::StrongFocus);
        // activated is emitted for a choice by the user, not for setCurrentIndex, so the listener
        // hears only user choices.
        QObject::connect(widget_.data(), &QComboBox::activated, widget_.data(),
                         [&listener](int index) { listener.OnItemChosen(index); });
        widget_->show();
    }
    void SetItems(const std::vector<std::string>& items, int selected) override {
        const QSignalBlocker blocker(widget_.data());
        widget_->clear();
        const QIcon drive = widget_->style()->standardIcon(QStyle::SP_DriveHDIcon);
        for (const std::string& item : items) {
            widget_->addItem(drive, QString::fromStdString(item));
        }
        widget_->setCurrentIndex(selected);
    }
    void SetSelected(int index) override {
        const QSignalBlocker blocker(widget_.data());
        widget_->setCurrentIndex(index);
    }
};

}  // namespace

void CentreWindow(QWidget* window, const QPoint& centre) {
    // winId forces the native window to exist, so its frame margins are known even before the
    // window is first shown.
    window->winId();  // the native window knows the frame's margins
    QMargins frame;
    if (const QWindow* handle = window->windowHandle()) {
        frame = handle->frameMargins();
    }
    const QSize size = window->size().grownBy(frame);
    // Places the frame so that its centre pixel lands on centre. For example, a 401 by 301 frame
    // centred on (960, 540) is moved to (760, 390).
    window->move(centre - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2));
}

QWidget* WidgetOfPeer(const ControlPeer& peer) {
    // dynamic_cast finds the QtPeer base of any peer made in this file; a peer of another kind
    // gives null.
    const auto* qtPeer = dynamic_cast<const QtPeer*>(&peer);
    return qtPeer != nullptr ? qtPeer->Widget() : nullptr;
}

std::unique_ptr<FormPeer> MakeFormPeer(FormPeerListener& listener, const QFont& font) {
    return std::make_unique<QtFormPeer>(listener, font);
}
std::unique_ptr<GroupBoxPeer> MakeGroupBoxPeer(QWidget* parent) {
    return std::make_unique<QtGroupBoxPeer>(parent);
}
std::unique_ptr<LabelPeer> MakeLabelPeer(QWidget* parent) {
    return std::make_unique<QtLabelPeer>(parent);
}
std::unique_ptr<ButtonPeer> MakeButtonPeer(QWidget* parent, ButtonPeerListener& listener) {
    return std::make_unique<QtButtonPeer>(parent, listener);
}
std::unique_ptr<ProgressBarPeer> MakeProgressBarPeer(QWidget* parent) {
    return std::make_unique<QtProgressBarPeer>(parent);
}
std::unique_ptr<FolderListPeer> MakeFolderListPeer(QWidget* parent,
                                                   FolderListPeerListener& listener) {
    return std::make_unique<QtFolderListPeer>(parent, listener);
}
std::unique_ptr<VolumeListPeer> MakeVolumeListPeer(QWidget* parent,
                                                   VolumeListPeerListener& listener) {
    return std::make_unique<QtVolumeListPeer>(parent, listener);
}

}  // namespace vcl::qt
