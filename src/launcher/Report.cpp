#include "Report.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// xmessage shows each line as it is, however wide: the message in lines of at most `width`
// characters, broken between words (a longer one, such as a path, cut where a line ends), so
// that the box fits on the screen with the part that says what to do.
std::string WrappedForXmessage(const std::string& message, std::size_t width) {
    std::string wrapped;
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start < message.size()) {
        if (message[start] == ' ') {
            ++start;
            continue;
        }
        std::size_t end = message.find(' ', start);
        if (end == std::string::npos) {
            end = message.size();
        }
        std::string word = message.substr(start, end - start);
        start = end;
        while (!word.empty()) {
            // A word longer than a line goes on where the line is, and is cut at its end.
            if (lineLength > 0 && lineLength + 1 + word.size() > width &&
                (word.size() <= width || lineLength + 1 >= width)) {
                wrapped += '\n';
                lineLength = 0;
            } else if (lineLength > 0) {
                wrapped += ' ';
                ++lineLength;
            }
            const std::size_t piece = std::min(word.size(), width - lineLength);
            wrapped += word.substr(0, piece);
            lineLength += piece;
            word.erase(0, piece);
        }
    }
    return wrapped;
}

// Characters on a line of xmessage's box: its usual font draws 6 to 9 pixels a character, so
// that a box of 80 of them fits on a screen of 800 pixels.
constexpr std::size_t kXmessageLine = 80;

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
        RunBox(xmessage, {"xmessage", "-center", "-title", kTitle,
                          WrappedForXmessage(message, kXmessageLine)});
    }
}

}  // namespace

void ReportFailure(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    std::fflush(stderr);
    ShowBox(message);
}

}  // namespace launcher
