#pragma once

// What a run tells the user in its own words, the same in the window and on the command line
// (plain ASCII; lines of a notice end in carriage returns).

#include <string>
#include <vector>

#include "Steps.h"

namespace install {

// The translator's note, shown before the installation begins; it ends with the contact address
// the build sets.
std::string TranslatorNote();

// The status line while `step` runs: "Upravuji soubor VORNA.DAT".
std::string StepStatus(const translation::Step& step);
// The status line while a restore gives the step's file back: "Obnovuji soubor VORNA.DAT".
std::string RestoreStatus(const translation::Step& step);

// The folder is not the game's (IsGameFolder fails).
extern const char* const kNotGameFolderNotice;

// A restore found no backup in the game folder.
extern const char* const kNoBackupNotice;

// Which run speaks of a held file, and when: before it changed anything, or once it has.
enum class RunKind { Install, Restore, Uninstall };
enum class HeldWhen { BeforeChanges, DuringRun };

// Another program holds the game file `name` (as the run lists it: "vornam.exe").
std::string HeldFileText(const std::string& name, RunKind run, HeldWhen when);

// The status line while an operation waits for the held file `name`.
std::string WaitingForFileText(const std::string& name);

// The file system refuses the path of `gameFolder` (deeper than it takes).
std::string RefusedPathText(const std::string& gameFolder);

// What a restore may not change, found before it changes anything: the system refuses this user
// the file `name` of the game folder ("Soubor sound.ltx nelze zapsat ..."), the backup folder or
// the game folder itself (both named by `name`, a folder's name or path).
std::string FileNotWritableForRestore(const std::string& name);
std::string FolderNotWritableForRestore(const std::string& name);

// After an installation whose uninstaller the system will not start (a disk without execute
// bits, as FAT with showexec): how to uninstall instead, by `program` (the path of this program,
// which restores with --restore) and the game folder `gameFolder`.
std::string UninstallWithoutUninstallerNotice(const std::string& program,
                                              const std::string& gameFolder);
// Every text that the program can show, with its placeholders ("{soubor}"): the list of messages
// (Messages.h), and the status line of each step as it reads. The players' guide has a row for
// each.
std::vector<std::string> ShownMessages();

}  // namespace install
