// The finder's view of the disk on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "InOutError.h"
#include "PosixPath.h"
#include "Probe.h"

namespace os {
namespace {

// The probes only look: a folder that lists two names differing only in case, neither the one
// asked for, holds none of them for the finder.
std::string ProbedName(const std::string& path) {
    try {
        return ResolveLastName(path);
    } catch (const EInOutError&) {
        return path;
    }
}

}  // namespace

bool IsRegularFile(const std::string& path) {
    WaitIfSilent(path);
    struct stat info {};
    return ::stat(ProbedName(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolderAt(const std::string& path) {
    WaitIfSilent(path);
    return IsFolder(path);
}

std::string RealFolderPath(const std::string& path) {
    WaitIfSilent(path);
    if (path.empty() || !IsFolder(path)) {
        return {};
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real != nullptr ? std::string(real.get()) : std::string();
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    WaitIfSilent(path);
    int fd;
    do {
        // Non-blocking, so that a named pipe put where a record was expected does not wait for
        // a writer.
        fd = ::open(ProbedName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<unsigned long long>(info.st_size) <= limit) {
        std::string read(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < read.size()) {
            const ssize_t got = ::read(fd, read.data() + done, read.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        read.resize(done);
        bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> EntriesIn(const std::string& folder, std::size_t limit) {
    WaitIfSilent(folder);
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (names.size() >= limit) {
            break;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace os
