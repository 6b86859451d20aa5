#pragma once

// The plan of an installation: what it will do to each game file, worked out from the scripts
// and one pass over each file before anything is written, so that the backup is complete before
// the first game file changes (inside src/install only).

#include <optional>
#include <vector>

#include "Backup.h"
#include "InOutError.h"
#include "Installer.h"
#include "StepRules.h"

namespace install {

struct InstallationPlan {
    // One plan a step, in the steps' order, up to the first step whose plan failed.
    std::vector<FilePlan> files;
    // That step's failure (a missing script), which the run raises when it comes to the step.
    std::optional<EInOutError> failure;
};

// Plans every step of the installation into `folders` with the backup `saved` (if any), each by
// its kind. Writes nothing.
InstallationPlan PlanInstallation(const RunInputs& folders, const std::optional<Backup>& saved);

}  // namespace install
