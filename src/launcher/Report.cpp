#include "Report.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace launcher {
namespace {

constexpr const char* kTitle = "Instalator cestiny do Tessmir:Vorna";

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// The first executable `name` on PATH, or nothing.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

// Runs the box and waits for the player to close it; false when it could not be shown.
bool RunBox(const std::string& program, std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    // zenity and kdialog end with 0 once closed; xmessage with the number of its button (101).
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

void ShowBox(const std::string& message) {
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        return;
    }
    if (const std::string zenity = FindOnPath("zenity");
        !zenity.empty() && RunBox(zenity, {"zenity", "--error", "--no-markup", "--title", kTitle,
                                           "--text", message})) {
        return;
    }
    if (const std::string kdialog = FindOnPath("kdialog");
        !kdialog.empty() && RunBox(kdialog, {"kdialog", "--title", kTitle, "--error", message})) {
        return;
    }
    // xmessage speaks to X only.
    if (const std::string xmessage = FindOnPath("xmessage"); !xmessage.empty() && Set("DISPLAY")) {
        RunBox(xmessage, {"xmessage", "-center", "-title", kTitle, message});
    }
}

}  // namespace

void ReportFailure(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    std::fflush(stderr);
    ShowBox(message);
}

}  // namespace launcher
