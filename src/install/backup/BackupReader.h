#pragma once

// The backup read from its folder (inside src/install only).

#include <optional>
#include <string>

#include "Backup.h"

namespace install {

// The backup of `gameFolder`; empty when there is none. A backup that cannot be read as written,
// that holds an entry the installer would not have written (a name other than the steps' files,
// a patched file's entry that says it was missing or is kept whole), or whose folder is a link
// raises EInOutError::kDamagedBackup.
std::optional<Backup> ReadBackup(const std::string& gameFolder);

// The backup as one read found it, with the bytes it was decoded from: a later read of the same
// bytes takes the decoded backup instead of decoding them again.
struct BackupAsRead {
    std::string bytes;
    std::optional<Backup> backup;
};
// ReadBackup with the bytes kept.
BackupAsRead ReadBackupWithBytes(const std::string& gameFolder);
// ReadBackup again after `earlier`: its backup when the file still holds its bytes.
std::optional<Backup> ReadBackupAgain(const std::string& gameFolder, BackupAsRead earlier);

}  // namespace install
