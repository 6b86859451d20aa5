#pragma once

// One run at a time in a folder: a lock that this process holds for as long as the object lives,
// which the system itself drops when the process ends, however it ends, so that a killed run
// never leaves a folder locked. Nothing of it stays behind on disk.
//
// Implemented once per OS family (FolderLockPosix.cpp: flock on a descriptor of the folder
// itself; FolderLockWin32.cpp: a lock file in the folder that goes with its last handle). No OS
// header or type shows here.

#include <cstdint>
#include <optional>
#include <string>

namespace os {

class FolderLock {
public:
    enum class Mode {
        // One holder, and no shared ones beside it: for whoever changes the folder.
        Exclusive,
        // Any number of shared holders, and no exclusive one: for whoever only reads.
        Shared,
    };

    // Takes the lock on `folder` in `mode` without waiting. Empty when someone else (another
    // process, or another lock of this one) holds it in a mode that excludes `mode`. Where the
    // system needs a file for the lock, it is `lockName` in `folder`, made for the lock and gone
    // with it. Raises EInOutError when the folder cannot be locked (a missing folder). A shared
    // lock in a folder where this user may create nothing is taken without a file: nobody who
    // could change the folder is then shut out by this user's reading.
    static std::optional<FolderLock> TryTake(const std::string& folder, const std::string& lockName,
                                             Mode mode);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    static constexpr std::intptr_t kNoHandle = -1;
    explicit FolderLock(std::intptr_t handle) : handle_(handle) {}
    // Gives the lock up with its handle; one per OS family.
    static void Release(std::intptr_t handle) noexcept;

    std::intptr_t handle_ = kNoHandle;
};

}  // namespace os
