#include "Installer.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "Backup.h"
#include "BlockPatch.h"
#include "DryRun.h"
#include "FileOverlay.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "InstallSteps.h"
#include "OriginalFile.h"
#include "Os.h"
#include "PatchScript.h"
#include "RunLock.h"

namespace install {
namespace {

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != os::PathSeparator()) {
        folder += os::PathSeparator();
    }
    return folder;
}

struct Paths {
    std::string game;
    std::string script;
};

// The scripts may lie in "INT", the game's files be named "VORNA.DAT": every name is matched
// without regard to case.
Paths PathsOf(const Folders& folders, const Step& step) {
    return {os::ResolveIgnoringCase(folders.game, step.gameFile),
            os::ResolveIgnoringCase(folders.scripts, step.script)};
}

std::string ReadAt(const os::File& file, std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = file.ReadAt(offset + static_cast<std::int64_t>(done),
                                            bytes.data() + done, count - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

std::string ReadWhole(const std::string& path) {
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    std::string bytes = ReadAt(file, 0, static_cast<std::size_t>(file.Size()));
    file.Close();
    return bytes;
}

bool Holds(const std::vector<Fingerprint>& list, const Fingerprint& fingerprint) {
    return std::find(list.begin(), list.end(), fingerprint) != list.end();
}

EInOutError StaleBackup(const std::string& name) {
    return EInOutError(
        EInOutError::kStaleBackup,
        "Zaloha nesedi k souboru " + name + " (byl zmenen jinak nebo chybi), obnova neprobehla");
}

// A patch step's script, read once: for the ranges the backup keeps, then by the routine (or for
// the dry run of the folder's state).
using StepScript = std::variant<BlockScript, GuardedScript>;

StepScript ReadStepScript(const Step& step, const Paths& paths) {
    if (step.action == Action::BlockPatch) {
        return ReadBlockScript(paths.script);
    }
    return ReadGuardedScript(paths.script);
}

// The ranges the script may write in an original of `originalSize` bytes.
std::vector<ByteRange> SpansOf(const StepScript& script, std::int64_t originalSize) {
    return std::visit([originalSize](const auto& held) { return RecordSpans(held, originalSize); },
                      script);
}

// What the installation will do to one game file, worked out before anything is written.
struct FilePlan {
    // The file's entry as the backup will hold it (moved into the backup once planned).
    FileBackup backup;
    // The file holds bytes of an earlier run: the original goes back before the script runs.
    bool writeBack = false;
    // A patch step's script.
    StepScript script;
    // A file first changed by this run: read for its hash and ranges as the backup is written.
    std::optional<UnreadRanges> unread;
};

// `count` bytes of `file` at `offset`, zero past its end.
void ReadFully(const os::File& file, std::int64_t offset, char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got =
            file.ReadAt(offset + static_cast<std::int64_t>(done), out + done, count - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    std::fill(out + done, out + count, '\0');
}

// One pass over the file for the step: the hash of `backup`'s original, the original bytes of
// every range the script may write, and whether the file holds an earlier run's bytes.
OriginalFile::Scan ScanForStep(const StepScript& script, const Paths& paths,
                               const FileBackup& backup) {
    return OriginalFile(paths.game, backup).ScanWith(SpansOf(script, backup.original.size));
}

FilePlan PlanPatch(const Step& step, const Paths& paths, const FileBackup* saved) {
    // The routine's own first failure, before anything is written: it opens the game file for
    // writing, then reads the script.
    os::File::Open(paths.game, os::File::Access::Update).Close();
    FilePlan plan{FileBackup{}, false, ReadStepScript(step, paths), std::nullopt};
    if (saved != nullptr && !saved->whole && saved->existed) {
        OriginalFile::Scan scan = ScanForStep(plan.script, paths, *saved);
        if (scan.checksum == saved->original.checksum) {
            // The saved entry with the scan's ranges, which hold its own.
            plan.backup = FileBackup{saved->name,     saved->existed,   saved->whole,
                                     saved->original, saved->installed, std::move(scan.ranges)};
            plan.writeBack = !scan.unchanged;
            return plan;
        }
    }
    // First changed by this run, or changed elsewhere since the backup: the file as it stands is
    // the original from now on. It is read as the backup is written, for its hash and the
    // original bytes of its ranges, before any run changes it.
    plan.backup.name = step.gameFile;
    auto file =
        std::make_shared<os::File>(os::File::Open(paths.game, os::File::Access::ReadShared));
    plan.backup.original.size = file->Size();
    UnreadRanges unread;
    unread.name = step.gameFile;
    unread.spans = SpansOf(plan.script, plan.backup.original.size);
    unread.read = [file](std::int64_t offset, char* out, std::size_t count) {
        ReadFully(*file, offset, out, count);
    };
    plan.unread = std::move(unread);
    return plan;
}

FilePlan PlanCopy(const Step& step, const Paths& paths, const FileBackup* saved) {
    const bool exists = os::FileExists(paths.game);
    const std::string current = exists ? ReadWhole(paths.game) : std::string();
    const Fingerprint now = FingerprintOfBytes(current);
    // The backup still holds the original when the file is missing, is the original, or is a
    // sound file this program put there.
    const bool keep =
        saved != nullptr && saved->whole &&
        (!exists || (saved->existed && now == saved->original) || Holds(saved->installed, now));
    FilePlan plan;
    if (keep) {
        plan.backup = *saved;
    } else {
        plan.backup.name = step.gameFile;
        plan.backup.existed = exists;
        plan.backup.whole = true;
        plan.backup.original = now;
        if (!current.empty()) {
            plan.backup.ranges.push_back({0, current});
        }
    }
    // The copy is recognised as this program's later, after a newer int folder has come.
    if (os::FileExists(paths.script)) {
        const Fingerprint copied = FingerprintOf(paths.script);
        if (!Holds(plan.backup.installed, copied)) {
            plan.backup.installed.push_back(copied);
        }
    }
    return plan;
}

// Puts the uninstaller into the backup folder; true when there was none before.
bool CopyUninstaller(const Folders& folders) {
    const std::string target = BackupFolderPath(folders.game) + UninstallerName(folders.program);
    const bool existed = os::FileExists(target);
    // A copy that is already there (a second run of the same program) is left as it is.
    if (target != folders.program &&
        (!existed || FingerprintOf(target) != FingerprintOf(folders.program))) {
        os::CopyFileOver(folders.program, target);
    }
    return !existed;
}

// What a run put into the backup folder before the first game file changed, taken back when the
// run stops there.
struct BackupFolderMade {
    bool folder = false;
    std::string uninstaller;

    void TakeBack(const std::string& game) const noexcept {
        try {
            if (!uninstaller.empty()) {
                os::RemoveFile(uninstaller);
            }
            if (folder) {
                os::RemoveFolder(BackupFolderPath(game));
                os::FlushFolder(game);
            }
        } catch (const EInOutError&) {
            // The failure that stopped the run is the one to report.
        }
    }
};

void ApplyPatch(const std::string& game, const BlockScript& script, Observer& observer) {
    ApplyBlockPatch(game, script, observer);
}

void ApplyPatch(const std::string& game, const GuardedScript& script, Observer& observer) {
    ApplyGuardedPatch(game, script, observer);
}

// The state of a patched file, by its backup when it has one, else by the dry run alone.
FileState StateOfPatched(const Step& step, const Paths& paths, const FileBackup* saved) {
    const auto inspect = [](FileOverlay& file, const StepScript& script) {
        return std::visit([&file](const auto& held) { return Inspect(file, held); }, script);
    };
    if (saved == nullptr) {
        FileOverlay overlay(paths.game);
        // A record that fits another release of the game (bytes that are neither its expected
        // nor its replacement) says nothing of this file.
        switch (SummarizeFittingBytes(inspect(overlay, ReadStepScript(step, paths)))) {
            case ScriptVerdict::Original:
                return FileState::Original;
            case ScriptVerdict::Translated:
                return FileState::Translated;
            case ScriptVerdict::PartlyTranslated:
                return FileState::PartlyTranslated;
            case ScriptVerdict::ChangedElsewhere:
                return FileState::ChangedElsewhere;
        }
    }
    const OriginalFile original(paths.game, *saved);
    if (!original.Fits()) {
        return FileState::ChangedElsewhere;
    }
    if (original.Unchanged()) {
        return FileState::Original;
    }
    // What the scripts make of the original, against the file: outside the backup's ranges and
    // the script's changes both are the original, so only those ranges and the growth past the
    // original's end are compared.
    FileOverlay translated(paths.game);
    RebuildOriginal(translated, *saved);
    const StepScript script = ReadStepScript(step, paths);
    inspect(translated, script);
    std::vector<ByteRange> spans = SpansOf(script, saved->original.size);
    os::File current = os::File::Open(paths.game, os::File::Access::ReadShared);
    if (current.Size() != translated.Size()) {
        return FileState::PartlyTranslated;
    }
    for (const SavedRange& range : saved->ranges) {
        spans.push_back({range.offset, range.End()});
    }
    spans.push_back({saved->original.size, std::max(saved->original.size, translated.Size())});
    for (const ByteRange& span : MergeSpans(std::move(spans))) {
        constexpr std::int64_t kPiece = 1 << 20;
        for (std::int64_t at = span.offset; at < span.end; at += kPiece) {
            const auto count = static_cast<std::size_t>(std::min(kPiece, span.end - at));
            if (ReadAt(current, at, count) != translated.Read(at, count)) {
                return FileState::PartlyTranslated;
            }
        }
    }
    return FileState::Translated;
}

FileState StateOfCopied(const Paths& paths, const FileBackup* saved) {
    const Fingerprint now = FingerprintOf(paths.game);
    if (os::FileExists(paths.script) && FingerprintOf(paths.script) == now) {
        return FileState::Translated;
    }
    if (saved == nullptr || !saved->whole) {
        // Without a backup a sound file that is not the int folder's is taken for the game's.
        return FileState::Original;
    }
    if (saved->existed && saved->original == now) {
        return FileState::Original;
    }
    // The sound file of an earlier translation.
    return Holds(saved->installed, now) ? FileState::PartlyTranslated : FileState::ChangedElsewhere;
}

// Whether the backup's file can be given back; raises the error naming it when not. A file that
// must change is also opened for writing, so that a read-only one stops the restore before it
// begins.
void CheckRestorable(const std::string& game, const FileBackup& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    const bool exists = os::FileExists(path);
    bool changes = false;
    if (file.whole) {
        if (exists) {
            const Fingerprint now = FingerprintOf(path);
            if (!(file.existed && now == file.original) && !Holds(file.installed, now)) {
                throw StaleBackup(file.name);
            }
            changes = !(file.existed && now == file.original);
        }
    } else {
        if (!exists) {
            throw StaleBackup(file.name);
        }
        const OriginalFile original(path, file);
        if (!original.Fits()) {
            throw StaleBackup(file.name);
        }
        changes = !original.Unchanged();
    }
    if (changes) {
        os::File::Open(path, os::File::Access::Update).Close();
    }
}

void GiveBack(const std::string& game, const FileBackup& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    const bool exists = os::FileExists(path);
    if (!file.whole) {
        if (!OriginalFile(path, file).Unchanged()) {
            WriteBackOriginal(path, file);
        }
    } else if (!file.existed) {
        if (exists) {
            os::RemoveFile(path);
            os::FlushFolder(game);
        }
        return;
    } else if (!exists || FingerprintOf(path) != file.original) {
        std::string bytes;
        for (const SavedRange& range : file.ranges) {
            bytes += range.bytes;
        }
        WriteFileDurably(game, path.substr(game.size()), bytes);
    }
    if (FingerprintOf(path) != file.original) {
        throw EInOutError(EInOutError::kDamagedBackup,
                          "Soubor " + file.name + " se nepodarilo obnovit podle zalohy");
    }
}

}  // namespace

Folders FoldersOfThisProgram(const std::string& gameFolder) {
    Folders folders;
    folders.game = gameFolder;
    folders.scripts = os::ResolveIgnoringCase(os::ExecutableFolder(), "int") + os::PathSeparator();
    folders.program = os::ExecutablePath();
    return folders;
}

bool IsGameFolder(const std::string& gameFolder) {
    return os::FileExists(os::ResolveIgnoringCase(WithSeparator(gameFolder), "vorna.dat"));
}

std::string UninstallerName(const std::string& programPath) {
    const std::string suffix = ".exe";
    std::string tail = programPath.size() >= suffix.size()
                           ? programPath.substr(programPath.size() - suffix.size())
                           : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return kUninstallerNames[tail == suffix ? 1 : 0];
}

void Install(const Folders& given, Observer& observer) {
    Folders folders = given;
    folders.game = WithSeparator(folders.game);
    folders.scripts = WithSeparator(folders.scripts);
    const os::FolderLock lock = LockGameFolder(folders.game, os::FolderLock::Mode::Exclusive);

    // Everything the backup needs is worked out first, from the scripts and one pass over each
    // file, writing nothing. A step whose plan fails (a missing script) ends the plan: the run
    // stops there with that failure, as the routine would have stopped, and no later file is
    // changed.
    const std::optional<Backup> saved = ReadBackup(folders.game);
    const auto steps = Steps();
    std::vector<FilePlan> plans;
    std::optional<EInOutError> planFailure;
    {
        const auto planOf = [&folders, &saved](const Step& step) {
            const Paths paths = PathsOf(folders, step);
            const FileBackup* entry = saved ? saved->Find(step.gameFile) : nullptr;
            return step.action == Action::Copy ? PlanCopy(step, paths, entry)
                                               : PlanPatch(step, paths, entry);
        };
        // Reading the scripts is most of the plan's time: the first step's, the block script, is
        // read on a second thread while this one reads the others, the guarded ones taking more
        // time a byte. Planning only reads. Without a thread to be had, the first is planned when
        // it is asked for; its failure still comes first.
        struct Planned {
            std::vector<FilePlan> plans;
            std::optional<EInOutError> failure;
        };
        const auto planSteps = [&planOf](std::span<const Step> some) {
            Planned planned;
            for (const Step& step : some) {
                try {
                    planned.plans.push_back(planOf(step));
                } catch (const EInOutError& error) {
                    planned.failure = error;
                    break;
                }
            }
            return planned;
        };
        std::future<Planned> first =
            std::async(std::launch::async | std::launch::deferred, planSteps, steps.first(1));
        Planned rest = planSteps(steps.subspan(1));
        Planned firstPlanned = first.get();
        plans = std::move(firstPlanned.plans);
        planFailure = firstPlanned.failure;
        if (!planFailure) {
            std::move(rest.plans.begin(), rest.plans.end(), std::back_inserter(plans));
            planFailure = rest.failure;
        }
    }
    Backup next = saved.value_or(Backup{});
    std::vector<UnreadRanges> unread;
    for (FilePlan& plan : plans) {
        next.Put(std::move(plan.backup));
        if (plan.unread) {
            unread.push_back(std::move(*plan.unread));
            plan.unread.reset();
        }
    }

    // A run whose first step cannot even be planned changes nothing and makes nothing.
    if (plans.empty()) {
        observer.StepStarted(steps.front().status);
        throw *planFailure;
    }

    // The backup is on disk before the first game file changes; a backup that cannot be
    // written stops the run here, leaving the folder as it was found.
    // A new folder is created before the uninstaller goes in; both entries are flushed by
    // WriteBackup, which always runs when there was no backup.
    BackupFolderMade made;
    try {
        made.folder = CreateBackupFolder(folders.game);
        if (!folders.program.empty() && CopyUninstaller(folders)) {
            made.uninstaller = BackupFolderPath(folders.game) + UninstallerName(folders.program);
        }
        if (!saved || next != *saved || !unread.empty()) {
            WriteBackup(folders.game, next, unread);
        }
    } catch (...) {
        made.TakeBack(folders.game);
        throw;
    }
    unread.clear();  // the files it read are closed before they change

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        observer.StepStarted(step.status);
        if (i == plans.size()) {
            throw *planFailure;
        }
        const Paths paths = PathsOf(folders, step);
        switch (step.action) {
            case Action::BlockPatch:
            case Action::GuardedPatch:
                if (plans[i].writeBack) {
                    WriteBackOriginal(paths.game, *next.Find(step.gameFile));
                }
                {
                    // Moved out, so that its memory goes once the routine is done.
                    const StepScript script = std::move(plans[i].script);
                    std::visit([&](const auto& held) { ApplyPatch(paths.game, held, observer); },
                               script);
                }
                break;
            case Action::Copy:
                // A failed copy is reported like any failed step, not taken for success.
                os::CopyFileOver(paths.script, paths.game);
                break;
        }
    }
}

RestoreOutcome Restore(const std::string& gameFolder, Observer& observer) {
    const std::string game = WithSeparator(gameFolder);
    const os::FolderLock lock = LockGameFolder(game, os::FolderLock::Mode::Exclusive);
    const std::optional<Backup> saved = ReadBackup(game);
    if (!saved) {
        return RestoreOutcome::NoBackup;
    }
    // Every file is checked before any changes: a stale backup changes nothing.
    for (const FileBackup& file : saved->files) {
        CheckRestorable(game, file);
    }
    observer.SetProgressMax(static_cast<std::int32_t>(saved->files.size()));
    observer.SetProgressPosition(0);
    std::int32_t done = 0;
    for (const FileBackup& file : saved->files) {
        // A backup holds the steps' files only.
        observer.StepStarted(StepOfFile(file.name)->restoreStatus);
        GiveBack(game, file);
        observer.SetProgressPosition(++done);
    }
    RemoveBackup(game);
    return RestoreOutcome::Restored;
}

const char* FileStateName(FileState state) {
    switch (state) {
        case FileState::Original:
            return "original";
        case FileState::Translated:
            return "translated";
        case FileState::PartlyTranslated:
            return "partly translated";
        case FileState::ChangedElsewhere:
            return "changed elsewhere";
        case FileState::Missing:
            return "missing";
    }
    return "";
}

std::vector<FileStatus> InspectFolder(const Folders& given) {
    Folders folders = given;
    folders.game = WithSeparator(folders.game);
    folders.scripts = WithSeparator(folders.scripts);
    const os::FolderLock lock = LockGameFolder(folders.game, os::FolderLock::Mode::Shared);
    const std::optional<Backup> saved = ReadBackup(folders.game);
    std::vector<FileStatus> statuses;
    for (const Step& step : Steps()) {
        const Paths paths = PathsOf(folders, step);
        const FileBackup* entry = saved ? saved->Find(step.gameFile) : nullptr;
        FileStatus status;
        status.name = step.gameFile;
        if (!os::FileExists(paths.game)) {
            status.state = FileState::Missing;
        } else if (step.action == Action::Copy) {
            status.state = StateOfCopied(paths, entry);
        } else {
            status.state = StateOfPatched(step, paths, entry);
        }
        statuses.push_back(status);
    }
    return statuses;
}

}  // namespace install
