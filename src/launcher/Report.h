#pragma once

#include <string>

namespace launcher {

// Tells the player why the program did not start: on standard error as `program: message`, and,
// where a desktop is there (DISPLAY or WAYLAND_DISPLAY), in a box of the first of zenity, kdialog
// and xmessage that the system has. Never silent: with no terminal and no box program, standard
// error is still written.
void ReportFailure(const std::string& program, const std::string& message);

}  // namespace launcher
