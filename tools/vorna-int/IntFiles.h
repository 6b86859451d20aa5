#pragma once

// The file access the commands share. The four files of an `int` folder and the game file each
// one patches are the installation's own step table (InstallSteps.h).

#include <string>
#include <string_view>

#include "Steps.h"

namespace vorna_int {

// `folder` with a trailing separator, `name` matched in it without regard to case.
std::string PathIn(const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
// Writes `bytes` to a new file at `path`, flushed to the disk; raises EInOutError.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace vorna_int
