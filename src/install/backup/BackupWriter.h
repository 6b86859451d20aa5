#pragma once

// The backup written into its folder, durably (inside src/install only).

#include <string>
#include <vector>

#include "Backup.h"

namespace install {

// Writes `backup` durably (Backup.h) into the backup folder, which exists (BackupFolderMade,
// CreateBackupFolder), and flushes the folder's entry.
// The entries that `unread` names are read from their files as they are written, and get their
// hashes filled in.
void WriteBackup(const std::string& gameFolder, Backup& backup,
                 const std::vector<UnreadRanges>& unread = {});

}  // namespace install
