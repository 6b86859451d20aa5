#pragma once

// The state of a game folder: each game file's release and state, for vorna-int check, the
// command line and the windows. Only reads.

#include <string>
#include <vector>

#include "RunInputs.h"

// The dry run's judgement of a file by its script alone (DryRun.h).
namespace patch {
enum class ScriptVerdict;
}  // namespace patch

namespace install {

// Which release of the game a patched file is of, by its original (ScriptChoice.h).
struct FileRelease {
    enum class Fit {
        // No list names the file (or it is missing, or a kind that serves every release): the
        // int folder's own script.
        Unlisted,
        // A listed original is the file's original.
        Original,
        // A listed script has translated the file, which has no backup.
        Translated,
        // The lists name the file and nothing of them fits.
        None,
        // The backup gives back an original that no list names.
        BackupNotServed,
    };
    Fit fit = Fit::Unlisted;
    // The release folder ("gog"); empty for the int folder's own.
    std::string release;
};

// The release each step's file in `folders.game` is of, in the step table's order, the folder's
// backup read for the originals it gives back; what vorna-int check reports. Only reads. Raises
// kDamagedBackup for a backup the installer would not have written, kDamagedInstaller for a list
// that cannot be read.
std::vector<FileRelease> GameFileReleases(const RunInputs& folders);

enum class FileState {
    Original,
    Translated,
    PartlyTranslated,
    ChangedElsewhere,
    Missing,
    // The translation's lists name the file, and none of their originals nor scripts fits it.
    UnknownRelease,
};

// "original", "translated", "partly translated", "changed elsewhere", "missing", "unknown
// release".
const char* FileStateName(FileState state);

// The state of a file as the dry run of its script alone judges it (DryRun.h), without a backup.
FileState FileStateOfVerdict(patch::ScriptVerdict verdict);

struct FileStatus {
    // The game file's name as the installer names it: "vorna.dat", "vornam.exe", "qorgen.dat",
    // "sound.ltx".
    std::string name;
    FileState state = FileState::Missing;
    // The release folder whose original or script the file fits ("gog"); empty for the int
    // folder's own, and where no list names the file.
    std::string release;
};

// The state of each of the four game files, in the order the run changes them. With a backup, a
// file is judged against the original the backup rebuilds: `changed elsewhere` when it does not
// fit, `original` or `translated` (what the scripts make of that original) when it is either, and
// `partly translated` otherwise (an interrupted run, or the translation of an older int folder).
// Without one, by the dry run of the scripts alone; a sound.ltx that is not the int folder's then
// counts as the original. A file that the translation's lists name is judged by the script of
// the release it is of (`release`), or is `unknown release` when none fits. A missing script
// raises its error.
std::vector<FileStatus> InspectFolder(const RunInputs& folders);

}  // namespace install
