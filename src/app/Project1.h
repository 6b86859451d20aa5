#pragma once

#include <string>

// The program's start-up: the application object, its title, the two windows, the event loop.
// Returns when the main window has been closed.
int Project1();

// The same for the program started again as an administrator for `gameFolder` (ending in a
// separator): the main window opens on that folder and never asks for those rights again.
int ElevatedProject1(const std::string& gameFolder);
