// Waiting out a file that another program holds, on Windows (HeldFiles.h, Os.h).

#include "WindowsApi.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "HeldFiles.h"
#include "Os.h"

namespace os {
namespace {

// The waits double from 50 ms: 50, 100, 200, 400, 800 and 1600 make 3150, and the seventh is cut
// to the 1850 left, for 5000 in all.
constexpr DWORD kFirstWaitMs = 50;
constexpr DWORD kAllWaitsMs = 5000;

// Set per thread by WatchHeldFiles; null means no thread's waits are reported.
thread_local HeldFileWatcher* watcher = nullptr;

// Guards CreatedFiles, which every thread shares; paths are matched byte for byte as given, so
// another spelling of the same file is not found.
std::mutex createdMutex;
std::set<std::string>& CreatedFiles() {
    static std::set<std::string> files;
    return files;
}

bool WasCreatedHere(const std::string& path) {
    const std::lock_guard<std::mutex> lock(createdMutex);
    return CreatedFiles().count(path) != 0;
}

bool IsHold(DWORD error, const std::string& path) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           (error == ERROR_ACCESS_DENIED && WasCreatedHere(path));
}

}  // namespace

void WatchHeldFiles(HeldFileWatcher* newWatcher) {
    watcher = newWatcher;
}

void NoteCreatedFile(const std::string& path) {
    const std::lock_guard<std::mutex> lock(createdMutex);
    CreatedFiles().insert(path);
}

unsigned long RetryWhileHeld(const std::string& path,
                             const std::function<unsigned long()>& attempt) {
    DWORD error = attempt();
    if (error == ERROR_SUCCESS || !IsHold(error, path)) {
        return error;
    }
    // Read once, so the same watcher hears both Waiting and WaitOver.
    HeldFileWatcher* const told = watcher;
    if (told != nullptr) {
        told->Waiting(path);
    }
    DWORD waited = 0;
    DWORD wait = kFirstWaitMs;
    // Ends on success, on an error that is no hold, or once the time is used up; the last error is
    // returned either way.
    while (waited < kAllWaitsMs && IsHold(error, path)) {
        wait = std::min(wait, kAllWaitsMs - waited);
        ::Sleep(wait);
        waited += wait;
        wait *= 2;
        error = attempt();
    }
    if (told != nullptr) {
        told->WaitOver(path);
    }
    return error;
}

// Only the two violations count here, not access denied on a file this process created.
bool IsHeldFileError(const EInOutError& error) {
    return error.SystemError() == ERROR_SHARING_VIOLATION ||
           error.SystemError() == ERROR_LOCK_VIOLATION;
}

}  // namespace os
