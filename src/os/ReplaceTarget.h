#pragma once

// How a file of ours is replaced: once for every system, with each system's checks of the
// target (inside src/os only).

#include <functional>
#include <string>

#include "Os.h"

namespace os {

// Writes `target` through a temporary file beside it ("<target>.tmp", one left by an interrupted
// run removed first): filled by `fill`, flushed, handed to `beforeRename` when it is set (the
// permissions, on POSIX), renamed over `target`, and the folder flushed. With
// CopyFlush::kBySystem neither the file nor its folder is flushed: the rename still replaces the
// target whole. On failure the temporary file is removed and the target is as it was.
// WriteFileDurably and ReplaceTarget both write this way.
void WriteDurably(const std::string& target, const std::function<void(File&)>& fill,
                  const std::function<void(const std::string& temporary)>& beforeRename,
                  CopyFlush flush = CopyFlush::kBeforeReturn);

// WriteDurably with the system's checks of the target first (a read-only target refused; on
// Windows one that another program holds). The new file takes the old target's permissions, or
// else those of `permissionsOf` (a path; empty for the usual ones). The POSIX one passes `flush`
// on; the Windows one always flushes.
void ReplaceTarget(const std::string& target, const std::string& permissionsOf,
                   const std::function<void(File& output)>& fill,
                   CopyFlush flush = CopyFlush::kBeforeReturn);

}  // namespace os
