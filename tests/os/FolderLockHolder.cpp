// A process that takes a folder's lock and keeps it until it is killed, for FolderLockTest.
//
//   folder_lock_holder FOLDER exclusive|shared READY_FILE
//
// Writes READY_FILE once it holds the lock; exits 3 when the lock is held by someone else.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "FolderLock.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const std::string mode = argv[2];
    const auto lock = os::FolderLock::TryTake(
        argv[1], "test.lock",
        mode == "shared" ? os::FolderLock::Mode::Shared : os::FolderLock::Mode::Exclusive);
    if (!lock) {
        return 3;
    }
    std::ofstream(argv[3]) << "held\n";
    // Long enough for any test; a test that dies without killing it still sees it end.
    std::this_thread::sleep_for(std::chrono::minutes(10));
    return 0;
}
