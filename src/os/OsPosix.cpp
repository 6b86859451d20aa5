// POSIX implementation of Os.h (Linux and other Unix-like systems).

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "Mutation.h"
#include "Os.h"
#include "ReplaceTarget.h"

namespace os {
namespace {

// handle_ keeps the descriptor widened to intptr_t; this narrows it back for the system calls, so
// kNoHandle comes out as -1.
int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Folds only the bytes A to Z to a to z, one byte at a time. Other bytes, those of 128 and up too,
// must be equal. "VORNA.DAT" thus equals "vorna.dat", and names of different length never match.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// lstat does not follow links, so a dangling symbolic link counts as existing and no case search
// is made for its name.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// stat follows links, so a link that leads to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Splits "dir/name" into "dir/" and "name"; a bare name has the folder "".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    // Splits at the last '/' only: "games/vorna/a.dat" gives "games/vorna/" and "a.dat"; a path
    // ending in '/' gives an empty name.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

// The name of the single entry of `folder` that equals `name` but for letter case; empty when
// there is none, or more than one and so no way to tell which the user meant.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    // An empty folder stands for the current one. A folder that cannot be listed yields no match,
    // so the caller keeps the name as given.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string found;
    int matches = 0;
    // Every entry is read, without stopping at the first match, because a second match must empty
    // the result: with "Vorna.dat" and "VORNA.DAT" both present, a search for "vorna.dat" counts 2
    // and returns "".
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != ".." && EqualIgnoringCase(entryName, name)) {
            found = entryName;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? found : std::string();
}

// `path` itself when it exists, otherwise with its last name matched without regard to case.
std::string ResolveLastName(const std::string& path) {
    // The exact name is tried first, so an existing file never depends on a folder listing; only a
    // missing one costs a scan.
    if (Exists(path)) {
        return path;
    }
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    // A path ending in '/' has no last name to match.
    if (name.empty()) {
        return path;
    }
    const std::string entry = FindEntryIgnoringCase(folder, name);
    return entry.empty() ? path : folder + entry;
}

// The error of the failed `call`, from errno. A call that fails without setting it still says
// what failed, with `code`, the table's code for the operation.
EInOutError ErrnoError(const char* call, int code) {
    // Reads errno here, so it must be called straight after the failed call, before anything else
    // can change errno.
    return ErrorOfFailedCall(call, errno, code);
}

// ENOENT is reported as an invalid file name when the folder part is not an existing folder:
// opening "nodir/x.dat" with nodir missing. A bare name, or one in an existing folder, stays "file
// not found".
EInOutError OpenError(int error, const std::string& path) {
    if (error == ENOENT) {
        std::string folder;
        std::string name;
        SplitPath(path, folder, name);
        if (!folder.empty() && !IsFolder(folder)) {
            return EInOutError::Mapped(EInOutError::kInvalidFilename, error);
        }
    }
    return ErrorOfFailedCall("open", error, EInOutError::kFileNotFound);
}

// Read-only means that none of the owner, group and other write bits is set; a file writable by
// its group alone is not marked.
bool IsMarkedReadOnly(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

// Several errno values fold into one code of the table; Mapped keeps the system's number beside
// it.
EInOutError ErrorFromSystem(int systemError) {
    switch (systemError) {
        case ENOENT:
            return EInOutError::Mapped(EInOutError::kFileNotFound, systemError);
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return EInOutError::Mapped(EInOutError::kInvalidFilename, systemError);
        case EMFILE:
        case ENFILE:
            return EInOutError::Mapped(EInOutError::kTooManyOpenFiles, systemError);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return EInOutError::Mapped(EInOutError::kAccessDenied, systemError);
        case ENOSPC:
        case EDQUOT:
            return EInOutError::Mapped(EInOutError::kDiskFull, systemError);
        default:
            // The number is the system's own; it may collide with a code of the table (EIO is 5),
            // so the message must not come from the table.
            return EInOutError::Unmapped(systemError);
    }
}

// Only the last name is matched without regard to case; the folders leading to it must already be
// spelled as on disk.
File File::Open(const std::string& path, Access access) {
    const std::string resolved = ResolveLastName(path);
    // O_CLOEXEC keeps the descriptor out of programs that StartProgram starts.
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::ReadShared:
            flags |= O_RDONLY;
            break;
        case Access::Update:
            flags |= O_RDWR;
            break;
        case Access::Replace:
            flags |= O_RDWR | O_CREAT;  // truncated below, once the read-only mark is checked
            NoteMutation();
            break;
    }
    int fd;
    // Retried on EINTR. The mode 0644 applies only when O_CREAT creates the file, and the
    // process's umask narrows it.
    do {
        fd = ::open(resolved.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw OpenError(errno, resolved);
    }
    // Wrapped at once, so that each throw below closes the descriptor through File's destructor.
    File file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw ErrnoError("fstat", EInOutError::kAccessDenied);
    }
    // A folder is no file; and root may write anything, so the read-only mark is ours to honour.
    const bool writes = access != Access::ReadShared;
    if (S_ISDIR(info.st_mode) || (writes && IsMarkedReadOnly(info))) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    // Emptied only after the folder and read-only checks. O_TRUNC in the flags would empty a
    // refused read-only file before it was refused.
    if (access == Access::Replace && ::ftruncate(fd, 0) != 0) {
        throw ErrnoError("ftruncate", EInOutError::kAccessDenied);
    }
    return file;
}

void File::Release(std::intptr_t handle) noexcept {
    ::close(Descriptor(handle));
}

// handle_ is cleared before close, so after a failure the destructor does not close the number
// again. EINTR is neither raised nor retried, because a retry could close a descriptor that
// another open has reused.
void File::Close() {
    const int fd = Descriptor(handle_);
    handle_ = kNoHandle;
    if (::close(fd) != 0 && errno != EINTR) {
        throw ErrnoError("close", EInOutError::kAccessDenied);
    }
}

// The file's current size from fstat, independent of the file position.
std::int64_t File::Size() const {
    struct stat info {};
    if (::fstat(Descriptor(handle_), &info) != 0) {
        throw ErrnoError("fstat", EInOutError::kAccessDenied);
    }
    return static_cast<std::int64_t>(info.st_size);
}

// Absolute from the start of the file; a negative offset makes lseek fail, and that failure is
// raised.
void File::Seek(std::int64_t offset) {
    if (::lseek(Descriptor(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw ErrnoError("lseek", EInOutError::kAccessDenied);
    }
}

// One read call, retried only on EINTR. It may return fewer than `count` bytes before the end;
// only 0 means the end.
std::size_t File::Read(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t done = ::read(Descriptor(handle_), buffer, count);
        if (done >= 0) {
            return static_cast<std::size_t>(done);
        }
        if (errno != EINTR) {
            throw ErrnoError("read", EInOutError::kReadBeyondEnd);
        }
    }
}

// The hook is noted even for a zero count. A short write is returned, not raised; WriteAll loops
// on it.
std::size_t File::Write(const void* buffer, std::size_t count) {
    NoteMutation();
    for (;;) {
        const ssize_t done = ::write(Descriptor(handle_), buffer, count);
        if (done >= 0) {
            return static_cast<std::size_t>(done);
        }
        if (errno != EINTR) {
            throw ErrnoError("write", EInOutError::kDiskFull);
        }
    }
}

// Example: for a count of 100 with 60 bytes left at `offset`, the first pread gives 60 and the
// next gives 0, so 60 is returned.
std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const {
    if (offset < 0) {
        throw ErrorFromSystem(EINVAL);
    }
    std::size_t total = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (total < count) {
        // Each pread starts at offset + total, so the file position is never touched and a partial
        // read resumes where it stopped.
        const ssize_t done = ::pread(Descriptor(handle_), bytes + total, count - total,
                                     static_cast<off_t>(offset) + static_cast<off_t>(total));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ErrnoError("pread", EInOutError::kReadBeyondEnd);
        }
        if (done == 0) {
            break;
        }
        total += static_cast<std::size_t>(done);
    }
    return total;
}

// The hook is noted before the offset is checked, so it also sees a call that is then refused.
std::size_t File::WriteAt(std::int64_t offset, const void* buffer, std::size_t count) {
    NoteMutation();
    if (offset < 0) {
        throw ErrorFromSystem(EINVAL);
    }
    std::size_t total = 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (total < count) {
        const ssize_t done = ::pwrite(Descriptor(handle_), bytes + total, count - total,
                                      static_cast<off_t>(offset) + static_cast<off_t>(total));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A full disk with nothing written is raised as "Disk full"; a full disk after some
            // bytes returns that short count instead.
            if (total > 0 && (errno == ENOSPC || errno == EDQUOT)) {
                break;  // report the short write; the caller knows where it stopped
            }
            throw ErrnoError("pwrite", EInOutError::kDiskFull);
        }
        // pwrite returning 0 for a non-zero count ends the loop rather than spinning; the caller
        // sees a short count.
        if (done == 0) {
            break;
        }
        total += static_cast<std::size_t>(done);
    }
    return total;
}

// fsync pushes this file's data and its own metadata; its entry in the folder needs FlushFolder.
void File::Flush() {
    NoteMutation();
    if (::fsync(Descriptor(handle_)) != 0) {
        throw ErrnoError("fsync", EInOutError::kDiskFull);
    }
}

// A count of zero or less reserves nothing and returns before the offset is checked.
void File::Reserve(std::int64_t offset, std::int64_t count) {
    if (count <= 0) {
        return;
    }
    if (offset < 0) {
        throw ErrorFromSystem(EINVAL);
    }
    // The limit on a file's size holds for writes, not for a reservation: a write it would refuse
    // has to show here.
    rlimit limit{};
    // Example: with a 1 MiB limit, offset 900 KiB and count 200 KiB end past it, so EFBIG is
    // raised before anything is allocated. When getrlimit fails, the check is skipped.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(offset + count) > limit.rlim_cur) {
        throw ErrorFromSystem(EFBIG);
    }
#ifdef FALLOC_FL_KEEP_SIZE
    const int fd = Descriptor(handle_);
    int result;
    // FALLOC_FL_KEEP_SIZE allocates blocks past the end while st_size stays, so Size() still
    // reports the old length. The call is retried on EINTR.
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                             static_cast<off_t>(count));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is saved before fstat and ftruncate, which may overwrite it.
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT) {
            // A reservation cut short may keep what it got past the end; a truncation to the
            // file's own size gives that back, so that the disk is as full as it was.
            struct stat info {};
            if (::fstat(fd, &info) == 0) {
                (void)::ftruncate(fd, info.st_size);
            }
        }
        throw ErrorOfFailedCall("fallocate", error, EInOutError::kDiskFull);
    }
#else
    // No reservation that keeps the size (posix_fallocate grows the file).
    throw ErrorFromSystem(EOPNOTSUPP);
#endif
}

// The hook is noted before the size is checked. ftruncate cuts the file or extends it with zero
// bytes; the file position is not moved.
void File::Resize(std::int64_t size) {
    NoteMutation();
    if (size < 0) {
        throw ErrorFromSystem(EINVAL);
    }
    int result;
    do {
        result = ::ftruncate(Descriptor(handle_), static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throw ErrnoError("ftruncate", EInOutError::kDiskFull);
    }
}

char PathSeparator() {
    return '/';
}

// Walks `relative` one name at a time, keeping each name that exists and otherwise taking the
// single entry that differs in case. Example: "/g/" with "DATA/Vorna.dat" and "data/VORNA.DAT" on
// disk gives "/g/data/VORNA.DAT".
std::string ResolveIgnoringCase(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    std::size_t start = 0;
    // With `<=` a relative path that is empty or ends in '/' still yields a final empty name.
    // Empty names, as in "a//b", are kept as they are.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        const std::string name = relative.substr(start, end - start);
        const bool last = end == relative.size();
        if (!name.empty() && !Exists(path + name)) {
            const std::string entry = FindEntryIgnoringCase(path, name);
            if (entry.empty()) {
                // Everything from the missing name on is appended unchanged, since nothing below a
                // missing folder can be matched.
                return path + relative.substr(start);  // missing: let the caller's open say so
            }
            path += entry;
        } else {
            path += name;
        }
        // `last` is tested before '/' is appended, so the result ends in '/' only when `relative`
        // does.
        if (last) {
            break;
        }
        path += '/';
        start = end + 1;
    }
    return path;
}

// stat follows links, so a link to a file counts and a dangling link does not; a folder gives
// false.
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(ResolveLastName(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

// The folder part of `path` ("dir/" or "" for a bare name).
std::string FolderOf(const std::string& path) {
    // Only '/' splits here; a bare name such as "a.dat" gives "", which FlushFolder opens as ".".
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    return folder;
}

}  // namespace

// Order: check the target and pick the mode, remove a stale temporary, fill, flush, close, chmod,
// rename, flush the folder. The rename comes only after the data is on disk, and a throw before it
// removes the temporary and leaves the target as it was.
void ReplaceTarget(const std::string& target, const std::string& permissionsOf,
                   const std::function<void(File& output)>& fill) {
    const std::string resolved = ResolveLastName(target);
    struct stat info {};
    mode_t mode = 0644;
    if (::stat(resolved.c_str(), &info) == 0) {
        // Root may replace anything: the read-only mark is ours to honour, as File::Open does.
        if (S_ISDIR(info.st_mode) || IsMarkedReadOnly(info)) {
            throw EInOutError(EInOutError::kAccessDenied);
        }
        // An existing target keeps all of its mode bits (07777: setuid, setgid and sticky too).
        // From `permissionsOf` only the 0777 bits are taken; with neither, 0644 stays.
        mode = info.st_mode & 07777;
    } else if (!permissionsOf.empty() &&
               ::stat(ResolveLastName(permissionsOf).c_str(), &info) == 0) {
        mode = info.st_mode & 0777;
    }
    // A temporary file left by an interrupted copy is of no use.
    const std::string temporary = resolved + ".tmp";
    ::unlink(temporary.c_str());
    try {
        File output = File::Open(temporary, File::Access::Replace);
        fill(output);
        output.Flush();
        output.Close();
        // Set explicitly after Close, because the 0644 given to open is narrowed by the umask;
        // this gives the chosen mode regardless.
        if (::chmod(temporary.c_str(), mode) != 0) {
            throw ErrnoError("chmod", EInOutError::kAccessDenied);
        }
        RenameOver(temporary, resolved);
        FlushFolder(FolderOf(resolved));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

bool FolderExists(const std::string& path) {
    return IsFolder(path);
}

// lstat looks at the entry itself rather than where it leads; a missing path gives false.
bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// EEXIST is accepted only when a folder is there (a link to a folder included, since IsFolder
// follows links); a file of that name is raised. The mode 0755 is narrowed by the umask.
void CreateFolder(const std::string& path) {
    NoteMutation();
    if (::mkdir(path.c_str(), 0755) != 0) {
        const int error = errno;
        if (error == EEXIST && IsFolder(path)) {
            return;
        }
        throw ErrorOfFailedCall("mkdir", error, EInOutError::kAccessDenied);
    }
}

// A folder that still holds entries makes rmdir fail, and that failure is raised.
void RemoveFolder(const std::string& path) {
    NoteMutation();
    if (::rmdir(path.c_str()) != 0) {
        throw ErrnoError("rmdir", EInOutError::kAccessDenied);
    }
}

// A missing file returns false; errno is tested straight after unlink, before anything can change
// it.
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

// rename replaces an existing target in one step; the result is on stable storage only after
// FlushFolder.
void RenameOver(const std::string& source, const std::string& target) {
    NoteMutation();
    if (::rename(source.c_str(), target.c_str()) != 0) {
        throw ErrnoError("rename", EInOutError::kAccessDenied);
    }
}

// O_DIRECTORY makes the open fail when `folder` is not a folder. errno is saved before close,
// which could change it, and an empty folder means ".".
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

// lstat does not follow links, so a link is listed as a file even when it leads to a folder.
// Entries whose lstat fails, such as files removed meanwhile, are skipped.
std::vector<std::string> FilesIn(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        throw ErrnoError("opendir", EInOutError::kFileNotFound);
    }
    // A '/' is added only when the folder lacks one, so names join with exactly one separator.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name != "." && name != ".." && ::lstat((prefix + name).c_str(), &info) == 0 &&
            !S_ISDIR(info.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // std::string's operator< compares bytes, giving the byte-value order that Os.h promises.
    std::sort(names.begin(), names.end());
    return names;
}

// readlink neither ends the name with a NUL nor says when it cut it short. A length equal to the
// buffer may be cut, so the buffer doubles (4096 to 8192 for a PATH_MAX of 4096) and the call is
// repeated.
std::string ExecutablePath() {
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

// rfind('/') + 1 keeps the trailing '/'; a path without any '/' gives npos + 1, which is 0, and so
// an empty folder.
std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/') + 1);
}

// HOME comes first, and an empty value is skipped; then the password database entry of the real
// user; "/" when both fail.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return "/";
}

// Backslashes become '/' first, and a path without a drive letter is returned as it is.
// "C:\\vorna\\" gives drive 'c' and "/vorna/", so "<home>/.wine/drive_c/vorna/"; a bare "c:" gives
// ".../drive_c/".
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

// getcwd ends the name with a NUL inside the PATH_MAX buffer, and the string is cut at that first
// NUL.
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

// IsFolder follows links, so links to folders are listed. Only "." and ".." are skipped, which
// keeps names starting with a dot.
std::vector<std::string> Subfolders(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        throw ErrnoError("opendir", EInOutError::kFileNotFound);
    }
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && IsFolder(prefix + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// /proc/self/mounts writes blanks and backslashes in names as octal escapes ("\040").
std::string UnescapeMountField(const std::string& field) {
    // Decodes a backslash followed by three octal digits: "\040" is 0*64 + 4*8 + 0 = 32, a blank,
    // and "\134" is 1*64 + 3*8 + 4 = 92, a backslash. Any other backslash is copied as it stands.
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

// Each line gives the device and the mount point; getline drops the rest. The set removes
// duplicate mount points and sorts them. When the table cannot be read, only "/" is returned.
std::vector<std::string> Volumes() {
    std::set<std::string> mounts;
    std::ifstream table("/proc/self/mounts");
    std::string device, mountPoint, rest;
    while (table >> device >> mountPoint && std::getline(table, rest)) {
        // Only file systems on a device hold user folders; proc, sysfs, tmpfs and the like do not.
        if (device.rfind("/dev/", 0) == 0) {
            const std::string point = UnescapeMountField(mountPoint);
            // "/" is left out of the set here, because the list puts it first on its own.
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
