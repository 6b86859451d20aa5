/*
 * Drives Qt widgets from tests by sending synthetic key and mouse events straight to them with
 * QApplication::sendEvent, and answers modal windows from a timer that re-arms itself.
 * ModalAnswerer and its pending timer callbacks share one State through a shared_ptr. A callback
 * that fires after the answerer is gone sees stopped and does not re-arm. Modal windows are read
 * from the backend's ShownModals list, counted from its size when the answerer was made.
 */
#include "QtTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace vcl::qt::testing {
namespace {

// Gives the text the key event carries; keys other than these get empty text.
QString KeyText(int key) {
    switch (key) {
        case Qt::Key_Space:
            return QStringLiteral(" ");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Escape:
            return QString(QChar(27));
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        default:
            return {};
    }
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& position) {
    const QPointF local(position);
    const QPointF global(widget->mapToGlobal(position));
    // The buttons argument is the state after the event: none held after a release, the left one
    // otherwise.
    QMouseEvent event(type, local, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    // Prefers the application's focus widget, but only if it lies in the same top-level window as
    // `window`.
    if (target == nullptr || target->window() != window->window()) {
        target = window->window()->focusWidget();
    }
    if (target == nullptr) {
        target = window;
    }
    // Handling the press may delete the target, for example by closing its window; the QPointer
    // then reads null and the release is skipped.
    const QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, KeyText(key));
    QApplication::sendEvent(target, &press);
    if (guard != nullptr) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, KeyText(key));
        QApplication::sendEvent(guard.data(), &release);
    }
}

void Click(QWidget* widget) {
    const QPoint centre = widget->rect().center();
    const QPointer<QWidget> guard(widget);
    SendMouse(widget, QEvent::MouseButtonPress, centre);
    if (guard != nullptr) {
        SendMouse(widget, QEvent::MouseButtonRelease, centre);
    }
}

void DoubleClick(QWidget* widget, const QPoint& position) {
    SendMouse(widget, QEvent::MouseButtonPress, position);
    SendMouse(widget, QEvent::MouseButtonRelease, position);
    // Qt's order for a double click: press, release, double-click, release.
    SendMouse(widget, QEvent::MouseButtonDblClick, position);
    SendMouse(widget, QEvent::MouseButtonRelease, position);
    QApplication::processEvents();
}

struct ModalAnswerer::State {
    std::vector<std::vector<int>> plan;
    std::size_t firstRecord = 0;  // records before this one were shown before the answerer
    std::size_t nextRecord = 0;   // the next record to answer
    std::size_t answered = 0;
    bool stopped = false;
};

namespace {

// Answers at most one modal window per call. It waits while the next record's window is hidden or
// is not the active modal one, and skips a record whose window was destroyed.
void Poll(const std::shared_ptr<ModalAnswerer::State>& state) {
    if (state->stopped) {
        return;
    }
    // A new timer each time: the keys below may open a nested modal window that this timer
    // must still answer while the press is being handled.
    QTimer::singleShot(5, [state] { Poll(state); });

    const auto& records = TheBackend().ShownModals();
    if (state->nextRecord >= records.size()) {
        return;
    }
    const QPointer<QWidget> window = records[state->nextRecord].window;
    if (window == nullptr || !window->isVisible()) {
        if (window == nullptr) {
            ++state->nextRecord;  // closed before it could be answered
        }
        return;
    }
    if (QApplication::activeModalWidget() != window.data()) {
        return;
    }
    // With firstRecord 2 and nextRecord 3, the second window opened since construction gets
    // plan[1].
    const std::size_t index = state->nextRecord - state->firstRecord;
    ++state->nextRecord;
    if (index < state->plan.size()) {
        ++state->answered;
        for (const int key : state->plan[index]) {
            // A key may close the window, and its remaining keys are then dropped.
            if (window == nullptr || !window->isVisible()) {
                break;
            }
            PressKey(window.data(), key);
        }
    } else {
        PressKey(window.data(), Qt::Key_Escape);
    }
}

}  // namespace

ModalAnswerer::ModalAnswerer(std::vector<std::vector<int>> keysPerWindow)
    : state_(std::make_shared<State>()) {
    state_->plan = std::move(keysPerWindow);
    // Modal windows shown before construction are neither answered nor returned by Seen.
    state_->firstRecord = TheBackend().ShownModals().size();
    state_->nextRecord = state_->firstRecord;
    Poll(state_);
}

ModalAnswerer::~ModalAnswerer() {
    // The pending timer holds its own reference to the state, so setting the flag is enough; its
    // next poll returns without re-arming.
    state_->stopped = true;
}

std::vector<ShownModal> ModalAnswerer::Seen() const {
    const auto& records = TheBackend().ShownModals();
    return {records.begin() + static_cast<std::ptrdiff_t>(state_->firstRecord), records.end()};
}

std::size_t ModalAnswerer::Answered() const {
    return state_->answered;
}

}  // namespace vcl::qt::testing
