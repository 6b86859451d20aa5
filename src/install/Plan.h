#pragma once

// The plan of an installation: what it will do to each game file, worked out from the scripts
// and one pass over each file before anything is written, so that the backup is complete before
// the first game file changes (inside src/install only).

#include <optional>
#include <vector>

#include "Backup.h"
#include "InOutError.h"
#include "Installer.h"
#include "StepFiles.h"

namespace install {

// What the installation will do to one game file.
struct FilePlan {
    // The file's entry as the backup will hold it (moved into the backup once planned).
    FileBackup backup;
    // The file holds bytes of an earlier run: this run is an update, and the original goes back
    // before the script runs (Update.h).
    bool update = false;
    // A patch step's script.
    StepScript script;
    // A file first changed by this run: read for its hash and ranges as the backup is written.
    std::optional<UnreadRanges> unread;
};

struct InstallationPlan {
    // One plan a step, in the steps' order, up to the first step whose plan failed.
    std::vector<FilePlan> files;
    // That step's failure (a missing script), which the run raises when it comes to the step.
    std::optional<EInOutError> failure;
};

// Plans every step of the installation into `folders` with the backup `saved` (if any). Writes
// nothing.
InstallationPlan PlanInstallation(const Folders& folders, const std::optional<Backup>& saved);

}  // namespace install
