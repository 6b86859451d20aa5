#pragma once

// Test support for the Qt backend: real key presses and clicks, and an answerer for the modal
// windows that a handler opens while the test waits inside it.

#include <QWidget>

#include <memory>
#include <vector>

#include "QtBackend.h"

namespace vcl::qt::testing {

// Sends a key press and release to the focus widget of `window`, as the keyboard would.
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks the middle of `widget` with the left mouse button.
void Click(QWidget* widget);
// Double-clicks the point `position` of `widget` and lets the event loop run.
void DoubleClick(QWidget* widget, const QPoint& position);

// Answers the modal windows that open from now on, one after the other: the keys of entry i are
// pressed in the i-th modal window, in order. A modal window beyond the plan is dismissed with
// Escape, so a failing test does not hang; Seen() tells what was shown.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::vector<std::vector<int>> keysPerWindow);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // The modal windows shown since this answerer was made, in order.
    std::vector<ShownModal> Seen() const;
    // How many of the planned answers were given.
    std::size_t Answered() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vcl::qt::testing
