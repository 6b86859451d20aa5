#pragma once

#include <string>

namespace launcher {

// Why the program could not be started, in the words the player reads (plain ASCII Czech).
struct LaunchError {
    std::string message;
};

// The system's text for an errno value.
std::string SystemText(int error);

}  // namespace launcher
