#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backup.h"
#include "BackupReader.h"
#include "DryRun.h"
#include "Installer.h"
#include "Os.h"
#include "ReadAhead.h"
#include "RunLock.h"
#include "ScriptChoice.h"
#include "StepRules.h"
#include "Steps.h"

namespace install {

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
        case FileState::UnknownRelease:
            return "unknown release";
    }
    return "";
}

FileState FileStateOfVerdict(patch::ScriptVerdict verdict) {
    switch (verdict) {
        case patch::ScriptVerdict::Original:
            return FileState::Original;
        case patch::ScriptVerdict::Translated:
            return FileState::Translated;
        case patch::ScriptVerdict::PartlyTranslated:
            return FileState::PartlyTranslated;
        case patch::ScriptVerdict::ChangedElsewhere:
            break;
    }
    return FileState::ChangedElsewhere;
}

std::vector<FileRelease> GameFileReleases(const RunInputs& folders) {
    return ReleasesByListsAndBackup(folders, ReadBackup(folders.game));
}

std::vector<FileStatus> InspectFolder(const RunInputs& folders) {
    // The int folder's own scripts are read while the backup is read and the originals hashed.
    std::future<std::shared_ptr<ReadAhead>> reading =
        std::async(std::launch::async | std::launch::deferred,
                   [&folders] { return std::make_shared<ReadAhead>(folders); });
    const os::FolderLock lock = LockGameFolder(folders.game, os::FolderLock::Mode::Shared);
    const std::optional<Backup> saved = ReadBackup(folders.game);
    std::vector<std::optional<OriginalHash>> hashes;
    const std::vector<FileRelease> releases = ReleasesByListsAndBackup(folders, saved, &hashes);
    // Each file on a thread of its own, as the hashing: the run waits for the largest one only.
    // Without a thread to be had, each is judged when asked for; the first failure comes first.
    const std::shared_ptr<ReadAhead> readAhead = reading.get();
    std::vector<std::future<FileStatus>> judging;
    const auto steps = translation::Steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        judging.push_back(std::async(
            std::launch::async | std::launch::deferred,
            [&folders, &saved, &releases, &hashes, &readAhead, &step = steps[i],
             i]() -> FileStatus {
                const FileRelease& release = releases[i];
                if (release.fit == FileRelease::Fit::None ||
                    release.fit == FileRelease::Fit::BackupNotServed) {
                    return {step.gameFile, FileState::UnknownRelease, {}};
                }
                Paths paths = PathsOf(folders, step, release.release);
                paths.readAhead = readAhead->TakeScript(step, paths);
                const BackupEntry* entry = saved ? saved->Find(step.gameFile) : nullptr;
                // Without a backup, a file whose hash is a listed original is that original,
                // whatever a dry run of records made for it would guess from bytes that fit by
                // chance.
                const bool listedOriginal =
                    entry == nullptr && release.fit == FileRelease::Fit::Original;
                // The hashing rebuilt the original of a file that fits its entry, and checked it.
                const bool fitsSaved = i < hashes.size() && hashes[i] && hashes[i]->fromBackup;
                const FileState state =
                    listedOriginal ? FileState::Original
                    : os::FileExists(paths.game)
                        ? RulesOf(step.kind).State(step, paths, entry, fitsSaved)
                        : FileState::Missing;
                return {step.gameFile, state, release.release};
            }));
    }
    std::vector<FileStatus> statuses;
    for (auto& one : judging) {
        statuses.push_back(one.get());
    }
    return statuses;
}

}  // namespace install
