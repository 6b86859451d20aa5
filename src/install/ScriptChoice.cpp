#include "ScriptChoice.h"

#include <algorithm>
#include <future>

#include "ChecksumList.h"
#include "InOutError.h"
#include "InstallSteps.h"
#include "OriginalsList.h"
#include "Os.h"
#include "RunLock.h"
#include "StepKind.h"
#include "TranslationFiles.h"

namespace install {
namespace {

struct ListedOriginal {
    std::string release;
    ChecksumLine line;
};

// Every list's lines, the int folder's own first.
std::vector<ListedOriginal> ListedOriginals(const Folders& folders) {
    std::vector<ListedOriginal> listed;
    for (const TranslationFile& file : FurtherTranslationFiles(folders)) {
        const ListedName name = SplitListedName(file.name);
        if (!os::SameNameIgnoringCase(name.file, kOriginalsListName)) {
            continue;
        }
        const ParsedOriginalsList list = ParseOriginalsList(file.bytes);
        if (list.badLine != 0) {
            throw EInOutError(EInOutError::kDamagedInstaller);
        }
        for (const ChecksumLine& line : list.lines) {
            listed.push_back({name.release, line});
        }
    }
    std::stable_partition(listed.begin(), listed.end(),
                          [](const ListedOriginal& l) { return l.release.empty(); });
    return listed;
}

FileRelease ReleaseOf(const Folders& folders, const std::vector<ListedOriginal>& listed,
                      const Step& step, const FileBackup* saved) {
    std::vector<const ListedOriginal*> naming;
    for (const ListedOriginal& original : listed) {
        if (os::SameNameIgnoringCase(original.line.name, step.gameFile)) {
            naming.push_back(&original);
        }
    }
    const Paths paths = PathsOf(folders, step, std::string());
    if (naming.empty() || !os::FileExists(paths.game)) {
        return {};
    }
    const std::optional<OriginalHash> original = step.kind().HashOriginal(paths, saved);
    if (!original) {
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
        if (step.kind().TranslatedBy(PathsOf(folders, step, one->release), one->line.hash)) {
            return {FileRelease::Fit::Translated, one->release};
        }
    }
    return {original->fromBackup ? FileRelease::Fit::BackupNotServed : FileRelease::Fit::None, {}};
}

}  // namespace

std::vector<FileRelease> ReleasesOf(const Folders& folders, const std::optional<Backup>& saved) {
    const std::vector<ListedOriginal> listed = ListedOriginals(folders);
    if (listed.empty()) {
        return std::vector<FileRelease>(Steps().size());
    }
    // Hashing the files is the choice's time: each on a thread of its own, so that the run waits
    // for the largest file only. Without a thread to be had, a file is hashed when asked for. The
    // first step's failure is raised first.
    std::vector<std::future<FileRelease>> hashing;
    for (const Step& step : Steps()) {
        const FileBackup* entry = saved ? saved->Find(step.gameFile) : nullptr;
        hashing.push_back(std::async(
            std::launch::async | std::launch::deferred,
            [&folders, &listed, &step, entry] { return ReleaseOf(folders, listed, step, entry); }));
    }
    std::vector<FileRelease> releases;
    for (std::future<FileRelease>& one : hashing) {
        releases.push_back(one.get());
    }
    return releases;
}

void ChooseScripts(Folders& folders) {
    Folders given = folders;
    given.game = os::WithSeparator(given.game);
    given.scripts = os::WithSeparator(given.scripts);
    given.releases.clear();
    std::optional<os::FolderLock> lock;
    std::optional<Backup> saved;
    try {
        lock.emplace(LockGameFolder(given.game, os::FolderLock::Mode::Shared));
        saved = ReadBackup(given.game);
    } catch (const EInOutError&) {
        return;
    }
    const std::vector<FileRelease> releases = ReleasesOf(given, saved);
    const auto steps = Steps();
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string name = steps[i].gameFile;
        switch (releases[i].fit) {
            case FileRelease::Fit::None:
                throw EInOutError(EInOutError::kOtherRelease,
                                  "Soubor " + name +
                                      " je z jineho vydani hry, nez pro ktere je tento preklad. "
                                      "Nic nebylo zmeneno.");
            case FileRelease::Fit::BackupNotServed:
                throw EInOutError(EInOutError::kReleaseNotServed,
                                  "Zaloha souboru " + name +
                                      " vraci puvodni soubor z vydani hry, pro ktere tento preklad "
                                      "uz neni. Nic nebylo zmeneno.");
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
