// Times a run through the real window from outside the program, without slowing it: presses
// Return through XTest in the window that has the focus (the translator's note, whose OK starts
// the run) and watches what follows from outside: the game folder through inotify and the main
// window's drawing through the X server's DAMAGE extension. Nothing of the program is traced.
//
//   window_run_clock MAIN_WINDOW GAME_FOLDER [--from-start] [--events]
//
// MAIN_WINDOW is the main window's X id (decimal or 0x hex), GAME_FOLDER the folder the run
// installs into. The clock starts just before the key press is sent, after the connection to the
// X server is made. Prints one line of five numbers (seven with --from-start):
//
//   SENT SYNCED OPENED RENAMED SHOWN [TO_NOTE NOTE_TO_SENT]
//
// SENT is the wall clock at the key press (seconds since the epoch, to align a trace with it);
// the others are seconds after it: SYNCED when the X server had handled the key press and
// release (XSync returned), OPENED when the first game file was opened, RENAMED when sound.ltx
// was moved into place (the last file the run writes), SHOWN when the main window was next drawn
// after that: the bar set full when the run has returned (a drawing read together with the rename
// is taken when nothing is drawn after it within a second). --events prints every event seen on
// standard error, with its time after the key press, to find where a run spends its time.
//
// --from-start presses Space first in the window that has the focus (the main window's Start)
// and waits for the next top-level window to be mapped (the translator's note), gives it the
// focus and presses its OK at once: TO_NOTE is the time from Start's key press to the note's
// mapping (the check of the translation and the originals' hashing lie there), NOTE_TO_SENT the
// moment the note stood before this clock pressed its OK, which a player's reading takes
// instead. TO_NOTE + SHOWN is the player's wait from Start with the note's reading left out.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <strings.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kTimeoutMilliseconds = 20000;
// How long a drawing read together with the rename waits for a later one (the run's end is drawn
// within milliseconds of the rename).
constexpr int kUnorderedGraceMilliseconds = 1000;

// The files the run changes; an opening of any other (the backup's) is not its start.
constexpr const char* kGameFiles[] = {"vorna.dat", "vornam.exe", "qorgen.dat", "sound.ltx"};
constexpr const char* kLastFile = "sound.ltx";

double Now(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

bool IsGameFile(const char* name) {
    for (const char* file : kGameFiles) {
        if (strcasecmp(name, file) == 0) {
            return true;
        }
    }
    return false;
}

int Fail(const char* what) {
    std::fprintf(stderr, "window_run_clock: %s\n", what);
    return 1;
}

// A top-level window may go away between its mapping and the focus given to it.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Presses Space (Start, which has the focus) and waits until another top-level window than
// `main` is mapped; gives that one the focus. Returns it, or 0 when none came in time; the
// moments in seconds on the monotonic clock.
Window PressStartAndWaitForNote(Display* display, Window main, double& pressed, double& mapped) {
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    pressed = Now(CLOCK_MONOTONIC);
    XTestFakeKeyEvent(display, space, True, CurrentTime);
    XTestFakeKeyEvent(display, space, False, CurrentTime);
    XFlush(display);
    const double deadline = pressed + kTimeoutMilliseconds / 1000.0;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window != main &&
                event.xmap.event == DefaultRootWindow(display) && !event.xmap.override_redirect) {
                mapped = Now(CLOCK_MONOTONIC);
                XSetInputFocus(display, event.xmap.window, RevertToParent, CurrentTime);
                XSelectInput(display, DefaultRootWindow(display), NoEventMask);
                XSync(display, False);
                return event.xmap.window;
            }
        }
        const int left = static_cast<int>((deadline - Now(CLOCK_MONOTONIC)) * 1000);
        if (left <= 0) {
            return 0;
        }
        pollfd watched{XConnectionNumber(display), POLLIN, 0};
        poll(&watched, 1, left);
    }
}

struct Moments {
    double sent = 0;
    double opened = -1;
    double renamed = -1;
    double shown = -1;
};

// Reads the inotify events that are waiting; false when the descriptor fails.
bool ReadFolderEvents(int folder, Moments& moments, bool verbose) {
    alignas(inotify_event) char buffer[16384];
    const ssize_t got = read(folder, buffer, sizeof buffer);
    const double now = Now(CLOCK_MONOTONIC);
    if (got < 0) {
        return errno == EAGAIN || errno == EINTR;
    }
    for (ssize_t at = 0; at < got;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        const std::string name =
            event.len > 0 ? std::string(buffer + at + sizeof event) : std::string();
        at += static_cast<ssize_t>(sizeof event + event.len);
        const bool directory = (event.mask & IN_ISDIR) != 0;
        if (verbose) {
            const char* kind = (event.mask & IN_OPEN)          ? "open"
                               : (event.mask & IN_CLOSE_WRITE) ? "close-write"
                               : (event.mask & IN_CREATE)      ? "create"
                               : (event.mask & IN_MOVED_TO)    ? "moved-to"
                                                               : "other";
            std::fprintf(stderr, "%9.4f %s %s%s\n", now - moments.sent, kind, name.c_str(),
                         directory ? "/" : "");
        }
        if (directory) {
            continue;
        }
        if ((event.mask & IN_OPEN) != 0 && moments.opened < 0 && IsGameFile(name.c_str())) {
            moments.opened = now - moments.sent;
        }
        if ((event.mask & IN_MOVED_TO) != 0 && strcasecmp(name.c_str(), kLastFile) == 0) {
            moments.renamed = now - moments.sent;
        }
    }
    return true;
}

// Handles the X events that are waiting: each drawing of the main window is one damage report.
// Returns when the last drawing among them was read, or -1 without one.
double ReadWindowEvents(Display* display, int damageEvents, Moments& moments, bool verbose) {
    double drawn = -1;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEvents + XDamageNotify) {
            continue;
        }
        const double now = Now(CLOCK_MONOTONIC);
        drawn = now - moments.sent;
        if (verbose) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            std::fprintf(stderr, "%9.4f drawn %dx%d+%d+%d\n", now - moments.sent, damage.area.width,
                         damage.area.height, damage.area.x, damage.area.y);
        }
        if (moments.renamed >= 0 && moments.shown < 0) {
            moments.shown = now - moments.sent;
        }
    }
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    bool fromStart = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--events") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--from-start") == 0) {
            fromStart = true;
        } else {
            argc = 0;
        }
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: window_run_clock MAIN_WINDOW GAME_FOLDER [--from-start] [--events]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail("no X server (is DISPLAY set?)");
    }
    int unused = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &unused, &unused, &major, &minor)) {
        return Fail("the X server has no XTEST extension");
    }
    int damageEvents = 0;
    if (!XDamageQueryExtension(display, &damageEvents, &unused)) {
        return Fail("the X server has no DAMAGE extension");
    }
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    if (enter == 0) {
        return Fail("no key code for Return");
    }
    // Every drawing reported by itself: no report is lost while an earlier one is handled.
    XDamageCreate(display, window, XDamageReportRawRectangles);

    const int folder = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (folder < 0 || inotify_add_watch(folder, argv[2],
                                        IN_OPEN | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) < 0) {
        return Fail("cannot watch the game folder");
    }
    XSetErrorHandler(IgnoreXError);
    double startPressed = 0;
    double noteMapped = 0;
    if (fromStart && PressStartAndWaitForNote(display, window, startPressed, noteMapped) == 0) {
        return Fail("no note after Start in time");
    }
    XSync(display, False);
    // The drawings so far are the window as it stood before the key.
    Moments before;
    ReadWindowEvents(display, damageEvents, before, false);
    // The game files the run read before the note (the originals' hashing) are not its start.
    alignas(inotify_event) char drained[16384];
    while (read(folder, drained, sizeof drained) > 0) {
    }

    Moments moments;
    const double sentWallClock = Now(CLOCK_REALTIME);
    moments.sent = Now(CLOCK_MONOTONIC);
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XSync(display, False);
    const double synced = Now(CLOCK_MONOTONIC) - moments.sent;
    if (verbose) {
        // The monotonic clock is the one `perf record -k CLOCK_MONOTONIC` stamps its samples with.
        std::fprintf(stderr, "   0.0000 key sent at %.6f on the monotonic clock\n", moments.sent);
    }

    const double deadline = moments.sent + kTimeoutMilliseconds / 1000.0;
    // A drawing read in the same wake as the rename, which cannot be told to be before or after
    // it: the end when nothing is drawn after it within the grace (the window is idle once its
    // run has returned), else the later drawing is (which errs against the window).
    double unordered = -1;
    double graceEnd = 0;
    // The events Xlib has queued already (XSync reads them) come first.
    ReadWindowEvents(display, damageEvents, moments, verbose);
    while (moments.shown < 0) {
        pollfd watched[] = {{XConnectionNumber(display), POLLIN, 0}, {folder, POLLIN, 0}};
        const double now = Now(CLOCK_MONOTONIC);
        if (unordered >= 0 && now >= graceEnd) {
            moments.shown = unordered;
            break;
        }
        const double until = unordered >= 0 && graceEnd < deadline ? graceEnd : deadline;
        const int left = static_cast<int>((until - now) * 1000);
        if (left <= 0) {
            return Fail("the run did not end in time");
        }
        if (poll(watched, 2, left) < 0 && errno != EINTR) {
            return Fail("poll failed");
        }
        // The window's events before the folder's: a drawing read before the rename in this
        // wake is not taken for one after it.
        const bool renamedBefore = moments.renamed >= 0;
        double drawn = -1;
        if ((watched[0].revents & POLLIN) != 0) {
            drawn = ReadWindowEvents(display, damageEvents, moments, verbose);
        }
        if ((watched[1].revents & POLLIN) != 0 && !ReadFolderEvents(folder, moments, verbose)) {
            return Fail("cannot read the game folder's events");
        }
        if (!renamedBefore && moments.renamed >= 0 && drawn >= 0) {
            unordered = std::max(drawn, moments.renamed);
            graceEnd = Now(CLOCK_MONOTONIC) + kUnorderedGraceMilliseconds / 1000.0;
        }
    }
    std::printf("%.6f %.6f %.6f %.6f %.6f", sentWallClock, synced, moments.opened, moments.renamed,
                moments.shown);
    if (fromStart) {
        std::printf(" %.6f %.6f", noteMapped - startPressed, moments.sent - noteMapped);
    }
    std::printf("\n");
    close(folder);
    XCloseDisplay(display);
    return 0;
}
