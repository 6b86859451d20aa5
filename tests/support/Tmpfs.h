#pragma once

// A tmpfs mounted for the object's lifetime (POSIX, root only): a small disk that fills up, a
// read-only folder, or a folder whose flushes cost nothing.

#include <sys/mount.h>

#include <filesystem>
#include <string>

class Tmpfs {
public:
    Tmpfs(const std::filesystem::path& where, const std::string& options, unsigned long flags = 0)
        : where_(where) {
        std::filesystem::create_directories(where);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    ~Tmpfs() {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};
