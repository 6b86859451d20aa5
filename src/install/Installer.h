#pragma once

// The installation as one plan that the main window, the command line and the uninstaller run:
// which script patches which game file with which routine, the copy of the sound file, the backup
// that makes the translation reversible, the restore, and the state of a game folder.
//
// It speaks to the user only through the observer its caller passes; failures are raised as
// EInOutError, as everywhere else in the installer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PatchReporter.h"

// The dry run's judgement of a file by its script alone (DryRun.h).
enum class ScriptVerdict;

namespace install {

// The translation a one-file installer carries (Payload.h: its format, its reader and writer).
struct Payload;
// What a run is given read ahead (ReadAhead.h).
class ReadAhead;

// What a run tells its caller while it works.
class Observer : public PatchReporter {
public:
    // A step begins: "Upravuji soubor VORNA.DAT" and so on (code page 1250 bytes). The window
    // shows it as its status line and repaints at once; the command line may print it.
    virtual void StepStarted(const std::string& status) = 0;
};

// Where a run finds its files. Both folders end in a path separator.
struct Folders {
    std::string game;
    // The folder holding vorna.int, vornam.int, qorgen.int and sound.int.
    std::string scripts;
    // The running program's path. When set, Install copies it into the backup folder as the
    // uninstaller (UninstallerName()) before any game file changes: the program up to its
    // payload when it carries one.
    std::string program;
    // The translation the program carries; when set, the four files are read from it and the
    // scripts folder is not looked at.
    std::shared_ptr<const Payload> payload;
    // The release folder whose script each step takes, in the step table's order ("" for the
    // int folder's own, "gog" for the int folder's gog/): chosen by each file's original
    // (ChooseScripts, ScriptChoice.h). Empty: every step takes the int folder's own script.
    std::vector<std::string> releases;
    // The scripts and the backup FoldersOfProgram read while it hashed the originals, which the
    // run takes instead of reading them again. Null: the run reads them itself.
    std::shared_ptr<ReadAhead> readAhead;
};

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
std::vector<FileRelease> ReleasesOfFolder(const Folders& folders);

// The files of the running program's own run on `gameFolder`: the translation the program
// carries, or else the scripts in the "int" folder beside it (its name matched without regard to
// case); and the program itself, which the installation leaves in the backup folder as the
// uninstaller. Checks the translation first, reading nothing else and changing nothing: raises
// kDamagedInstaller when the program's payload, or the int folder's checksums, do not fit their
// bytes, and kMissingScripts when there is neither a payload nor an int folder. An int folder
// without kontrola.sha256 is taken as it is (ChecksumList.h). Then chooses each patched file's
// script by its original (ChooseScripts, ScriptChoice.h), raising kOtherRelease or
// kReleaseNotServed, naming the file, for a file that no list of the translation serves.
Folders FoldersOfThisProgram(const std::string& gameFolder);
// The same for the program at `programPath`, with its int folder beside it.
Folders FoldersOfProgram(const std::string& gameFolder, const std::string& programPath);

// The same checks of the translation without choosing the scripts: for the state of a folder,
// which names a file that no script fits instead of refusing it.
Folders TranslationOfThisProgram(const std::string& gameFolder);
Folders TranslationOfProgram(const std::string& gameFolder, const std::string& programPath);

// Whether `gameFolder` holds the game (its vorna.dat, matched without regard to case).
bool IsGameFolder(const std::string& gameFolder);

// The game folder the main window starts with: "c:\vorna\" as this system names it (on Linux,
// the folder Wine shows as that).
std::string DefaultGameFolder();
// The folder `folder` chosen in the folder chooser as the game folder of a run: followed by the
// system's path separator.
std::string AsGameFolder(const std::string& folder);

// The uninstaller's name in the backup folder for the program at `programPath`: "odinstalovat",
// with the program's ".exe" when it has one.
std::string UninstallerName(const std::string& programPath);

// Installs the translation: the three patch steps and the copy, in that order, each announced by
// StepStarted. Before the first byte of a game file changes, what is needed to give it back is
// kept in the backup folder and flushed. Over a translated or partly translated folder with a
// valid backup the files are first given back their original bytes, so the result is what the
// scripts make of the original game. Raises the first failure; the notices (a size that differs)
// go to the observer and do not stop the run.
void Install(const Folders& folders, Observer& observer);

// After Install: where the uninstaller it left in the backup folder cannot be started (a disk
// without execute bits), the notice that says how to uninstall instead
// (UninstallWithoutUninstallerNotice, RunTexts.h); else empty.
std::string UninstallerNotice(const Folders& folders);

enum class RestoreOutcome {
    Restored,
    // Nothing to restore: no backup in the game folder; nothing was changed.
    NoBackup,
};

// Gives every file back as the backup holds it, checks each against its checksum, then removes
// the backup. A stale or damaged backup changes nothing and raises an error naming the file that
// does not fit.
RestoreOutcome Restore(const std::string& gameFolder, Observer& observer);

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
FileState FileStateOfVerdict(ScriptVerdict verdict);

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
std::vector<FileStatus> InspectFolder(const Folders& folders);

}  // namespace install
