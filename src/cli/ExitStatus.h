#pragma once

// The exit statuses of the program run without windows; packagers' scripts test them.

namespace cli {

enum ExitStatus : int {
    kSucceeded = 0,
    // A step failed (a file that cannot be read or written, a damaged or stale backup): the
    // error's text is on standard error.
    kFailed = 1,
    // The command line is not understood.
    kUsageError = 2,
    // The folder holds no game (no vorna.dat).
    kNotAGameFolder = 3,
    // Restore found no backup in the game folder: nothing to give back.
    kNoBackup = 4,
    // Another run (an installation, a restore, the uninstaller) holds the game folder: nothing
    // was read or changed; try again when it ends.
    kFolderBusy = 5,
    // A game file is of a release of the game that the translation was not made for, or the
    // backup holds such an original: nothing was changed.
    kOtherRelease = 6,
    // Another program holds a game file (the game is running) longer than the run waits: nothing
    // was changed when it was held from the start; when it was taken during the run, the files
    // changed so far stay so, and a new run completes them.
    kFileHeld = 7,
};

}  // namespace cli
