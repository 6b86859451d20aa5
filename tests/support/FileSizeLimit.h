#pragma once

// Lowers the file size limit for the object's lifetime (POSIX). The signal a write past it
// raises is ignored, so that the write fails with EFBIG instead of ending the test program.

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &saved_) == 0) {
            rlimit limit = saved_;
            limit.rlim_cur = bytes;
            applied_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }
    ~FileSizeLimit() {
        if (applied_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        }
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit holds: a test that depends on it checks this first.
    bool Applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
    void (*previousHandler_)(int) = nullptr;
};
