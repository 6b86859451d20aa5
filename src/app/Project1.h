#pragma once

// The program's start-up: the application object, its title, the two windows, the event loop.
// Returns when the main window has been closed.
int Project1();
