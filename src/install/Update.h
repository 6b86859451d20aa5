#pragma once

// An update: a game file that an earlier run changed, whose backup entry still fits it, gets its
// original bytes back before this run's script runs, so that the result is what the new int
// folder makes of the original game, not a mix of two translations; the backup keeps the
// originals it holds (inside src/install only).

#include <string>

#include "Backup.h"
#include "Plan.h"
#include "StepFiles.h"

namespace install {

// Plans the patched file at `paths` over its backup entry `saved`: when the file still fits the
// entry, `plan` takes the entry with the original bytes of every range its script may write,
// and is an update when the file holds an earlier run's bytes; true then. False when the file
// no longer fits the entry (changed elsewhere since): the file as it stands is the original.
bool PlanUpdate(const Paths& paths, const FileBackup& saved, FilePlan& plan);

// Gives the game file at `gamePath` the original bytes of `entry` back, before the new script
// runs.
void UndoEarlierRun(const std::string& gamePath, const FileBackup& entry);

}  // namespace install
