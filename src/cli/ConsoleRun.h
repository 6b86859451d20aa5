#pragma once

// The program without windows: runs an install, restore or status command on a game folder and
// answers --help and --version. The scripts are read from the "int" folder beside the program,
// as the window reads them.

#include "CommandLine.h"
#include "ExitStatus.h"
#include "TextSink.h"

namespace cli {

// Runs `command` (any action but Window and Uninstall), writing to `out` and `err`; returns
// the exit status. Failures are caught here and shown as the error display words them.
int RunCommand(const Command& command, TextSink& out, TextSink& err, bool errIsTerminal);

}  // namespace cli
