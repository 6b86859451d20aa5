#pragma once

// The restore of a game folder from its backup, which the uninstaller runs.

#include <string>

#include "Observer.h"

namespace install {

enum class RestoreOutcome {
    Restored,
    // Nothing to restore: no backup in the game folder; nothing was changed.
    NoBackup,
};

// Gives every file back as the backup holds it, checks each against its checksum, then removes
// the backup. A stale or damaged backup changes nothing and raises an error naming the file that
// does not fit.
RestoreOutcome Restore(const std::string& gameFolder, Observer& observer);

}  // namespace install
