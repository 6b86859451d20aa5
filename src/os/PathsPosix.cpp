// Paths, folders and their entries on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Messages.h"
#include "Mutation.h"
#include "Os.h"
#include "PosixError.h"
#include "PosixPath.h"
#include "ReplaceTarget.h"

namespace os {
namespace {

// The name by which `folder` lists `name`: the exact name when it is listed, else the one listed
// name that differs from it only in letter case. A name listed in neither way, or a folder that
// cannot be listed, keeps the spelling as written: opening it reports the file missing, or
// creates it. A case-insensitive file system (exFAT, NTFS through FUSE) also opens a spelling it
// does not list, and would then keep that second name of the file in the kernel's caches beside
// the listed one, so no unlisted spelling of an existing file is ever used. Two listed names that
// differ from `name` only in case, neither exact, leave no way to tell which is meant: refused.
std::string ListedName(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return name;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return name;
    }
    std::vector<std::string> matches;
    bool exact = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == name) {
            exact = true;
            break;
        }
        if (SameNameIgnoringCase(entryName, name)) {
            matches.push_back(entryName);
        }
    }
    ::closedir(dir);
    if (exact || matches.empty()) {
        return name;
    }
    if (matches.size() > 1) {
        std::sort(matches.begin(), matches.end());
        throw EInOutError(EInOutError::kInvalidFilename,
                          messages::Fill<messages::Id::TwoNamesDifferInCase>(
                              folder.empty() ? std::string(".") : folder, matches[0], matches[1]));
    }
    return matches.front();
}

// The names of the entries of `folder` whose paths `wanted` takes, sorted by byte value.
std::vector<std::string> EntriesOf(const std::string& folder,
                                   const std::function<bool(const std::string& path)>& wanted) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        throw ErrnoError("opendir", EInOutError::kFileNotFound);
    }
    const std::string prefix = WithSeparator(folder);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && wanted(prefix + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

std::string ResolveLastName(const std::string& path) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    return folder + ListedName(folder, name);
}

bool IsMarkedReadOnly(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void GiveOwnerOf(int descriptor, const struct stat& model) {
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 &&
        (info.st_uid != model.st_uid || info.st_gid != model.st_gid)) {
        // Refused where the process may not (EPERM) or the file system keeps no owners: the file
        // is as usable as without the call.
        (void)::fchown(descriptor, model.st_uid, model.st_gid);
    }
}

void GiveOwnerOfFolder(int descriptor, const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        GiveOwnerOf(descriptor, info);
    }
}

char PathSeparator() {
    return '/';
}

std::string ResolveIgnoringCase(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        const std::string name = ListedName(path, relative.substr(start, end - start));
        path += name;
        if (end == relative.size()) {
            return path;
        }
        if (!IsFolder(path)) {
            return path + relative.substr(end);  // missing: let the caller's open say so
        }
        path += '/';
        start = end + 1;
    }
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(ResolveLastName(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void ReplaceTarget(const std::string& target, const std::string& permissionsOf,
                   const std::function<void(File& output)>& fill, CopyFlush flush) {
    const std::string resolved = ResolveLastName(target);
    struct stat info {};
    mode_t mode = 0644;
    bool replaces = false;
    if (::stat(resolved.c_str(), &info) == 0) {
        // Root may replace anything: the read-only mark is ours to honour, as File::Open does.
        if (S_ISDIR(info.st_mode) || IsMarkedReadOnly(info)) {
            throw EInOutError(EInOutError::kAccessDenied);
        }
        mode = info.st_mode & 07777;
        replaces = true;
    } else if (!permissionsOf.empty() &&
               ::stat(ResolveLastName(permissionsOf).c_str(), &info) == 0) {
        mode = info.st_mode & 0777;
        // A program copied stays one for the owner of its copy (the folder's, File::Open).
        if ((mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) {
            mode |= S_IXUSR;
        }
    }
    WriteDurably(
        resolved, fill,
        [&info, mode, replaces](const std::string& temporary) {
            // The file just written, by descriptor, so that nothing put in its place meanwhile
            // (the folder's owner may rename in it, or link another file there) is given away.
            int fd;
            do {
                fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                throw ErrnoError("open", EInOutError::kAccessDenied);
            }
            struct stat written {};
            if (::fstat(fd, &written) != 0 || !S_ISREG(written.st_mode) || written.st_nlink > 1) {
                ::close(fd);
                throw EInOutError(EInOutError::kAccessDenied);
            }
            // The replaced file's owner and group, then its mode (a new owner clears set-id bits).
            if (replaces) {
                GiveOwnerOf(fd, info);
            }
            const int result = ::fchmod(fd, mode);
            const int error = errno;
            ::close(fd);
            if (result != 0) {
                throw ErrorOfFailedCall("fchmod", error, EInOutError::kAccessDenied);
            }
        },
        flush);
}

bool FolderExists(const std::string& path) {
    return IsFolder(path);
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void CreateFolder(const std::string& path) {
    NoteMutation();
    if (::mkdir(path.c_str(), 0755) != 0) {
        const int error = errno;
        if (error == EEXIST && IsFolder(path)) {
            return;
        }
        throw ErrorOfFailedCall("mkdir", error, EInOutError::kAccessDenied);
    }
    // The new folder belongs to the owner of the folder it is in, as a new file does.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        GiveOwnerOfFolder(fd, path);
        ::close(fd);
    }
}

void RemoveFolder(const std::string& path) {
    NoteMutation();
    if (::rmdir(path.c_str()) != 0) {
        throw ErrnoError("rmdir", EInOutError::kAccessDenied);
    }
}

bool RemoveFile(const std::string& path) {
    NoteMutation();
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw ErrnoError("unlink", EInOutError::kAccessDenied);
    }
    return true;
}

void RenameOver(const std::string& source, const std::string& target) {
    NoteMutation();
    if (::rename(source.c_str(), target.c_str()) != 0) {
        throw ErrnoError("rename", EInOutError::kAccessDenied);
    }
}

void FlushFolder(const std::string& folder) {
    NoteMutation();
    int fd;
    do {
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw ErrnoError("open", EInOutError::kFileNotFound);
    }
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder and say so; their renames are as durable as they get.
    if (result != 0 && error != EINVAL && error != EROFS) {
        throw ErrorOfFailedCall("fsync", error, EInOutError::kDiskFull);
    }
}

std::vector<std::string> FilesIn(const std::string& folder) {
    return EntriesOf(folder, [](const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    });
}

namespace {

std::string ProcessImagePath() {
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            throw ErrnoError("readlink", EInOutError::kFileNotFound);
        }
        if (length == 0) {  // no error, and no name either
            throw EInOutError::WithoutSystemError(EInOutError::kFileNotFound, "readlink");
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);  // perhaps cut short: try again with more room
    }
    return path;
}

// The file the player started when the bundle's launcher (src/launcher) runs this program
// through its own loader: the process image is then the loader, and the launcher names its own
// file. Taken only in that case, and only when it names a regular file.
std::optional<std::string> LauncherFile(const std::string& image) {
    const char* named = std::getenv("VORNA_PROGRAM_FILE");
    if (named == nullptr || named[0] != '/') {
        return std::nullopt;
    }
    const std::size_t slash = image.rfind('/');
    if (image.compare(slash + 1, std::string::npos, "ld-linux-x86-64.so.2") != 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::stat(named, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return std::string(named);
}

}  // namespace

std::string ExecutablePath() {
    std::string image = ProcessImagePath();
    if (std::optional<std::string> launcher = LauncherFile(image)) {
        return *std::move(launcher);
    }
    return image;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return "/";
}

std::string CurrentFolder() {
    std::string path(PATH_MAX, '\0');
    if (::getcwd(path.data(), path.size()) == nullptr) {
        throw ErrnoError("getcwd", EInOutError::kFileNotFound);
    }
    path.resize(path.find('\0'));
    return path;
}

void SetCurrentFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) {
        throw ErrnoError("chdir", EInOutError::kFileNotFound);
    }
}

std::vector<std::string> Subfolders(const std::string& folder) {
    return EntriesOf(folder, IsFolder);
}

}  // namespace os
