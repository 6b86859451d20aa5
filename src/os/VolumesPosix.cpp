// Volumes, and the folders Wine shows as Windows drives, on POSIX systems.

#include <fstream>
#include <set>

#include "Os.h"

namespace os {
namespace {

// /proc/self/mounts writes blanks and backslashes in names as octal escapes ("\040").
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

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
    std::ifstream table("/proc/self/mounts");
    std::string device, mountPoint, rest;
    while (table >> device >> mountPoint && std::getline(table, rest)) {
        // Only file systems on a device hold user folders; proc, sysfs, tmpfs and the like do not.
        if (device.rfind("/dev/", 0) == 0) {
            const std::string point = UnescapeMountField(mountPoint);
            if (point != "/" && point.rfind("/proc", 0) != 0 && point.rfind("/sys", 0) != 0 &&
                point.rfind("/dev", 0) != 0 && point.rfind("/run", 0) != 0 &&
                point.rfind("/boot", 0) != 0) {
                mounts.insert(point);
            }
        }
    }
    std::vector<std::string> volumes{"/"};
    volumes.insert(volumes.end(), mounts.begin(), mounts.end());
    return volumes;
}

}  // namespace os
