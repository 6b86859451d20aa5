#pragma once

// The backup written into its folder, durably (inside src/install only).

#include <string>
#include <vector>

#include "Backup.h"

namespace install {

// Writes `backup` durably (see above), creating the folder when needed and flushing its entry.
// The entries that `unread` names are read from their files as they are written, and get their
// hashes filled in.
void WriteBackup(const std::string& gameFolder, Backup& backup,
                 const std::vector<UnreadRanges>& unread = {});

}  // namespace install
