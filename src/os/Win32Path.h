#pragma once

// Inside the Windows part of the OS layer only (PathsWin32.cpp defines it).

#include <string>

namespace os {

// `path` (bytes in the ANSI code page) as the -W functions take it, absolute in the "\\?\" form
// that lifts MAX_PATH.
std::wstring LongPath(const std::string& path);

}  // namespace os
