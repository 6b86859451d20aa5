#pragma once

// Looking at places that other programs' records name (the game finder's view of the disk):
// read only, bounded, and never raising. Any such place may be a stale library on a missing
// drive, a file where a folder was expected, a link loop, or a network mount that does not
// answer; each call gives "nothing there" for what it cannot use.
//
// Implemented per OS family (ProbePosix.cpp, ProbeWin32.cpp) over what both share (Probe.cpp).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace os {

// Whether `path` is a regular file (links followed); its last name matched as File::Open matches
// it.
bool IsRegularFile(const std::string& path);

// Whether `path` is a folder (links followed).
bool IsFolderAt(const std::string& path);

// The folder's own path with every link resolved, without a trailing separator (on Windows in
// one letter case, as two spellings of one folder compare equal); empty when `path` is no folder
// or cannot be resolved (a link loop, a name too long).
std::string RealFolderPath(const std::string& path);

// The file's bytes when it is a regular file of at most `limit` bytes; nothing otherwise.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit);

// The names of the entries of `folder` (files, folders, links), sorted by byte value, at most
// `limit` of them; empty when it cannot be read.
std::vector<std::string> EntriesIn(const std::string& folder, std::size_t limit);

// The value of the environment variable `name`; empty when it is unset.
std::string EnvironmentValue(const char* name);

// Tests only: when the environment variable VORNA_TEST_SILENT_PATH names a path, every call
// above on that path or below it waits for ever, as a call on a network mount that stopped
// answering does. Read once, at the first call.
void WaitIfSilent(const std::string& path);

}  // namespace os
