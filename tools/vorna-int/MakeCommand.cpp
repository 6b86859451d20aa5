#include <algorithm>
#include <ostream>
#include <vector>

#include "ChangeSummary.h"
#include "ChecksumList.h"
#include "Commands.h"
#include "CzechCount.h"
#include "IntFiles.h"
#include "OriginalsList.h"
#include "Os.h"
#include "PatchScript.h"
#include "ScriptMaker.h"
#include "Sha256.h"
#include "Whereabouts.h"

namespace vorna_int {

namespace {

struct MadeFile {
    const translation::Step* file = nullptr;
    std::string original;
    std::string translated;
    std::string script;
    std::size_t records = 0;
    // What the translation changes, for the summary (ChangeSummary.h).
    std::string changes;
    std::string temporaryPath;
    std::string finalPath;
};

// What a patch script at `scriptPath` makes of `original`, worked out in memory from its records
// as the engine's reader reads them.
struct Applied {
    std::string file;
    // Why the records cannot be applied; empty when they can.
    std::string why;
    std::optional<std::int32_t> expectedSize;
    std::size_t records = 0;
    std::optional<patch::ScriptFault> fault;
};

// Applies the guarded script at `scriptPath` to `applied.file`; sets `applied.why` and stops at
// a record that does not fit.
void ApplyGuardedInMemory(const std::string& scriptPath, Applied& applied) {
    std::string& file = applied.file;
    const patch::GuardedScript script = patch::ReadGuardedScript(scriptPath);
    script.RaiseFailure();
    applied.expectedSize = script.expectedSize;
    applied.fault = script.fault;
    for (const patch::HeldGuardedRecord& record : script.records) {
        if (!record.Writes()) {
            continue;
        }
        ++applied.records;
        const auto size = static_cast<std::int64_t>(file.size());
        if (record.offset < 0 || record.End() > size) {
            const std::size_t at =
                record.offset < 0 ? static_cast<std::size_t>(record.offset)
                                  : std::max(file.size(), static_cast<std::size_t>(record.offset));
            applied.why = "zaznam saha za konec souboru na posunu " + std::to_string(at);
            return;
        }
        patch::ApplyGuardedRule(file.data() + record.offset, record.expected.data(),
                                record.replacement.data(), record.expected.size());
    }
}

// The same for the block script at `scriptPath`.
void ApplyBlockInMemory(const std::string& scriptPath, Applied& applied) {
    std::string& file = applied.file;
    const patch::BlockScript script = patch::ReadBlockScript(scriptPath);
    script.RaiseFailure();
    applied.expectedSize = script.expectedSize;
    applied.fault = script.fault;
    for (const patch::HeldBlockRecord& record : script.records) {
        applied.records += record.Writes() ? 1 : 0;
        std::string block(record.text);
        block.append(static_cast<std::size_t>(record.padding), '\r');
        const auto end = static_cast<std::size_t>(record.offset) + block.size();
        if (record.offset < 0 || static_cast<std::size_t>(record.offset) > file.size()) {
            applied.why = "blok nechava diru na posunu " + std::to_string(record.offset);
            return;
        }
        if (end > file.size()) {
            file.resize(end);
        }
        file.replace(static_cast<std::size_t>(record.offset), block.size(), block);
    }
}

// What the step's script at `scriptPath` makes of `original`.
Applied ApplyInMemory(const translation::Step& step, const std::string& scriptPath,
                      const std::string& original) {
    Applied applied;
    applied.file = original;
    switch (step.kind) {
        case translation::StepKind::GuardedPatch:
            ApplyGuardedInMemory(scriptPath, applied);
            break;
        case translation::StepKind::BlockPatch:
            ApplyBlockInMemory(scriptPath, applied);
            break;
        case translation::StepKind::Copy:
            // A copy makes the file what the script is.
            applied.file = os::ReadWholeFile(scriptPath);
            break;
    }
    return applied;
}

// Empty when the script, read back, makes `translated` from `original`; otherwise why not.
std::string WhyNotRoundTrip(const MadeFile& made) {
    if (!translation::PatchesInPlace(made.file->kind)) {
        const std::string copy = os::ReadWholeFile(made.temporaryPath);
        return copy == made.translated ? "" : "kopie se lisi od prelozeneho souboru";
    }
    const Applied applied = ApplyInMemory(*made.file, made.temporaryPath, made.original);
    if (!applied.why.empty()) {
        return applied.why;
    }
    if (applied.fault) {
        return "radek " + std::to_string(applied.fault->line) + ": " +
               applied.fault->error.Message();
    }
    if (applied.expectedSize != static_cast<std::int32_t>(made.original.size())) {
        return "radek s velikosti se cte zpet jako jine cislo";
    }
    if (applied.records != made.records) {
        return "pocet zaznamu se cte zpet jako " + std::to_string(applied.records) + " misto " +
               std::to_string(made.records);
    }
    return applied.file == made.translated ? "" : "jeho zaznamy nevytvori prelozeny soubor";
}

void RemoveTemporaries(const std::vector<MadeFile>& made, const std::string& listTemporary) {
    std::vector<std::string> paths{listTemporary};
    for (const MadeFile& file : made) {
        paths.push_back(file.temporaryPath);
    }
    for (const std::string& path : paths) {
        if (!path.empty()) {
            try {
                os::RemoveFile(path);
            } catch (const EInOutError&) {
                // The failure that matters has been reported.
            }
        }
    }
}

// The name `script` has in a folder holding `names`: an older "VORNA.INT" keeps its name when
// make writes over it, on either system.
std::string NameIn(const std::vector<std::string>& names, const std::string& script) {
    if (std::find(names.begin(), names.end(), script) != names.end()) {
        return script;
    }
    const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return os::SameNameIgnoringCase(name, script);
    });
    return found != names.end() ? *found : script;
}

// The name each made file has in the folder holding `names`, with its hash.
std::vector<translation::ChecksumLine> LinesOf(const std::vector<MadeFile>& made,
                                               const std::vector<std::string>& names) {
    std::vector<translation::ChecksumLine> lines;
    for (const MadeFile& one : made) {
        lines.push_back({translation::Sha256HexOf(one.script), NameIn(names, one.file->script)});
    }
    return lines;
}

// puvodni.sha256: the hash of each patched file's original that `made` holds.
std::vector<translation::ChecksumLine> OriginalsOf(const std::vector<MadeFile>& made) {
    std::vector<translation::ChecksumLine> lines;
    for (const MadeFile& one : made) {
        if (translation::PatchesInPlace(one.file->kind)) {
            lines.push_back({translation::Sha256HexOf(one.original), one.file->gameFile});
        }
    }
    return lines;
}

// The release folders in the int folder: subfolders with a release folder's name that hold an
// originals' list. `except` is left out.
std::vector<std::string> ReleaseFoldersIn(const std::string& intDir, const std::string& except) {
    std::vector<std::string> releases;
    const std::string folder = os::WithSeparator(intDir.empty() ? "." : intDir);
    for (const std::string& name : os::Subfolders(folder)) {
        if (translation::IsReleaseName(name) && name != except &&
            os::FileExists(PathIn(folder + name, translation::kOriginalsListName))) {
            releases.push_back(name);
        }
    }
    std::sort(releases.begin(), releases.end());
    return releases;
}

// Every file in the release folders as kontrola.sha256 lists it, "NAME/file", hashed as it is.
std::vector<translation::ChecksumLine> ReleaseLines(const std::string& intDir,
                                                    const std::vector<std::string>& releases) {
    std::vector<translation::ChecksumLine> lines;
    for (const std::string& release : releases) {
        const std::string folder = PathIn(intDir, release);
        std::vector<std::string> files = os::FilesIn(folder);
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            lines.push_back({translation::Sha256HexOf(os::ReadWholeFile(PathIn(folder, file))),
                             release + "/" + file});
        }
    }
    return lines;
}

// Reads the translated file and, for a patch, the original and makes its script, into `one`.
// Returns the refusal for err, empty when made.
std::string MakeInMemory(MadeFile& one, const std::string& originalDir,
                         const std::string& translatedDir, patch::OffsetBase base) {
    const translation::Step& file = *one.file;
    const std::string* reading = &translatedDir;
    try {
        one.translated = os::ReadWholeFile(PathIn(translatedDir, file.gameFile));
        if (!translation::PatchesInPlace(file.kind)) {
            // The script is the translated file itself.
            one.script = one.translated;
            return {};
        }
        reading = &originalDir;
        one.original = os::ReadWholeFile(PathIn(originalDir, file.gameFile));
    } catch (const EInOutError& error) {
        return ReadProblem(*reading, file.gameFile, error);
    }
    one.changes = FormatChanges(SummarizeChanges(one.original, one.translated));
    if (file.kind == translation::StepKind::BlockPatch) {
        if (const std::optional<Insertion> inserted = FindInsertion(one.original, one.translated)) {
            return std::string(file.gameFile) + ": na posunu " + std::to_string(inserted->offset) +
                   " pribylo " + Bytes(inserted->length) +
                   " a zbytek souboru se o ne posunul; texty musi ve " + file.gameFile +
                   " zustat na svem miste: preklad zapiste na misto puvodniho textu, ne pred nej";
        }
    }
    try {
        switch (file.kind) {
            case translation::StepKind::GuardedPatch: {
                const auto records = MakeGuardedRecords(one.original, one.translated, base);
                one.records = records.size();
                one.script = patch::FormatGuardedScript(
                    static_cast<std::int64_t>(one.original.size()), records, base);
                break;
            }
            case translation::StepKind::BlockPatch: {
                const auto records = MakeBlockRecords(one.original, one.translated, base);
                one.records = records.size();
                one.script = patch::FormatBlockScript(
                    static_cast<std::int64_t>(one.original.size()), records, base);
                break;
            }
            case translation::StepKind::Copy:
                break;
        }
    } catch (const Refusal& refusal) {
        return std::string(file.gameFile) + ": " + refusal.what();
    } catch (const patch::UnwritableRecord& unwritable) {
        return std::string(file.gameFile) + ": " + unwritable.what();
    }
    return {};
}

// Writes the made files into `folder` under temporary names, reads them back by the installer's
// reader, then renames them into place; raises EInOutError. Returns why a file does not read
// back, empty when all do and are in place. `names`: the folder's files before.
std::string WriteMade(std::vector<MadeFile>& made, const std::string& folder,
                      const std::vector<std::string>& names) {
    for (MadeFile& one : made) {
        one.finalPath = PathIn(folder, NameIn(names, one.file->script));
        one.temporaryPath = one.finalPath + ".new";
        WriteWholeFile(one.temporaryPath, one.script);
    }
    for (const MadeFile& one : made) {
        const std::string why = WhyNotRoundTrip(one);
        if (!why.empty()) {
            return std::string(one.file->script) + " se necte zpet tak, jak byl vytvoren: " + why;
        }
    }
    for (const MadeFile& one : made) {
        os::RenameOver(one.temporaryPath, one.finalPath);
    }
    return {};
}

void ReportMade(const std::vector<MadeFile>& made, const std::string& prefix, std::ostream& out) {
    for (const MadeFile& one : made) {
        out << prefix << one.file->script << ": ";
        switch (one.file->kind) {
            case translation::StepKind::Copy:
                out << "kopie " << one.file->gameFile;
                break;
            case translation::StepKind::BlockPatch:
            case translation::StepKind::GuardedPatch:
                out << Counted(static_cast<std::int64_t>(one.records), "zaznam", "zaznamy",
                               "zaznamu");
                break;
        }
        out << ", " << Bytes(static_cast<std::int64_t>(one.script.size()));
        if (!one.changes.empty()) {
            out << "; " << one.changes;
        }
        out << '\n';
    }
}

constexpr const char* kNothingWritten = "; nic nebylo zapsano\n";

// What is wrong with the three folders make is given, before anything is read.
std::optional<std::string> FoldersProblem(const std::string& originalDir,
                                          const std::string& translatedDir,
                                          const std::string& intDir) {
    for (const auto& [folder, role] : {std::pair{&originalDir, "s puvodnimi soubory hry"},
                                       std::pair{&translatedDir, "s prelozenymi soubory hry"}}) {
        if (auto problem = FolderProblem(*folder, role); problem) {
            return problem;
        }
    }
    if (os::FileExists(intDir.empty() ? "." : intDir)) {
        return intDir + " je soubor, ne slozka (int)";
    }
    return std::nullopt;
}

}  // namespace

int RunMake(const std::string& originalDir, const std::string& translatedDir,
            const std::string& intDir, patch::OffsetBase base, std::ostream& out,
            std::ostream& err) {
    if (const auto problem = FoldersProblem(originalDir, translatedDir, intDir); problem) {
        err << "vorna-int make: " << *problem << kNothingWritten;
        return kExitFindings;
    }
    std::vector<MadeFile> made;
    // Everything is made in memory first: a refusal leaves the int folder untouched.
    for (const translation::Step& file : translation::Steps()) {
        MadeFile one;
        one.file = &file;
        const std::string refusal = MakeInMemory(one, originalDir, translatedDir, base);
        if (!refusal.empty()) {
            err << "vorna-int make: " << refusal << kNothingWritten;
            return kExitFindings;
        }
        made.push_back(std::move(one));
    }

    // Written under temporary names and read back by the installer's reader before any of them
    // takes the place of a script. The list of checksums goes last: until then an old list
    // stays, and the installer refuses the folder rather than read a mix of two makes. Release
    // folders made earlier stay, and stay listed.
    std::string listTemporary;
    std::string originalsTemporary;
    std::size_t listed = 0;
    try {
        os::CreateFolders(intDir);
        const std::vector<std::string> names = os::FilesIn(intDir.empty() ? "." : intDir);
        const std::string originals =
            translation::FormatOriginalsList(OriginalsOf(made), std::string());
        const std::string originalsPath =
            PathIn(intDir, NameIn(names, translation::kOriginalsListName));
        originalsTemporary = originalsPath + ".new";
        WriteWholeFile(originalsTemporary, originals);
        std::vector<translation::ChecksumLine> lines = LinesOf(made, names);
        lines.push_back(
            {translation::Sha256HexOf(originals), NameIn(names, translation::kOriginalsListName)});
        for (translation::ChecksumLine& line : ReleaseLines(intDir, ReleaseFoldersIn(intDir, ""))) {
            lines.push_back(std::move(line));
        }
        listed = lines.size();
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        listTemporary = listPath + ".new";
        WriteWholeFile(listTemporary, translation::FormatChecksumList(lines));
        const std::string why = WriteMade(made, intDir, names);
        if (!why.empty()) {
            err << "vorna-int make: " << why << kNothingWritten;
            RemoveTemporaries(made, listTemporary);
            RemoveTemporaries({}, originalsTemporary);
            return kExitFindings;
        }
        os::RenameOver(originalsTemporary, originalsPath);
        os::RenameOver(listTemporary, listPath);
    } catch (const EInOutError& error) {
        err << "vorna-int make: " << intDir << ": " << error.Message() << kNothingWritten;
        RemoveTemporaries(made, listTemporary);
        RemoveTemporaries({}, originalsTemporary);
        return kExitFindings;
    }
    ReportMade(made, "", out);
    out << translation::kOriginalsListName << ": puvodni soubory hry, " << OriginalsOf(made).size()
        << '\n';
    out << translation::kChecksumListName << ": kontrolni soucty SHA-256 " << listed
        << " souboru\n";
    return kExitOk;
}

int RunMakeRelease(const std::string& release, const std::string& originalDir,
                   const std::string& translatedDir, const std::string& intDir,
                   patch::OffsetBase base, std::ostream& out, std::ostream& err) {
    const std::string command =
        "vorna-int make --release " + (release.empty() ? std::string("''") : release) + ": ";
    if (release.empty()) {
        err << command << "jmeno vydani je prazdne (nenastavena promenna?)" << kNothingWritten;
        return kExitUsage;
    }
    if (!translation::IsReleaseName(release)) {
        err << command << "jmeno vydani smi mit jen mala pismena a-z, cislice a '-'"
            << kNothingWritten;
        return kExitFindings;
    }
    if (const auto problem = FoldersProblem(originalDir, translatedDir, intDir); problem) {
        err << command << *problem << kNothingWritten;
        return kExitFindings;
    }
    // The int folder's own list and originals, and those of the other release folders: which
    // original each already listed script is for.
    std::vector<translation::ChecksumLine> mainLines;
    struct Listed {
        std::string folder;  // empty: the int folder itself
        translation::ChecksumLine original;
    };
    std::vector<Listed> listed;
    const std::vector<std::string> others = ReleaseFoldersIn(intDir, release);
    try {
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        const std::string originalsPath = PathIn(intDir, translation::kOriginalsListName);
        if (!os::FileExists(listPath) || !os::FileExists(originalsPath)) {
            err << command << intDir << ": chybi " << translation::kChecksumListName << " nebo "
                << translation::kOriginalsListName
                << "; nejdriv vytvorte hlavni slozku prikazem vorna-int make" << kNothingWritten;
            return kExitFindings;
        }
        const translation::ParsedChecksumList list =
            translation::ParseChecksumList(os::ReadWholeFile(listPath));
        if (list.badLine != 0) {
            err << command << listPath << ":" << list.badLine << ": " << list.fault
                << kNothingWritten;
            return kExitFindings;
        }
        for (const translation::ChecksumLine& line : list.lines) {
            if (translation::SplitListedName(line.name).release.empty()) {
                mainLines.push_back(line);
            }
        }
        std::vector<std::string> folders{std::string()};
        folders.insert(folders.end(), others.begin(), others.end());
        for (const std::string& folder : folders) {
            const std::string path =
                folder.empty() ? originalsPath
                               : PathIn(PathIn(intDir, folder), translation::kOriginalsListName);
            const translation::ParsedOriginalsList originals =
                translation::ParseOriginalsList(os::ReadWholeFile(path));
            if (originals.badLine != 0) {
                err << command << path << ":" << originals.badLine << ": " << originals.fault
                    << kNothingWritten;
                return kExitFindings;
            }
            for (const translation::ChecksumLine& line : originals.lines) {
                listed.push_back({folder, line});
            }
        }
    } catch (const EInOutError& error) {
        err << command << intDir << ": " << error.Message() << kNothingWritten;
        return kExitFindings;
    }

    std::vector<MadeFile> made;
    for (const translation::Step& file : translation::Steps()) {
        MadeFile one;
        one.file = &file;
        std::string refusal = MakeInMemory(one, originalDir, translatedDir, base);
        if (!refusal.empty()) {
            err << command << refusal << kNothingWritten;
            return kExitFindings;
        }
        try {
            if (!translation::PatchesInPlace(file.kind)) {
                // sound.int replaces the file whole, whatever the release holds.
                if (os::ReadWholeFile(PathIn(intDir, file.script)) != one.translated) {
                    err << command << file.gameFile << ": prelozeny soubor se lisi od "
                        << file.script << " hlavni slozky, ktery slouzi vsem vydanim"
                        << kNothingWritten;
                    return kExitFindings;
                }
                continue;
            }
            const std::string hash = translation::Sha256HexOf(one.original);
            const auto same = std::find_if(listed.begin(), listed.end(), [&](const Listed& l) {
                return l.original.hash == hash &&
                       os::SameNameIgnoringCase(l.original.name, file.gameFile);
            });
            if (same == listed.end()) {
                made.push_back(std::move(one));
                continue;
            }
            const std::string folder = same->folder.empty() ? intDir : PathIn(intDir, same->folder);
            const Applied applied = ApplyInMemory(file, PathIn(folder, file.script), one.original);
            if (!applied.why.empty() || applied.fault || applied.file != one.translated) {
                err << command << file.gameFile << ": tento puvodni soubor uz je v seznamu ("
                    << (same->folder.empty() ? std::string("hlavni slozka") : same->folder)
                    << ") a jeho skript " << file.script << " z nej udela jiny soubor nez prelozeny"
                    << kNothingWritten;
                return kExitFindings;
            }
        } catch (const EInOutError& error) {
            err << command << file.script << ": " << error.Message() << kNothingWritten;
            return kExitFindings;
        }
    }
    if (made.empty()) {
        out << "vydani " << release
            << ": kazdy puvodni soubor uz je v seznamu, vydani nepotrebuje vlastni skripty\n";
        return kExitOk;
    }

    std::string listTemporary;
    std::string originalsTemporary;
    std::size_t listedCount = 0;
    try {
        const std::string folder = os::WithSeparator(intDir.empty() ? "." : intDir) + release;
        os::CreateFolders(folder);
        const std::vector<std::string> names = os::FilesIn(folder);
        const std::string originals = translation::FormatOriginalsList(
            OriginalsOf(made), translation::MainFolderMark(mainLines));
        const std::string originalsPath =
            PathIn(folder, NameIn(names, translation::kOriginalsListName));
        originalsTemporary = originalsPath + ".new";
        WriteWholeFile(originalsTemporary, originals);
        const std::string why = WriteMade(made, folder, names);
        if (!why.empty()) {
            err << command << why << kNothingWritten;
            RemoveTemporaries(made, originalsTemporary);
            return kExitFindings;
        }
        os::RenameOver(originalsTemporary, originalsPath);
        // Scripts of an earlier make of this release that it no longer needs.
        for (const translation::Step& step : translation::Steps()) {
            const bool needed = std::any_of(made.begin(), made.end(),
                                            [&](const MadeFile& one) { return one.file == &step; });
            if (!needed && os::FileExists(PathIn(folder, step.script))) {
                os::RemoveFile(PathIn(folder, step.script));
            }
        }
        std::vector<translation::ChecksumLine> lines = mainLines;
        for (translation::ChecksumLine& line :
             ReleaseLines(intDir, ReleaseFoldersIn(intDir, std::string()))) {
            lines.push_back(std::move(line));
        }
        listedCount = lines.size();
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        listTemporary = listPath + ".new";
        WriteWholeFile(listTemporary, translation::FormatChecksumList(lines));
        os::RenameOver(listTemporary, listPath);
    } catch (const EInOutError& error) {
        err << command << intDir << ": " << error.Message() << kNothingWritten;
        RemoveTemporaries(made, listTemporary);
        RemoveTemporaries({}, originalsTemporary);
        return kExitFindings;
    }
    ReportMade(made, release + "/", out);
    out << release << "/" << translation::kOriginalsListName << ": puvodni soubory hry, "
        << made.size() << '\n';
    out << translation::kChecksumListName << ": kontrolni soucty SHA-256 " << listedCount
        << " souboru\n";
    return kExitOk;
}

}  // namespace vorna_int
