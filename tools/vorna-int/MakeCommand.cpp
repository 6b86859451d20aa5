/*
 * Builds the int folder's patch scripts from a folder of original and a folder of translated game
 * files, and checks them before they replace anything. For each translation step, MakeInMemory
 * turns the two files into a guarded or block patch script, or takes the translated file whole for
 * a copy step; the first refusal ends the run before anything is written. WriteMade writes the
 * results under ".new" names, reads each back through the patch readers via ApplyToOriginal, and
 * renames them into place only when all reproduce their translated files. RunMake then renames the
 * originals list and, last, the checksum list. RunMakeRelease fills a release subfolder only with
 * scripts for originals that no listed script already covers.
 */
#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "ChangeSummary.h"
#include "ChecksumList.h"
#include "Commands.h"
#include "CzechCount.h"
#include "FileOnDisk.h"
#include "IntFiles.h"
#include "OriginalsList.h"
#include "Os.h"
#include "PatchScript.h"
#include "ScriptMaker.h"
#include "Sha256.h"
#include "Whereabouts.h"

namespace vorna_int {

namespace {

// One step's result, filled by MakeInMemory, then given paths by WriteMade and checked by
// WhyNotRoundTrip; copy steps leave the original's path, size, hash and changes empty.
struct MadeFile {
    // Points at an element of translation::Steps(); RunMakeRelease compares these addresses to
    // find the steps a release still needs.
    const translation::Step* file = nullptr;
    std::string originalPath;
    std::string translatedPath;
    // Of the original, for a patched file.
    std::int64_t originalSize = 0;
    // Sha256 of the original, written to the originals list by OriginalsOf and matched by hash
    // against listed originals in RunMakeRelease.
    std::string originalHash;
    // The bytes written out: the formatted patch script, or the whole translated file for a copy
    // step; its hash goes in the checksum list.
    std::string script;
    // Number of records put into the script; the count read back must equal it.
    std::size_t records = 0;
    // What the translation changes, for the summary (ChangeSummary.h).
    std::string changes;
    // finalPath plus ".new"; stays empty until WriteMade, so RemoveTemporaries skips files that
    // never got one.
    std::string temporaryPath;
    std::string finalPath;
};

// What a patch script at `scriptPath` makes of `original`, as the engine's reader reads its
// records, set against `translated`.
struct Applied {
    // Why the records cannot be applied; empty when they can.
    std::string why;
    // Copied from the script as read; absent compares unequal to any size in WhyNotRoundTrip.
    std::optional<std::int32_t> expectedSize;
    // Counts only records whose Writes() is true.
    std::size_t records = 0;
    // The reader's fault, reported with its line number before any size or count check.
    std::optional<patch::ScriptFault> fault;
    // Whether they make `translated` exactly.
    bool makesTranslation = false;
};

// Message for a guarded record outside the file; for a non-negative offset it names the larger of
// the file size and the record offset, so size 100 with a record at 90 running to 110 reports 100,
// and a record at 120 reports 120.
std::string GuardedPastTheEnd(const patch::HeldGuardedRecord& record, std::int64_t size) {
    const std::size_t at = record.offset < 0 ? static_cast<std::size_t>(record.offset)
                                             : std::max(static_cast<std::size_t>(size),
                                                        static_cast<std::size_t>(record.offset));
    return "zaznam saha za konec souboru na posunu " + std::to_string(at);
}

// Message for a block record starting past the current end of the file, which would leave
// unwritten bytes between.
std::string BlockHole(const patch::HeldBlockRecord& record) {
    return "blok nechava diru na posunu " + std::to_string(record.offset);
}

// Where a record's bytes end, as ApplyAlong reads them.
std::int64_t EndOf(const patch::HeldGuardedRecord& record) {
    // Lets Ascending and ApplyAlong use one overloaded name for both record kinds.
    return record.End();
}
std::int64_t EndOf(const patch::HeldBlockRecord& record) {
    // The text plus its padding of '\r' bytes, the same bytes ApplyWhole appends to a block.
    return record.offset + static_cast<std::int64_t>(record.text.size()) + record.padding;
}

// Records as a hand-edited script may give them, in any order, overlapping: applied in their
// order to the original held whole.
void ApplyWhole(const patch::GuardedScript& script, const FileVersion& originalFile,
                const FileVersion& translatedFile, Applied& applied) {
    // The whole original is copied into memory, because unordered or overlapping records may
    // rewrite bytes an earlier record already changed.
    std::string file(static_cast<std::size_t>(originalFile.Size()), '\0');
    originalFile.Read(0, file.data(), file.size());
    for (const patch::HeldGuardedRecord& record : script.records) {
        // Records that write nothing are neither counted nor applied.
        if (!record.Writes()) {
            continue;
        }
        ++applied.records;
        // Any record outside the file stops the check at once; applied.records then counts up to
        // and including that record.
        if (record.offset < 0 || record.End() > static_cast<std::int64_t>(file.size())) {
            applied.why = GuardedPastTheEnd(record, static_cast<std::int64_t>(file.size()));
            return;
        }
        patch::ApplyGuardedRule(file.data() + record.offset, record.expected.data(),
                                record.replacement.data(), record.expected.size());
    }
    // A guarded script never changes the size, so the size test catches a translated file of a
    // different length.
    applied.makesTranslation =
        SameRange(BytesVersion(file), translatedFile, 0, translatedFile.Size()) &&
        static_cast<std::int64_t>(file.size()) == translatedFile.Size();
}

void ApplyWhole(const patch::BlockScript& script, const FileVersion& originalFile,
                const FileVersion& translatedFile, Applied& applied) {
    std::string file(static_cast<std::size_t>(originalFile.Size()), '\0');
    originalFile.Read(0, file.data(), file.size());
    for (const patch::HeldBlockRecord& record : script.records) {
        // Every block record is applied, but only those whose Writes() is true are counted,
        // matching how the records were counted when made.
        applied.records += record.Writes() ? 1 : 0;
        std::string block(record.text);
        // Padding is '\r' bytes after the text; offset 8, text "abc" and padding 2 give a
        // five-byte block ending at 13.
        block.append(static_cast<std::size_t>(record.padding), '\r');
        const auto end = static_cast<std::size_t>(record.offset) + block.size();
        // A block may start exactly at the current end, which appends, but not beyond it; the
        // limit is the file as grown by earlier records.
        if (record.offset < 0 || static_cast<std::size_t>(record.offset) > file.size()) {
            applied.why = BlockHole(record);
            return;
        }
        // Growing first lets the replace below write past the old end: a ten-byte file with a
        // block reaching 13 becomes 13 bytes.
        if (end > file.size()) {
            file.resize(end);
        }
        file.replace(static_cast<std::size_t>(record.offset), block.size(), block);
    }
    applied.makesTranslation =
        SameRange(BytesVersion(file), translatedFile, 0, translatedFile.Size()) &&
        static_cast<std::int64_t>(file.size()) == translatedFile.Size();
}

// Records in ascending order that do not overlap, as make writes them: each applies where it
// lies, so the result is checked along the files a piece at a time, the original never held.
void ApplyAlong(const patch::GuardedScript& script, const FileVersion& original,
                const FileVersion& translated, Applied& applied) {
    // Only pieces are read from each file, so memory stays small whatever the file sizes.
    const std::int64_t size = original.Size();
    // Guarded records replace bytes in place, so a size mismatch already means the result differs;
    // records are still counted and bounds-checked.
    bool same = translated.Size() == size;
    std::int64_t checked = 0;
    std::string from;
    std::string to;
    for (const patch::HeldGuardedRecord& record : script.records) {
        if (!record.Writes()) {
            continue;
        }
        ++applied.records;
        if (record.offset < 0 || record.End() > size) {
            applied.why = GuardedPastTheEnd(record, size);
            return;
        }
        // Once a difference is found the comparison stops, but counting and bounds checks go on
        // for the later records.
        if (!same) {
            continue;
        }
        // The bytes between the previous record's end and this record must be untouched in the
        // translation; Ascending guarantees offset is not below checked.
        same = SameRange(original, translated, checked, record.offset - checked);
        from.resize(record.expected.size());
        to.resize(record.expected.size());
        original.Read(record.offset, from.data(), from.size());
        translated.Read(record.offset, to.data(), to.size());
        // The rule is applied to a copy of just this record's original bytes, then compared with
        // the same bytes of the translated file.
        patch::ApplyGuardedRule(from.data(), record.expected.data(), record.replacement.data(),
                                from.size());
        same = same && from == to;
        // The next gap starts where this record ends.
        checked = record.End();
    }
    // The tail after the last record must also be unchanged.
    applied.makesTranslation = same && SameRange(original, translated, checked, size - checked);
}

void ApplyAlong(const patch::BlockScript& script, const FileVersion& original,
                const FileVersion& translated, Applied& applied) {
    // Grows as blocks reach past the original's end, so a later block may start at the new end
    // without being taken for a hole.
    std::int64_t size = original.Size();
    bool same = true;
    std::int64_t checked = 0;
    std::string to;
    for (const patch::HeldBlockRecord& record : script.records) {
        applied.records += record.Writes() ? 1 : 0;
        // A block starting past the end so far leaves a hole and stops the check.
        if (record.offset < 0 || record.offset > size) {
            applied.why = BlockHole(record);
            return;
        }
        const std::int64_t end = EndOf(record);
        // Example: a 100-byte original with an 8-byte block at 95 makes size 103, which the
        // translated file must then match.
        size = std::max(size, end);
        if (!same) {
            continue;
        }
        // The gap before the block must be unchanged and the translated file must reach the
        // block's end before it is read.
        same = SameRange(original, translated, checked, record.offset - checked) &&
               end <= translated.Size();
        if (same) {
            to.resize(static_cast<std::size_t>(end - record.offset));
            translated.Read(record.offset, to.data(), to.size());
            // The translated bytes must be the text followed only by '\r' padding bytes.
            same = std::string_view(to).substr(0, record.text.size()) == record.text &&
                   std::all_of(to.begin() + static_cast<std::ptrdiff_t>(record.text.size()),
                               to.end(), [](char byte) { return byte == '\r'; });
        }
        checked = end;
    }
    // When the last block ends at or past the original's end there is no unchanged tail left to
    // compare, as with end 103 over a 100-byte original.
    applied.makesTranslation =
        same && size == translated.Size() &&
        (checked >= original.Size() ||
         SameRange(original, translated, checked, original.Size() - checked));
}

// True when no record starts before the furthest end seen so far; touching records count as
// ascending, so [10,20) then [20,25) passes, while [10,20) then [15,18) sends the script to
// ApplyWhole.
template <typename Script>
bool Ascending(const Script& script) {
    std::int64_t end = std::numeric_limits<std::int64_t>::min();
    for (const auto& record : script.records) {
        if (record.offset < end) {
            return false;
        }
        end = std::max(end, EndOf(record));
    }
    return true;
}

// Records as the reader returns them go to ApplyAlong when they are ascending and to ApplyWhole
// otherwise; both give the same outcome, ApplyAlong without holding the original.
template <typename Script>
void Apply(const Script& script, const FileVersion& original, const FileVersion& translated,
           Applied& applied) {
    // Called before the script's size and fault are taken.
    script.RaiseFailure();
    applied.expectedSize = script.expectedSize;
    applied.fault = script.fault;
    if (Ascending(script)) {
        ApplyAlong(script, original, translated, applied);
    } else {
        ApplyWhole(script, original, translated, applied);
    }
}

// Reads the script at scriptPath with the reader for the step's kind; any kind other than
// GuardedPatch is read as a block script, so callers pass only steps that patch in place.
Applied ApplyToOriginal(const translation::Step& step, const std::string& scriptPath,
                        const FileVersion& original, const FileVersion& translated) {
    Applied applied;
    if (step.kind == translation::StepKind::GuardedPatch) {
        Apply(patch::ReadGuardedScript(scriptPath), original, translated, applied);
    } else {
        Apply(patch::ReadBlockScript(scriptPath), original, translated, applied);
    }
    return applied;
}

// Empty when the script, read back, makes the translated file from the original; otherwise why
// not.
std::string WhyNotRoundTrip(const MadeFile& made) {
    // A copy step is checked byte for byte against the translated file.
    if (!translation::PatchesInPlace(made.file->kind)) {
        const FileOnDisk copy(made.temporaryPath);
        const FileOnDisk translated(made.translatedPath);
        return copy.Size() == translated.Size() && SameRange(copy, translated, 0, copy.Size())
                   ? ""
                   : "kopie se lisi od prelozeneho souboru";
    }
    const Applied applied =
        ApplyToOriginal(*made.file, made.temporaryPath, FileOnDisk(made.originalPath),
                        FileOnDisk(made.translatedPath));
    if (!applied.why.empty()) {
        return applied.why;
    }
    // Checks run from the reader's own fault to size, count and result, so the first mismatch
    // found is the one reported.
    if (applied.fault) {
        return "radek " + std::to_string(applied.fault->line) + ": " +
               applied.fault->error.Message();
    }
    // Holds an absent size line too, since an empty optional never equals a value.
    if (applied.expectedSize != static_cast<std::int32_t>(made.originalSize)) {
        return "radek s velikosti se cte zpet jako jine cislo";
    }
    // A differing count means a record was lost or split between writing and reading.
    if (applied.records != made.records) {
        return "pocet zaznamu se cte zpet jako " + std::to_string(applied.records) + " misto " +
               std::to_string(made.records);
    }
    return applied.makesTranslation ? "" : "jeho zaznamy nevytvori prelozeny soubor";
}

// Removes the list temporary and each made file's temporary; callers pass an empty vector to
// remove a single path this way.
void RemoveTemporaries(const std::vector<MadeFile>& made, const std::string& listTemporary) {
    std::vector<std::string> paths{listTemporary};
    for (const MadeFile& file : made) {
        paths.push_back(file.temporaryPath);
    }
    for (const std::string& path : paths) {
        // Paths never assigned are empty and skipped; failures to remove are ignored so they do
        // not replace the error already printed.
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
    // An exact match wins over a name differing only in case.
    if (std::find(names.begin(), names.end(), script) != names.end()) {
        return script;
    }
    // Example: a folder holding "Vorna.int" gives "Vorna.int", so the new script overwrites it
    // instead of sitting beside it where names are case-sensitive.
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
        // The script's own bytes are hashed, listed under the name NameIn finds, in the order of
        // the steps.
        lines.push_back({translation::Sha256HexOf(one.script), NameIn(names, one.file->script)});
    }
    return lines;
}

// puvodni.sha256: the hash of each patched file's original that `made` holds.
std::vector<translation::ChecksumLine> OriginalsOf(const std::vector<MadeFile>& made) {
    std::vector<translation::ChecksumLine> lines;
    for (const MadeFile& one : made) {
        // Copy steps have no original in the list.
        if (translation::PatchesInPlace(one.file->kind)) {
            lines.push_back({one.originalHash, one.file->gameFile});
        }
    }
    return lines;
}

// The release folders in the int folder: subfolders with a release folder's name that hold an
// originals' list. `except` is left out.
std::vector<std::string> ReleaseFoldersIn(const std::string& intDir, const std::string& except) {
    std::vector<std::string> releases;
    // An empty int folder means the current folder.
    const std::string folder = os::WithSeparator(intDir.empty() ? "." : intDir);
    for (const std::string& name : os::Subfolders(folder)) {
        if (translation::IsReleaseName(name) && name != except &&
            os::FileExists(PathIn(folder + name, translation::kOriginalsListName))) {
            releases.push_back(name);
        }
    }
    // Sorted so the release lines, and thus the checksum list, come out in the same order on every
    // run.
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
        // Files are sorted per folder for a stable list; each is read and hashed whole as it lies
        // on disk.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            lines.push_back({translation::Sha256HexOf(os::ReadWholeFile(PathIn(folder, file))),
                             release + "/" + file});
        }
    }
    return lines;
}

// Reads the translated file and, for a patch, the original along them and makes its script,
// into `one`. Returns the refusal for err, empty when made.
std::string MakeInMemory(MadeFile& one, const std::string& originalDir,
                         const std::string& translatedDir, patch::OffsetBase base) {
    const translation::Step& file = *one.file;
    // Tracks which folder was being read, so a read error names the folder of the file that failed
    // to open.
    const std::string* reading = &translatedDir;
    std::optional<FileOnDisk> translated;
    std::optional<FileOnDisk> original;
    try {
        one.translatedPath = PathIn(translatedDir, file.gameFile);
        // A copy step needs no original: its script is the translated file itself.
        if (!translation::PatchesInPlace(file.kind)) {
            one.script = os::ReadWholeFile(one.translatedPath);
            return {};
        }
        translated.emplace(one.translatedPath);
        reading = &originalDir;
        one.originalPath = PathIn(originalDir, file.gameFile);
        original.emplace(one.originalPath);
    } catch (const EInOutError& error) {
        return ReadProblem(*reading, file.gameFile, error);
    }
    // Opened files stay open in the optionals for the summary and the record making below.
    one.changes = FormatChanges(SummarizeChanges(*original, *translated));
    // A block script writes texts at fixed offsets; an insertion that shifts the rest of the file
    // cannot be expressed, so it is refused with a hint to overwrite the original text instead.
    if (file.kind == translation::StepKind::BlockPatch) {
        if (const std::optional<Insertion> inserted = FindInsertion(*original, *translated)) {
            return std::string(file.gameFile) + ": na posunu " + std::to_string(inserted->offset) +
                   " pribylo " + Bytes(inserted->length) +
                   " a zbytek souboru se o ne posunul; texty musi ve " + file.gameFile +
                   " zustat na svem miste: preklad zapiste na misto puvodniho textu, ne pred nej";
        }
    }
    try {
        one.originalSize = original->Size();
        // Both makers take the original size, which the script records and the read-back compares.
        if (file.kind == translation::StepKind::GuardedPatch) {
            const auto records = MakeGuardedRecords(*original, *translated, base);
            one.records = records.size();
            one.script = patch::FormatGuardedScript(one.originalSize, records, base);
        } else {
            const auto records = MakeBlockRecords(*original, *translated, base);
            one.records = records.size();
            one.script = patch::FormatBlockScript(one.originalSize, records, base);
        }
        // Hashed only after the script is made, so a refusal above leaves no hash behind.
        one.originalHash = original->Sha256Hex();
    } catch (const Refusal& refusal) {
        return std::string(file.gameFile) + ": " + refusal.what();
    } catch (const patch::UnwritableRecord& unwritable) {
        return std::string(file.gameFile) + ": " + unwritable.what();
    } catch (const EInOutError& error) {
        // Its message names the file.
        return error.Message();
    }
    return {};
}

// Writes the made files into `folder` under temporary names, reads them back by the installer's
// reader, then renames them into place; raises EInOutError. Returns why a file does not read
// back, empty when all do and are in place. `names`: the folder's files before.
std::string WriteMade(std::vector<MadeFile>& made, const std::string& folder,
                      const std::vector<std::string>& names) {
    // All temporaries are written before any is checked, and all checked before any is renamed, so
    // a failing script leaves every final name as it was.
    for (MadeFile& one : made) {
        one.finalPath = PathIn(folder, NameIn(names, one.file->script));
        one.temporaryPath = one.finalPath + ".new";
        WriteWholeFile(one.temporaryPath, one.script);
    }
    // The first file that does not read back ends the write; its temporaries and those of the
    // others stay for the caller to remove.
    for (const MadeFile& one : made) {
        const std::string why = WhyNotRoundTrip(one);
        if (!why.empty()) {
            return std::string(one.file->script) + " se necte zpet tak, jak byl vytvoren: " + why;
        }
    }
    // Renaming happens only once every script has read back correctly.
    for (const MadeFile& one : made) {
        os::RenameOver(one.temporaryPath, one.finalPath);
    }
    return {};
}

// One line per made file, its name prefixed as given (empty for the int folder, "release/" for a
// release).
void ReportMade(const std::vector<MadeFile>& made, const std::string& prefix, std::ostream& out) {
    for (const MadeFile& one : made) {
        out << prefix << one.file->script << ": ";
        if (!translation::PatchesInPlace(one.file->kind)) {
            out << "kopie " << one.file->gameFile;
        } else {
            // Copy steps report the game file copied; patches report their record count, passed to
            // Counted with three word forms.
            out << Counted(static_cast<std::int64_t>(one.records), "zaznam", "zaznamy", "zaznamu");
        }
        out << ", " << Bytes(static_cast<std::int64_t>(one.script.size()));
        if (!one.changes.empty()) {
            out << "; " << one.changes;
        }
        out << '\n';
    }
}

// Ends every refusal message of both commands.
constexpr const char* kNothingWritten = "; nic nebylo zapsano\n";

// What is wrong with the three folders make is given, before anything is read.
std::optional<std::string> FoldersProblem(const std::string& originalDir,
                                          const std::string& translatedDir,
                                          const std::string& intDir) {
    // The original and translated folders must pass FolderProblem, checked in that order.
    for (const auto& [folder, role] : {std::pair{&originalDir, "s puvodnimi soubory hry"},
                                       std::pair{&translatedDir, "s prelozenymi soubory hry"}}) {
        if (auto problem = FolderProblem(*folder, role); problem) {
            return problem;
        }
    }
    // The int folder need not exist yet, since make creates it, but it must not be a file.
    if (os::FileExists(intDir.empty() ? "." : intDir)) {
        return intDir + " je soubor, ne slozka (int)";
    }
    return std::nullopt;
}

}  // namespace

// Makes every step's script into the int folder itself. Returns kExitFindings, after one error
// line, on any folder problem, refusal, failed read-back or I/O error, and kExitOk after reporting
// what was made.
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
        // The first refusal ends the run before the int folder is created or touched.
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
        // Names are taken after the folder exists and before anything is written, so NameIn sees
        // only the earlier files and never the ".new" ones.
        os::CreateFolders(intDir);
        const std::vector<std::string> names = os::FilesIn(intDir.empty() ? "." : intDir);
        const std::string originals =
            translation::FormatOriginalsList(OriginalsOf(made), std::string());
        const std::string originalsPath =
            PathIn(intDir, NameIn(names, translation::kOriginalsListName));
        originalsTemporary = originalsPath + ".new";
        WriteWholeFile(originalsTemporary, originals);
        std::vector<translation::ChecksumLine> lines = LinesOf(made, names);
        // The originals list is listed by the hash of the text just written.
        lines.push_back(
            {translation::Sha256HexOf(originals), NameIn(names, translation::kOriginalsListName)});
        // Every release folder is listed, hashed as it stands, so a main make keeps earlier
        // releases valid in the list.
        for (translation::ChecksumLine& line : ReleaseLines(intDir, ReleaseFoldersIn(intDir, ""))) {
            lines.push_back(std::move(line));
        }
        // Counted for the report: scripts, the originals list and every release file.
        listed = lines.size();
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        listTemporary = listPath + ".new";
        WriteWholeFile(listTemporary, translation::FormatChecksumList(lines));
        // Scripts take their final names inside WriteMade before the originals list and checksum
        // list are renamed below.
        const std::string why = WriteMade(made, intDir, names);
        if (!why.empty()) {
            err << "vorna-int make: " << why << kNothingWritten;
            // Both list temporaries are removed along with the scripts'; the old lists and scripts
            // stay as they were.
            RemoveTemporaries(made, listTemporary);
            RemoveTemporaries({}, originalsTemporary);
            return kExitFindings;
        }
        // The checksum list is renamed last, so until this point the old list still stands.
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

// Makes a release subfolder holding scripts only for originals that neither the int folder nor
// another release already covers, after checking that each covered original's listed script still
// makes this translation. Needs a main folder already made.
int RunMakeRelease(const std::string& release, const std::string& originalDir,
                   const std::string& translatedDir, const std::string& intDir,
                   patch::OffsetBase base, std::ostream& out, std::ostream& err) {
    const std::string command =
        "vorna-int make --release " + (release.empty() ? std::string("''") : release) + ": ";
    // An empty name is a usage error with its own exit code; the message shows it as '' so the
    // line stays readable.
    if (release.empty()) {
        err << command << "jmeno vydani je prazdne (nenastavena promenna?)" << kNothingWritten;
        return kExitUsage;
    }
    // Names failing IsReleaseName are refused before any folder is looked at.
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
    // One listed original with the folder whose originals list names it.
    struct Listed {
        std::string folder;  // empty: the int folder itself
        translation::ChecksumLine original;
    };
    std::vector<Listed> listed;
    // This release is left out, so its own earlier scripts never count as already covering an
    // original and are made anew.
    const std::vector<std::string> others = ReleaseFoldersIn(intDir, release);
    try {
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        const std::string originalsPath = PathIn(intDir, translation::kOriginalsListName);
        // Both main lists must exist: the release reuses the main list's own lines and checks
        // against the main originals.
        if (!os::FileExists(listPath) || !os::FileExists(originalsPath)) {
            err << command << intDir << ": chybi " << translation::kChecksumListName << " nebo "
                << translation::kOriginalsListName
                << "; nejdriv vytvorte hlavni slozku prikazem vorna-int make" << kNothingWritten;
            return kExitFindings;
        }
        // A nonzero badLine stops the run with that line and the parser's fault.
        const translation::ParsedChecksumList list =
            translation::ParseChecksumList(os::ReadWholeFile(listPath));
        if (list.badLine != 0) {
            err << command << listPath << ":" << list.badLine << ": " << list.fault
                << kNothingWritten;
            return kExitFindings;
        }
        // Only lines naming no release are kept; the release lines are rebuilt from disk before
        // the list is written.
        for (const translation::ChecksumLine& line : list.lines) {
            if (translation::SplitListedName(line.name).release.empty()) {
                mainLines.push_back(line);
            }
        }
        // The int folder comes first, so an original listed in both the main folder and a release
        // is matched to the main folder.
        std::vector<std::string> folders{std::string()};
        folders.insert(folders.end(), others.begin(), others.end());
        // Every originals list must parse; one bad line in any of them refuses the release.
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
    // As in RunMake, the first refusal ends the run before anything is written.
    for (const translation::Step& file : translation::Steps()) {
        MadeFile one;
        one.file = &file;
        std::string refusal = MakeInMemory(one, originalDir, translatedDir, base);
        if (!refusal.empty()) {
            err << command << refusal << kNothingWritten;
            return kExitFindings;
        }
        try {
            // Copy steps are never made into a release: the main folder's copy must equal this
            // translated file exactly, or the release is refused.
            if (!translation::PatchesInPlace(file.kind)) {
                // sound.int replaces the file whole, whatever the release holds.
                if (os::ReadWholeFile(PathIn(intDir, file.script)) != one.script) {
                    err << command << file.gameFile << ": prelozeny soubor se lisi od "
                        << file.script << " hlavni slozky, ktery slouzi vsem vydanim"
                        << kNothingWritten;
                    return kExitFindings;
                }
                continue;
            }
            // An original is covered when a listed entry has the same hash and a game file name
            // equal but for case.
            const auto same = std::find_if(listed.begin(), listed.end(), [&](const Listed& l) {
                return l.original.hash == one.originalHash &&
                       os::SameNameIgnoringCase(l.original.name, file.gameFile);
            });
            // Uncovered originals get their own script in this release.
            if (same == listed.end()) {
                made.push_back(std::move(one));
                continue;
            }
            // The covering script is read from the folder that lists the original and applied to
            // this original.
            const std::string folder = same->folder.empty() ? intDir : PathIn(intDir, same->folder);
            const Applied applied =
                ApplyToOriginal(file, PathIn(folder, file.script), FileOnDisk(one.originalPath),
                                FileOnDisk(one.translatedPath));
            // Only the result is checked here, not the listed script's size line or record count.
            if (!applied.why.empty() || applied.fault || !applied.makesTranslation) {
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
    // With nothing to make, no folder is created or written and an earlier folder of this name
    // stays as it was.
    if (made.empty()) {
        out << "vydani " << release
            << ": kazdy puvodni soubor uz je v seznamu, vydani nepotrebuje vlastni skripty\n";
        return kExitOk;
    }

    std::string listTemporary;
    std::string originalsTemporary;
    std::size_t listedCount = 0;
    try {
        // The release folder lies directly inside the int folder, under the release's name.
        const std::string folder = os::WithSeparator(intDir.empty() ? "." : intDir) + release;
        os::CreateFolders(folder);
        const std::vector<std::string> names = os::FilesIn(folder);
        // Copy steps never reach made, so this list holds every made file and the report can count
        // made.size() as originals.
        const std::string originals = translation::FormatOriginalsList(
            OriginalsOf(made), translation::MainFolderMark(mainLines));
        const std::string originalsPath =
            PathIn(folder, NameIn(names, translation::kOriginalsListName));
        originalsTemporary = originalsPath + ".new";
        WriteWholeFile(originalsTemporary, originals);
        // Scripts are renamed into the release folder before its originals list.
        const std::string why = WriteMade(made, folder, names);
        if (!why.empty()) {
            err << command << why << kNothingWritten;
            // The originals temporary is passed in the list slot so it is removed with the
            // scripts' temporaries.
            RemoveTemporaries(made, originalsTemporary);
            return kExitFindings;
        }
        // Renamed before the release lines are gathered, so ReleaseFoldersIn finds this folder by
        // its originals list.
        os::RenameOver(originalsTemporary, originalsPath);
        // Scripts of an earlier make of this release that it no longer needs.
        for (const translation::Step& step : translation::Steps()) {
            // A script here for a step that no longer needs its own would still be hashed into the
            // list and is removed first.
            const bool needed = std::any_of(made.begin(), made.end(),
                                            [&](const MadeFile& one) { return one.file == &step; });
            if (!needed && os::FileExists(PathIn(folder, step.script))) {
                os::RemoveFile(PathIn(folder, step.script));
            }
        }
        // Main lines stay as parsed, not rehashed; release lines come from every release folder,
        // this one included.
        std::vector<translation::ChecksumLine> lines = mainLines;
        for (translation::ChecksumLine& line :
             ReleaseLines(intDir, ReleaseFoldersIn(intDir, std::string()))) {
            lines.push_back(std::move(line));
        }
        listedCount = lines.size();
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        listTemporary = listPath + ".new";
        WriteWholeFile(listTemporary, translation::FormatChecksumList(lines));
        // The checksum list is again renamed last, after the release folder is complete.
        os::RenameOver(listTemporary, listPath);
    } catch (const EInOutError& error) {
        err << command << intDir << ": " << error.Message() << kNothingWritten;
        RemoveTemporaries(made, listTemporary);
        RemoveTemporaries({}, originalsTemporary);
        return kExitFindings;
    }
    // File names in the report carry the release folder as prefix.
    ReportMade(made, release + "/", out);
    out << release << "/" << translation::kOriginalsListName << ": puvodni soubory hry, "
        << made.size() << '\n';
    out << translation::kChecksumListName << ": kontrolni soucty SHA-256 " << listedCount
        << " souboru\n";
    return kExitOk;
}

}  // namespace vorna_int
