#include "UninstallerCopy.h"

#include <limits>

#include "Fingerprint.h"
#include "Os.h"
#include "Payload.h"

namespace install {
namespace {

// Puts the program into the backup folder as the uninstaller `target`. The translation a program
// carries stays out of it: the uninstaller needs none, and an earlier run's copy is the same
// program whatever translation it carried.
void CopyUninstaller(const RunInputs& folders, const std::string& target, bool existed) {
    if (target == folders.program) {
        return;
    }
    // The program's own bytes: up to its payload, when it carries one, else the whole file.
    const std::int64_t size =
        folders.payload ? folders.payload->programSize : std::numeric_limits<std::int64_t>::max();
    // A copy that is already there (a second run of the same program) is left as it is.
    // Not flushed: the Linux program carries its libraries (tens of megabytes), whose flush
    // would cost more than the whole run. Nothing depends on it surviving a crash: the backup is
    // flushed, any copy of the installer restores from it, and a damaged copy (its fingerprint
    // differs) is copied anew by the next run.
    if (!existed || FingerprintOf(target) != FingerprintOfStart(folders.program, size)) {
        os::CopyFileOver(folders.program, target, size, os::CopyFlush::kBySystem);
    }
}

}  // namespace

std::string UninstallerName(const std::string& programPath) {
    const std::string suffix = ".exe";
    const bool exe =
        programPath.size() >= suffix.size() &&
        os::SameNameIgnoringCase(
            std::string_view(programPath).substr(programPath.size() - suffix.size()), suffix);
    return kUninstallerNames[exe ? 1 : 0];
}

std::string PutUninstaller(const RunInputs& folders, const std::string& backupFolder) {
    const std::string target = backupFolder + UninstallerName(folders.program);
    const bool existed = os::FileExists(target);
    CopyUninstaller(folders, target, existed);
    return existed ? std::string() : target;
}

}  // namespace install
