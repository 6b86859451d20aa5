// os::File on POSIX systems.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "CopyWay.h"
#include "Mutation.h"
#include "Os.h"
#include "PosixError.h"
#include "PosixPath.h"

namespace os {
namespace {

int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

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

}  // namespace

File File::Open(const std::string& path, Access access) {
    const std::string resolved = ResolveLastName(path);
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
    int fd = -1;
    bool created = false;
    // A file that is replaced is created afresh where there is none, so that what is new can take
    // its folder's owner (root installing into a player's folder); an existing one keeps its own.
    // A file removed or made in between is met on the next try.
    bool create = access == Access::Replace;
    for (int attempt = 0; attempt < 4; ++attempt) {
        do {
            fd = ::open(resolved.c_str(), create ? flags | O_EXCL : flags & ~O_CREAT, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            created = create;
            break;
        }
        if (access != Access::Replace || errno != (create ? EEXIST : ENOENT)) {
            break;
        }
        create = !create;
    }
    if (fd < 0) {
        throw OpenError(errno, resolved);
    }
    File file(fd);
    if (created) {
        GiveOwnerOfFolder(fd, resolved);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw ErrnoError("fstat", EInOutError::kAccessDenied);
    }
    // A folder is no file; and root may write anything, so the read-only mark is ours to honour.
    const bool writes = access != Access::ReadShared;
    if (S_ISDIR(info.st_mode) || (writes && IsMarkedReadOnly(info))) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    // An empty file is left alone: ext4 takes a truncation, even of nothing, for a file being
    // replaced and writes it out as soon as it is closed, which the next flush of any file then
    // waits for (tens of milliseconds for the Linux program's uninstaller copy).
    if (access == Access::Replace && info.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        throw ErrnoError("ftruncate", EInOutError::kAccessDenied);
    }
    return file;
}

void File::Release(std::intptr_t handle) noexcept {
    ::close(Descriptor(handle));
}

void File::Close() {
    const int fd = Descriptor(handle_);
    handle_ = kNoHandle;
    if (::close(fd) != 0 && errno != EINTR) {
        throw ErrnoError("close", EInOutError::kAccessDenied);
    }
}

std::int64_t File::Size() const {
    struct stat info {};
    if (::fstat(Descriptor(handle_), &info) != 0) {
        throw ErrnoError("fstat", EInOutError::kAccessDenied);
    }
    return static_cast<std::int64_t>(info.st_size);
}

void File::Seek(std::int64_t offset) {
    if (::lseek(Descriptor(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw ErrnoError("lseek", EInOutError::kAccessDenied);
    }
}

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

std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const {
    if (offset < 0) {
        throw ErrorFromSystem(EINVAL);
    }
    std::size_t total = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (total < count) {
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
            if (total > 0 && (errno == ENOSPC || errno == EDQUOT)) {
                break;  // report the short write; the caller knows where it stopped
            }
            throw ErrnoError("pwrite", EInOutError::kDiskFull);
        }
        if (done == 0) {
            break;
        }
        total += static_cast<std::size_t>(done);
    }
    return total;
}

std::int64_t File::CopyTo(File& output, std::int64_t count) {
    std::int64_t copied = 0;
#ifdef __linux__
    // Each call asks for at most 1 GiB: the system copies no more at once.
    constexpr std::int64_t kMostAtOnce = std::int64_t{1} << 30;
    // Only what the file holds by its size, so that every call writes something, as every write
    // of the buffer does; the rest, if it grew or its size says nothing (/proc), by the buffer.
    const int input = Descriptor(handle_);
    struct stat info {};
    const off_t position = ::lseek(input, 0, SEEK_CUR);
    const std::int64_t held = ::fstat(input, &info) == 0 && S_ISREG(info.st_mode) && position >= 0
                                  ? std::max<std::int64_t>(info.st_size - position, 0)
                                  : 0;
    const std::int64_t inside = CopyInsideSystemAllowed() ? std::min(count, held) : 0;
    while (copied < inside) {
        NoteMutation();
        const ssize_t done =
            ::copy_file_range(input, nullptr, Descriptor(output.handle_), nullptr,
                              static_cast<std::size_t>(std::min(inside - copied, kMostAtOnce)), 0);
        if (done > 0) {
            copied += done;
            continue;
        }
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
            // The disk, not the way of copying: a write would meet the same.
            throw ErrnoError("copy_file_range", EInOutError::kDiskFull);
        }
        // Anything else is the buffer's: a system or a pair of file systems without the call
        // (ENOSYS, EXDEV, EINVAL, EOPNOTSUPP), or an end before the size (the file shrank).
        // Both positions stand where the copy stopped; the buffer's reads and writes say what is
        // really wrong, if anything is.
        break;
    }
#endif
    return copied + CopyThroughBuffer(*this, output, count - copied);
}

void File::Flush() {
    NoteMutation();
    if (::fsync(Descriptor(handle_)) != 0) {
        throw ErrnoError("fsync", EInOutError::kDiskFull);
    }
}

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
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(offset + count) > limit.rlim_cur) {
        throw ErrorFromSystem(EFBIG);
    }
#ifdef FALLOC_FL_KEEP_SIZE
    const int fd = Descriptor(handle_);
    int result;
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                             static_cast<off_t>(count));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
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

}  // namespace os
