#include <optional>
#include <string>
#include <vector>

#include "Backup.h"
#include "BackupReader.h"
#include "DryRun.h"
#include "Installer.h"
#include "Os.h"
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
    const os::FolderLock lock = LockGameFolder(folders.game, os::FolderLock::Mode::Shared);
    const std::optional<Backup> saved = ReadBackup(folders.game);
    const std::vector<FileRelease> releases = ReleasesByListsAndBackup(folders, saved);
    std::vector<FileStatus> statuses;
    const auto steps = translation::Steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const translation::Step& step = steps[i];
        const FileRelease& release = releases[i];
        if (release.fit == FileRelease::Fit::None ||
            release.fit == FileRelease::Fit::BackupNotServed) {
            statuses.push_back({step.gameFile, FileState::UnknownRelease, {}});
            continue;
        }
        const Paths paths = PathsOf(folders, step, release.release);
        const BackupEntry* entry = saved ? saved->Find(step.gameFile) : nullptr;
        // Without a backup, a file whose hash is a listed original is that original, whatever a
        // dry run of records made for it would guess from bytes that fit by chance.
        const bool listedOriginal = entry == nullptr && release.fit == FileRelease::Fit::Original;
        const FileState state = listedOriginal ? FileState::Original
                                : os::FileExists(paths.game)
                                    ? RulesOf(step.kind).State(step, paths, entry)
                                    : FileState::Missing;
        statuses.push_back({step.gameFile, state, release.release});
    }
    return statuses;
}

}  // namespace install
