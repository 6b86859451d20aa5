#include "ScriptChoice.h"

#include <algorithm>
#include <future>
#include <memory>
#include <utility>

#include "BackupReader.h"
#include "ChecksumList.h"
#include "InOutError.h"
#include "Messages.h"
#include "OriginalsList.h"
#include "Os.h"
#include "RunLock.h"
#include "StepRules.h"
#include "Steps.h"
#include "TranslationFiles.h"

namespace install {
namespace {

struct ListedOriginal {
    std::string release;
    translation::ChecksumLine line;
};

// Every list's lines, the int folder's own first.
std::vector<ListedOriginal> ListedOriginals(const RunInputs& folders) {
    std::vector<ListedOriginal> listed;
    for (const translation::TranslationFile& file :
         translation::FurtherTranslationFiles(folders.scripts, folders.payload.get())) {
        const translation::ListedName name = translation::SplitListedName(file.name);
        if (!os::SameNameIgnoringCase(name.file, translation::kOriginalsListName)) {
            continue;
        }
        const translation::ParsedOriginalsList list = translation::ParseOriginalsList(file.bytes);
        if (list.badLine != 0) {
            throw EInOutError(EInOutError::kDamagedInstaller);
        }
        for (const translation::ChecksumLine& line : list.lines) {
            listed.push_back({name.release, line});
        }
    }
    std::stable_partition(listed.begin(), listed.end(),
                          [](const ListedOriginal& l) { return l.release.empty(); });
    return listed;
}

// The original of each step's file, hashed on a thread of its own, so that the run waits for the
// largest file only (hashing is the choice's time); without a thread to be had, when asked for.
// Nothing for a missing file or a kind that serves every release. The first step's failure is
// raised first.
std::vector<std::optional<OriginalHash>> HashEach(const std::string& game,
                                                  const std::optional<Backup>& saved) {
    RunInputs folders;
    folders.game = game;
    std::vector<std::future<std::optional<OriginalHash>>> hashing;
    for (const translation::Step& step : translation::Steps()) {
        const BackupEntry* entry = saved ? saved->Find(step.gameFile) : nullptr;
        const std::string path = PathsOf(folders, step, std::string()).game;
        hashing.push_back(std::async(
            std::launch::async | std::launch::deferred,
            [&step, entry, path]() -> std::optional<OriginalHash> {
                if (!os::FileExists(path)) {
                    return std::nullopt;
                }
                return RulesOf(step.kind).HashOriginal(Paths{path, {}, nullptr, nullptr}, entry);
            }));
    }
    std::vector<std::optional<OriginalHash>> hashes;
    for (auto& one : hashing) {
        hashes.push_back(one.get());
    }
    return hashes;
}

FileRelease LookUpFile(const RunInputs& folders, const std::vector<ListedOriginal>& listed,
                       const translation::Step& step, const std::optional<OriginalHash>& original) {
    std::vector<const ListedOriginal*> naming;
    for (const ListedOriginal& one : listed) {
        if (os::SameNameIgnoringCase(one.line.name, step.gameFile)) {
            naming.push_back(&one);
        }
    }
    if (naming.empty() || !original) {
        return {};
    }
    for (const ListedOriginal* one : naming) {
        if (one->line.hash == original->sha256) {
            return {FileRelease::Fit::Original, one->release};
        }
    }
    // A translated file whose backup was gone when a run came counts as of its release, and so
    // does the backup that run made of it (it holds the translation as the original).
    for (const ListedOriginal* one : naming) {
        if (RulesOf(step.kind).TranslatedBy(PathsOf(folders, step, one->release), one->line.hash)) {
            return {FileRelease::Fit::Translated, one->release};
        }
    }
    return {original->fromBackup ? FileRelease::Fit::BackupNotServed : FileRelease::Fit::None, {}};
}

// The release of each step's file by its hash, the lists `listed` (not empty) read from
// `folders`.
std::vector<FileRelease> LookUpHashes(const RunInputs& folders,
                                      const std::vector<ListedOriginal>& listed,
                                      const std::vector<std::optional<OriginalHash>>& hashes) {
    std::vector<FileRelease> releases;
    const auto steps = translation::Steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        releases.push_back(LookUpFile(folders, listed, steps[i], hashes[i]));
    }
    return releases;
}

}  // namespace

std::vector<FileRelease> ReleasesByListsAndBackup(
    const RunInputs& folders, const std::optional<Backup>& saved,
    std::vector<std::optional<OriginalHash>>* hashes) {
    const std::vector<ListedOriginal> listed = ListedOriginals(folders);
    if (listed.empty()) {
        return std::vector<FileRelease>(translation::Steps().size());
    }
    std::vector<std::optional<OriginalHash>> hashed = HashEach(folders.game, saved);
    std::vector<FileRelease> releases = LookUpHashes(folders, listed, hashed);
    if (hashes != nullptr) {
        *hashes = std::move(hashed);
    }
    return releases;
}

HashedOriginals HashOriginals(const std::string& gameFolder) {
    HashedOriginals hashed;
    const std::string& game = gameFolder;
    try {
        hashed.lock =
            std::make_shared<os::FolderLock>(LockGameFolder(game, os::FolderLock::Mode::Shared));
    } catch (const EInOutError& error) {
        hashed.failure = error;
        return hashed;
    }
    BackupAsRead saved;
    try {
        saved = ReadBackupWithBytes(game);
    } catch (const EInOutError&) {
        // A backup that cannot be read is refused by the run, where it is without lists.
        return hashed;
    }
    try {
        hashed.hashes = HashEach(game, saved.backup);
    } catch (const EInOutError& error) {
        hashed.failure = error;
    }
    hashed.backup = std::move(saved);
    return hashed;
}

bool ListsOriginals(const RunInputs& folders) {
    try {
        return !ListedOriginals(folders).empty();
    } catch (const EInOutError&) {
        return true;  // a list that cannot be read: the run refuses it
    }
}

void ChooseScripts(RunInputs& folders) {
    ChooseScripts(folders, HashOriginals(folders.game));
}

void ChooseScripts(RunInputs& folders, const HashedOriginals& hashed) {
    RunInputs given = folders;
    given.releases.clear();
    const std::vector<ListedOriginal> listed = ListedOriginals(given);
    if (listed.empty()) {
        return;  // nothing to choose: the run as it was before lists
    }
    if (hashed.failure) {
        throw *hashed.failure;
    }
    if (hashed.hashes.empty()) {
        return;
    }
    const std::vector<FileRelease> releases = LookUpHashes(given, listed, hashed.hashes);
    const auto steps = translation::Steps();
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string name = steps[i].gameFile;
        switch (releases[i].fit) {
            case FileRelease::Fit::None:
                throw EInOutError(EInOutError::kOtherRelease,
                                  messages::Fill<messages::Id::OtherRelease>(name));
            case FileRelease::Fit::BackupNotServed:
                throw EInOutError(EInOutError::kReleaseNotServed,
                                  messages::Fill<messages::Id::ReleaseNotServed>(name));
            case FileRelease::Fit::Unlisted:
            case FileRelease::Fit::Original:
            case FileRelease::Fit::Translated:
                chosen.push_back(releases[i].release);
                break;
        }
    }
    folders.releases = std::move(chosen);
}

}  // namespace install
