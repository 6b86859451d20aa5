#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Backup.h"
#include "DryRun.h"
#include "FileOverlay.h"
#include "InstallSteps.h"
#include "Installer.h"
#include "OriginalFile.h"
#include "Os.h"
#include "RunLock.h"
#include "StepFiles.h"

namespace install {
namespace {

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
    if (FingerprintOfScript(paths) == now) {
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

}  // namespace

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
    folders.game = os::WithSeparator(folders.game);
    folders.scripts = os::WithSeparator(folders.scripts);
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
