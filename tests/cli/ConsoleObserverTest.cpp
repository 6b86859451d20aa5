// What a run without windows writes, caught in strings: the steps' status lines on standard
// output, notices on standard error, and the progress line a terminal redraws.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ConsoleObserver.h"
#include "StringSink.h"

namespace {

TEST(ConsoleObserver, StatusLinesGoToStandardOutputAndArePassedOnAtOnce) {
    StringSink out;
    StringSink err;
    cli::ConsoleObserver observer(out, err, true);
    observer.StepStarted("Upravuji soubor VORNA.DAT");
    EXPECT_EQ(out.Flushed(), "Upravuji soubor VORNA.DAT\n");
    // The window's line breaks (carriage returns) become line feeds.
    observer.StepStarted("prvni\rdruhy\r\ntreti");
    EXPECT_EQ(out.Flushed(), "Upravuji soubor VORNA.DAT\nprvni\ndruhy\ntreti\n");
    EXPECT_EQ(err.Text(), "");
}

TEST(ConsoleObserver, TheProgressLineIsRedrawnOnlyWhenItsPercentageChanges) {
    StringSink out;
    StringSink err;
    cli::ConsoleObserver observer(out, err, true);
    observer.StepStarted("a");
    observer.SetProgressMax(200);
    for (const std::int32_t position : {1, 14, 15, 198, 200, 200}) {
        observer.SetProgressPosition(position);
    }
    EXPECT_EQ(err.Flushed(), "\r  0 %\r  7 %\r 99 %\r100 %");
    // The next step's status starts on a line of its own.
    observer.StepStarted("b");
    EXPECT_EQ(err.Flushed(), "\r  0 %\r  7 %\r 99 %\r100 %\r      \r");
    EXPECT_EQ(out.Text(), "a\nb\n");
}

TEST(ConsoleObserver, PositionsOutsideTheRangeShowItsEnds) {
    StringSink out;
    StringSink err;
    cli::ConsoleObserver observer(out, err, true);
    observer.SetProgressMax(10);
    observer.SetProgressPosition(-5);
    observer.SetProgressPosition(25);
    EXPECT_EQ(err.Text(), "\r  0 %\r100 %");
}

TEST(ConsoleObserver, NoProgressWithoutATerminalOrWithoutAMaximum) {
    for (const bool terminal : {false, true}) {
        StringSink out;
        StringSink err;
        cli::ConsoleObserver observer(out, err, terminal);
        observer.SetProgressMax(terminal ? 0 : 100);
        observer.SetProgressPosition(50);
        observer.EndProgressLine();
        EXPECT_EQ(err.Text(), "") << "terminal " << terminal;
    }
}

TEST(ConsoleObserver, ANoticeEndsTheProgressLineAndIsAWarningOnStandardError) {
    StringSink out;
    StringSink err;
    cli::ConsoleObserver observer(out, err, true);
    observer.SetProgressMax(4);
    observer.SetProgressPosition(1);
    observer.ShowNotice("Velikost souboru\rse lisi.");
    EXPECT_EQ(err.Flushed(),
              "\r  0 %\r 25 %\r      \rinstalator: upozorneni: Velikost souboru\nse lisi.\n");
    EXPECT_EQ(out.Text(), "");
}

}  // namespace
