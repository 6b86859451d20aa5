// What one progress update costs the front end: a Qt progress bar set to a new position one
// pixel on and repainted at once, as the main window's bar is. Prints microseconds per update.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <QApplication>
#include <QProgressBar>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QProgressBar bar;
    bar.setTextVisible(false);
    bar.resize(400, 20);
    constexpr int kMaximum = 16 << 20;
    bar.setRange(0, kMaximum);
    bar.show();
    app.processEvents();
    constexpr int kUpdates = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kUpdates; ++i) {
        // A pixel of a 400-pixel bar further on each time, wrapping round.
        bar.setRange(0, kMaximum);
        bar.setValue((i % 400) * (kMaximum / 400));
        bar.repaint();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", seconds / kUpdates * 1e6);
    return 0;
}
