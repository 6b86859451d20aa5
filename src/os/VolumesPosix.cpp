// Volumes, and the folders Wine shows as Windows drives, on POSIX systems.

#include <mntent.h>

#include <cstdio>
#include <set>
#include <string_view>

#include "Os.h"

namespace os {

std::string FromWindowsPath(const std::string& windowsPath) {
    std::string path = windowsPath;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    const bool hasDrive =
        path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    if (!hasDrive) {
        return path;
    }
    const char drive =
        static_cast<char>(path[0] >= 'A' && path[0] <= 'Z' ? path[0] - 'A' + 'a' : path[0]);
    std::string rest = path.substr(2);
    if (rest.empty() || rest.front() != '/') {
        rest.insert(rest.begin(), '/');
    }
    return HomeFolder() + "/.wine/drive_" + drive + rest;
}

std::vector<std::string> Volumes() {
    std::set<std::string> mounts;
    // getmntent undoes the table's octal escapes of blanks and backslashes ("\040").
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (table != nullptr) {
        while (const mntent* entry = getmntent(table)) {
            // Only file systems on a device hold user folders; proc, sysfs, tmpfs and the like
            // do not.
            const std::string_view device = entry->mnt_fsname;
            const std::string point = entry->mnt_dir;
            if (device.starts_with("/dev/") && point != "/" && !point.starts_with("/proc") &&
                !point.starts_with("/sys") && !point.starts_with("/dev") &&
                !point.starts_with("/run") && !point.starts_with("/boot")) {
                mounts.insert(point);
            }
        }
        endmntent(table);
    }
    std::vector<std::string> volumes{"/"};
    volumes.insert(volumes.end(), mounts.begin(), mounts.end());
    return volumes;
}

}  // namespace os
