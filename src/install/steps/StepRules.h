#pragma once

// What the installation does to a game file, by the kind of its step (Step::kind in Steps.h):
// one type a kind, in one file, with every rule of that kind (inside src/install only). The run,
// the state of a folder, the restore and the backup's reader ask the rules of the step's kind
// (RulesOf) and never which kind it is.
//
// A kind says:
//   - Plan: what the backup must keep of the file, read before anything is written;
//   - Apply: the step itself, an earlier run's bytes given back first on an update;
//   - State: the file's state against the backup's entry, or without one;
//   - CheckRestore: whether the entry can give the file back, before the restore changes any;
//   - RestoreFile: the restore of the file;
//   - ReadScript: the step's script, which the plan may be given read ahead;
//   - AcceptsEntry: which backup entries the installer writes for it (the backup's reader refuses
//   the
//     rest);
//   - HashOriginal, TranslatedBy: how the file's release is known (ScriptChoice.h).
// The kinds: PatchedFile.cpp (a block patch and a guarded patch, which differ only in their
// script and routine), CopiedFile.cpp (a file replaced whole); RulesOf (StepRules.cpp) is the one
// place that maps a kind of the step table to its rules.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Backup.h"
#include "Installer.h"
#include "StepPaths.h"
#include "StepScript.h"
#include "Steps.h"

namespace install {

// What the installation will do to one game file.
struct FilePlan {
    Paths paths;
    // The file's entry as the backup will hold it (moved into the backup once planned).
    BackupEntry backup;
    // The file holds bytes of an earlier run: this run is an update, and the original goes back
    // before the script runs.
    bool update = false;
    // A patch step's script; nothing for a file replaced whole.
    std::shared_ptr<const StepScript> script;
    // A file first changed by this run: read for its hash and ranges as the backup is written.
    std::optional<UnreadRanges> unread;
};

// The SHA-256 of a file's original, by which its release is known.
struct OriginalHash {
    // 64 lower-case hexadecimal digits.
    std::string sha256;
    // The original is what the backup gives back, not the file as it stands.
    bool fromBackup = false;
};

// What a restore must do to a file, as its kind judges it before the restore begins.
enum class RestoreNeed {
    // The file no longer fits the entry (changed elsewhere, or gone): nothing may be restored.
    Stale,
    // The file already is the original.
    Nothing,
    // The file is written, so it must be writable.
    Changes,
};

class StepRules {
public:
    // Plans the file at `paths` with its entry `saved` in the backup (null when it has none);
    // raises the step's own first failure (a missing script). Writes nothing.
    virtual FilePlan Plan(const translation::Step& step, const Paths& paths,
                          const BackupEntry* saved) const = 0;
    // Carries out `plan`, whose entry the backup on disk holds as `entry`.
    virtual void Apply(FilePlan& plan, const BackupEntry& entry, Observer& observer) const = 0;
    // The state of the file at `paths`, which exists; `saved` as for Plan. `fitsSaved`: the file
    // is known to fit `saved` (the original it rebuilds was just hashed whole), so that it need
    // not be read whole again.
    virtual FileState State(const translation::Step& step, const Paths& paths,
                            const BackupEntry* saved, bool fitsSaved) const = 0;
    // What giving the file at `path` back as `entry` holds it needs.
    virtual RestoreNeed CheckRestore(const std::string& path, const BackupEntry& entry) const = 0;
    // Gives the file at `path` in `gameFolder` back as `entry` holds it.
    virtual void RestoreFile(const std::string& gameFolder, const std::string& path,
                             const BackupEntry& entry) const = 0;
    // The step's script at `paths`, read as the plan reads it; nothing for a kind without one.
    // Raises what the plan would for a script that is missing or cannot be read.
    virtual std::shared_ptr<const StepScript> ReadScript(const Paths& paths) const = 0;

    // Whether `entry` is one the installer writes for a file of this kind.
    virtual bool AcceptsEntry(const BackupEntry& entry) const = 0;
    // The hash of the original of the file at `paths.game` (which exists): what the entry
    // `saved` gives back when the file still fits it, else the file as it stands. Nothing for a
    // kind whose one file serves every release of the game.
    virtual std::optional<OriginalHash> HashOriginal(const Paths& paths,
                                                     const BackupEntry* saved) const = 0;
    // Whether the file at `paths.game` is what the script at `paths` makes of the original whose
    // SHA-256 is `originalSha256`: a translation whose backup is gone.
    virtual bool TranslatedBy(const Paths& paths, const std::string& originalSha256) const = 0;

protected:
    ~StepRules() = default;
};

// The rules of a step of `kind`.
const StepRules& RulesOf(translation::StepKind kind);

}  // namespace install
