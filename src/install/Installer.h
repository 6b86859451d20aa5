#pragma once

// The installation as one plan that the main window, the command line and the uninstaller run:
// which script patches which game file with which routine, the copy of the sound file, the backup
// that makes the translation reversible, the restore, and the state of a game folder. Its entry
// points, each in a header of its own:
//   - RunInputs.h: what a run is given; ProgramInputs.h: those of the running program;
//   - Observer.h: what a run tells its caller;
//   - Install.h, Restore.h, State.h: the installation, the restore, the state of a folder;
//   - GameFolder.h: the game folder; UninstallerCopy.h: the uninstaller's name and copy.
//
// It speaks to the user only through the observer its caller passes; failures are raised as
// EInOutError, as everywhere else in the installer.

#include "GameFolder.h"
#include "Install.h"
#include "Observer.h"
#include "ProgramInputs.h"
#include "Restore.h"
#include "RunInputs.h"
#include "State.h"
#include "UninstallerCopy.h"
