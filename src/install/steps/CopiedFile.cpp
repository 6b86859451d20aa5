// A game file replaced whole by a file of the int folder (sound.ltx by sound.int). The backup
// keeps the whole original, or that there was none, and the fingerprints of every copy this
// program has put in its place, so that a copy made from an older int folder is still known as
// this program's.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CopiedFile.h"
#include "Fingerprint.h"
#include "Os.h"
#include "StepRules.h"

namespace install {
namespace {

// The script's size and hash; nothing when the scripts folder has no such file.
std::optional<Fingerprint> FingerprintOfScript(const Paths& paths) {
    if (paths.carried != nullptr) {
        return FingerprintOfBytes(paths.carried->bytes);
    }
    if (!os::FileExists(paths.script)) {
        return std::nullopt;
    }
    return FingerprintOf(paths.script);
}

// What the file stands as against its backup entry.
enum class Found {
    // No file: it was missing, or is gone since.
    Missing,
    // The file the entry holds.
    Original,
    // A copy this program put there.
    Ours,
    // Something else: the entry no longer gives the file back.
    Other,
};

// The file is missing (`now` null), is the original, or is a copy we made; anything else is
// another's.
Found CompareWithEntry(const BackupEntry& entry, const Fingerprint* now) {
    if (now == nullptr) {
        return Found::Missing;
    }
    if (entry.existed && *now == entry.original) {
        return Found::Original;
    }
    const bool ours =
        std::find(entry.installed.begin(), entry.installed.end(), *now) != entry.installed.end();
    return ours ? Found::Ours : Found::Other;
}

class CopiedFile final : public StepRules {
public:
    FilePlan Plan(const translation::Step& step, const Paths& paths,
                  const BackupEntry* saved) const override {
        const bool exists = os::FileExists(paths.game);
        const std::string current = exists ? os::ReadWholeFile(paths.game) : std::string();
        const Fingerprint now = FingerprintOfBytes(current);
        FilePlan plan;
        plan.paths = paths;
        // The backup still holds the original unless the file is another's.
        if (saved != nullptr && saved->whole &&
            CompareWithEntry(*saved, exists ? &now : nullptr) != Found::Other) {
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
        if (const std::optional<Fingerprint> copied = FingerprintOfScript(paths)) {
            std::vector<Fingerprint>& installed = plan.backup.installed;
            if (std::find(installed.begin(), installed.end(), *copied) == installed.end()) {
                installed.push_back(*copied);
            }
        }
        return plan;
    }

    void Apply(FilePlan& plan, const BackupEntry&, Observer&) const override {
        // A failed copy is reported like any failed step, not taken for success.
        const Paths& paths = plan.paths;
        if (paths.carried != nullptr) {
            os::WriteFileOver(paths.carried->bytes, paths.game);
        } else {
            os::CopyFileOver(paths.script, paths.game);
        }
    }

    FileState State(const translation::Step&, const Paths& paths, const BackupEntry* saved,
                    bool) const override {
        const Fingerprint now = FingerprintOf(paths.game);
        if (FingerprintOfScript(paths) == now) {
            return FileState::Translated;
        }
        if (saved == nullptr || !saved->whole) {
            // Without a backup a sound file that is not the int folder's is taken for the game's.
            return FileState::Original;
        }
        switch (CompareWithEntry(*saved, &now)) {
            case Found::Missing:
            case Found::Original:
                return FileState::Original;
            case Found::Ours:
                // The sound file of an earlier translation.
                return FileState::PartlyTranslated;
            case Found::Other:
                break;
        }
        return FileState::ChangedElsewhere;
    }

    RestoreNeed CheckRestore(const std::string& path, const BackupEntry& entry) const override {
        // An entry without the whole file cannot give it back (the installer writes none).
        if (!entry.whole) {
            return RestoreNeed::Stale;
        }
        const bool exists = os::FileExists(path);
        const Fingerprint now = exists ? FingerprintOf(path) : Fingerprint{};
        switch (CompareWithEntry(entry, exists ? &now : nullptr)) {
            case Found::Missing:
            case Found::Original:
                return RestoreNeed::Nothing;
            case Found::Ours:
                return RestoreNeed::Changes;
            case Found::Other:
                break;
        }
        return RestoreNeed::Stale;
    }

    void RestoreFile(const std::string& gameFolder, const std::string& path,
                     const BackupEntry& entry) const override {
        const bool exists = os::FileExists(path);
        if (!entry.existed) {
            if (exists) {
                os::RemoveFile(path);
                os::FlushFolder(gameFolder);
            }
        } else if (!exists || FingerprintOf(path) != entry.original) {
            std::string bytes;
            for (const SavedRange& range : entry.ranges) {
                bytes += range.bytes;
            }
            // Over the file there, as the run's copy is: its owner and mode stay.
            os::WriteFileOver(bytes, path);
        }
    }

    bool AcceptsEntry(const BackupEntry&) const override {
        // Any entry: the file may have been missing, is kept whole, and may have been put in
        // place by this program.
        return true;
    }

    // sound.int replaces the file whole, whatever release of the game it came with.
    std::optional<OriginalHash> HashOriginal(const Paths&, const BackupEntry*) const override {
        return std::nullopt;
    }

    bool TranslatedBy(const Paths&, const std::string&) const override { return false; }

    std::shared_ptr<const StepScript> ReadScript(const Paths&) const override { return nullptr; }
};

}  // namespace

const StepRules& CopyRules() {
    static constexpr CopiedFile kind;
    return kind;
}

}  // namespace install
