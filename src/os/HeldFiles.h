#pragma once

// Inside the Windows part of the OS layer only (HeldFilesWin32.cpp defines it): the one place
// where an operation on a file that another program holds for a moment (a virus scanner looking
// at a file just written, the game closing) waits and tries again.

#include <functional>
#include <string>

namespace os {

// Calls `attempt`, which makes one system call on `path` and returns its error number (0 for
// success), again while it fails with a sharing or lock violation, or with access denied on a
// file this process created (what a scanner's hold on a new file gives): after about 50 ms, then
// twice as long each time, for about 5 s in all, telling the calling thread's HeldFileWatcher.
// Returns the last error number (0 once it succeeded).
unsigned long RetryWhileHeld(const std::string& path,
                             const std::function<unsigned long()>& attempt);

// The file at `path` was created by this process: access denied on it counts as a hold.
void NoteCreatedFile(const std::string& path);

}  // namespace os
