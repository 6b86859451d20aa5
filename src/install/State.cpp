#include <optional>
#include <string>
#include <vector>

#include "Backup.h"
#include "DryRun.h"
#include "InstallSteps.h"
#include "Installer.h"
#include "Os.h"
#include "RunLock.h"
#include "StepKind.h"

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
    }
    return "";
}

FileState FileStateOfVerdict(ScriptVerdict verdict) {
    switch (verdict) {
        case ScriptVerdict::Original:
            return FileState::Original;
        case ScriptVerdict::Translated:
            return FileState::Translated;
        case ScriptVerdict::PartlyTranslated:
            return FileState::PartlyTranslated;
        case ScriptVerdict::ChangedElsewhere:
            break;
    }
    return FileState::ChangedElsewhere;
}

std::vector<FileStatus> InspectFolder(const Folders& given) {
    Folders folders = given;
    folders.game = os::WithSeparator(folders.game);
    folders.scripts = os::WithSeparator(folders.scripts);
    const os::FolderLock lock = LockGameFolder(folders.game, os::FolderLock::Mode::Shared);
    const std::optional<Backup> saved = ReadBackup(folders.game);
    std::vector<FileStatus> statuses;
    for (const Step& step : Steps()) {
        const Paths paths = PathsOf(folders, step);
        const FileBackup* entry = saved ? saved->Find(step.gameFile) : nullptr;
        const FileState state =
            os::FileExists(paths.game) ? step.kind().State(step, paths, entry) : FileState::Missing;
        statuses.push_back({step.gameFile, state});
    }
    return statuses;
}

}  // namespace install
