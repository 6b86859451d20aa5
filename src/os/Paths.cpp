// Path work the same on every system, over each system's own calls.

#include <algorithm>

#include "Os.h"

namespace os {
namespace {

// Both systems' programs take '/'; Windows also its own.
bool IsSeparator(char c) {
    return c == '/' || c == PathSeparator();
}

}  // namespace

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && !IsSeparator(folder.back())) {
        folder += PathSeparator();
    }
    return folder;
}

std::string FolderOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(0, end);
}

std::string ExecutableFolder() {
    return FolderOf(ExecutablePath());
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

void CreateFolders(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    if (end == 0 || FolderExists(path)) {
        return;
    }
    std::size_t parentEnd = end;
    while (parentEnd > 0 && !IsSeparator(path[parentEnd - 1])) {
        --parentEnd;
    }
    // A root ("/", "c:\") or a bare name has no parent to create.
    if (parentEnd > 1) {
        CreateFolders(path.substr(0, parentEnd - 1));
    }
    CreateFolder(path.substr(0, end));
}

}  // namespace os
