#include "CacheFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "LaunchError.h"
#include "Messages.h"
#include "Unpack.h"

namespace launcher {
namespace {

constexpr const char* kOwnFolder = "cestina-vorna";
constexpr const char* kTemporaryPrefix = ".rozbaluje-se-";
// A temporary folder without its lock file this old was left by a start that died.
constexpr std::time_t kStaleSeconds = 600;

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    throw LaunchError{messages::Fill<messages::Id::CacheNotWritable>(path, SystemText(error))};
}

std::string CacheRoot() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/" + kOwnFolder;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/" + kOwnFolder;
    }
    throw LaunchError{messages::Text(messages::Id::NoCacheHome)};
}

void MakeFolders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                CannotWrite(part, errno);
            }
        }
    }
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) {
        ::rmdir(path);
    } else {
        ::unlink(path);
    }
    return 0;
}

void RemoveTree(const std::string& path) {
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Takes the folder's lock shared; -1 when the folder is not (or no longer) there complete.
int HoldFolder(const std::string& folder) {
    const std::string lock = folder + "/" + kLockName;
    const int fd = ::open(lock.c_str(), O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    // A start that removes the folder holds the lock exclusively and renames the folder first:
    // once we hold it shared, the name still leading to our file means the folder stays.
    if (::flock(fd, LOCK_SH) != 0 || !SameFile(fd, lock)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the folders of ours that no running program holds, our own `keep` excepted.
void RemoveUnused(const std::string& root, const std::string& keep) {
    DIR* listing = ::opendir(root.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != keep) {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        const std::string folder = root + "/" + name;
        struct stat status {};
        if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            continue;
        }
        const int fd = ::open((folder + "/" + kLockName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // A temporary folder whose start has not made its lock yet, or died before.
            if (name.rfind(kTemporaryPrefix, 0) == 0 &&
                std::time(nullptr) - status.st_mtime > kStaleSeconds) {
                RemoveTree(folder);
            }
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Renamed before removal: a start that opened the lock meanwhile sees it moved.
            std::string doomed = root + "/" + kTemporaryPrefix + "pryc-XXXXXX";
            if (::mkdtemp(doomed.data()) != nullptr &&
                ::rename(folder.c_str(), doomed.c_str()) == 0) {
                RemoveTree(doomed);
            } else {
                ::rmdir(doomed.c_str());
            }
        }
        ::close(fd);
    }
}

// Unpacks into a temporary folder held by our lock and renames it to `folder`; -1 when another
// start was first (its folder is then used).
int Unpack(int self, const BundleImage& image, const std::string& root, const std::string& folder,
           const std::string& selfPath) {
    std::string temporary = root + "/" + kTemporaryPrefix + image.id + "-XXXXXX";
    if (::mkdtemp(temporary.data()) == nullptr) {
        CannotWrite(root, errno);
    }
    ::chmod(temporary.c_str(), 0755);
    const std::string lock = temporary + "/" + kLockName;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || ::flock(fd, LOCK_SH) != 0) {
        const int error = errno;
        RemoveTree(temporary);
        CannotWrite(temporary, error);
    }
    try {
        UnpackBundle(self, image.payloadOffset, image.payloadSize, temporary, selfPath);
    } catch (...) {
        ::close(fd);
        RemoveTree(temporary);
        throw;
    }
    // Every file was flushed as it was written: a folder under the final name is always whole.
    if (::rename(temporary.c_str(), folder.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        RemoveTree(temporary);
        if (error == EEXIST || error == ENOTEMPTY) {
            return -1;
        }
        CannotWrite(root, error);
    }
    return fd;
}

}  // namespace

std::string PrepareCacheFolder(int self, const BundleImage& image, const std::string& selfPath) {
    const std::string root = CacheRoot();
    MakeFolders(root);
    const std::string folder = root + "/" + image.id;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = HoldFolder(folder);
        if (fd < 0) {
            fd = Unpack(self, image, root, folder, selfPath);
        }
        if (fd >= 0) {
            RemoveUnused(root, image.id);
            return folder;  // fd stays open, without close-on-exec, for the program's lifetime
        }
    }
    throw LaunchError{messages::Fill<messages::Id::CacheChanging>(folder)};
}

}  // namespace launcher
