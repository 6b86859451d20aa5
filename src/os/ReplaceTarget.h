#pragma once

// How a copy replaces its target, one per OS family (inside src/os only).

#include <functional>
#include <string>

#include "Os.h"

namespace os {

// Fills a temporary file beside `target` with `fill`, flushes it and renames it over `target`,
// with the system's checks of the target first (a read-only target refused; on Windows one that
// another program holds). The new file takes the old target's permissions, or else those of
// `permissionsOf` (a path; empty for the usual ones). With CopyFlush::kBySystem the POSIX one
// neither flushes the file nor its folder: the rename still replaces the target whole.
void ReplaceTarget(const std::string& target, const std::string& permissionsOf,
                   const std::function<void(File& output)>& fill,
                   CopyFlush flush = CopyFlush::kBeforeReturn);

}  // namespace os
