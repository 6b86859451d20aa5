#include "Update.h"

#include <utility>

#include "OriginalFile.h"

namespace install {

bool PlanUpdate(const Paths& paths, const FileBackup& saved, FilePlan& plan) {
    if (saved.whole || !saved.existed) {
        return false;
    }
    // One pass over the file: the hash of the entry's original, the original bytes of every range
    // the script may write, and whether the file holds an earlier run's bytes.
    OriginalFile::Scan scan =
        OriginalFile(paths.game, saved).ScanWith(SpansOf(plan.script, saved.original.size));
    if (scan.checksum != saved.original.checksum) {
        return false;
    }
    // The saved entry with the scan's ranges, which hold its own.
    plan.backup = FileBackup{saved.name,     saved.existed,   saved.whole,
                             saved.original, saved.installed, std::move(scan.ranges)};
    plan.update = !scan.unchanged;
    return true;
}

void UndoEarlierRun(const std::string& gamePath, const FileBackup& entry) {
    WriteBackOriginal(gamePath, entry);
}

}  // namespace install
