/*
 * Builds the Czech messages the commands print when a folder, or a file in it, cannot be used.
 * Both functions show an empty folder path as "." and tell a missing folder apart from a path that
 * is a file. ReadProblem does this only for not-found and invalid-name errors; any other error
 * gets the path followed by the error's own message.
 */
#include "Whereabouts.h"

#include "InOutError.h"
#include "IntFiles.h"
#include "Os.h"

namespace vorna_int {

namespace {

std::string Shown(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

std::optional<std::string> FolderProblem(const std::string& folder, const std::string& role) {
    const std::string shown = Shown(folder);
    if (os::FolderExists(shown)) {
        return std::nullopt;
    }
    if (os::FileExists(shown)) {
        return shown + " je soubor, ne slozka (" + role + ")";
    }
    return "slozka " + shown + " (" + role + ") neexistuje";
}

std::string ReadProblem(const std::string& folder, const std::string& name,
                        const EInOutError& error) {
    // Either code may come from a missing folder, so the folder itself is checked first.
    if (error.Code() == EInOutError::kFileNotFound ||
        error.Code() == EInOutError::kInvalidFilename) {
        const std::string shown = Shown(folder);
        if (!os::FolderExists(shown)) {
            return os::FileExists(shown)
                       ? shown + " je soubor, ne slozka: " + name + " v nem neni"
                       : "slozka " + shown + " neexistuje (hledan soubor " + name + ")";
        }
        // An invalid name inside an existing folder falls through to the generic path-and-message
        // text.
        if (error.Code() == EInOutError::kFileNotFound) {
            return "soubor " + name + " chybi ve slozce " + shown +
                   " (hledan bez ohledu na velikost pismen)";
        }
    }
    return PathIn(folder, name) + ": " + error.Message();
}

}  // namespace vorna_int
