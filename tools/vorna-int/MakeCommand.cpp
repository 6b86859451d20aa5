#include <algorithm>
#include <ostream>
#include <vector>

#include "ChecksumList.h"
#include "Commands.h"
#include "CzechCount.h"
#include "IntFiles.h"
#include "Os.h"
#include "PatchScript.h"
#include "ScriptMaker.h"
#include "Sha256.h"

namespace {

struct MadeFile {
    const install::Step* file = nullptr;
    std::string original;
    std::string translated;
    std::string script;
    std::size_t records = 0;
    std::string temporaryPath;
    std::string finalPath;
};

// The routines' effect on a file held in memory, from records as the engine's reader read them.
// Empty when the script would not make `translated` from `original`.
std::string WhyNotRoundTrip(const MadeFile& made) {
    std::string file = made.original;
    if (made.file->kind == install::CopyKind) {
        const std::string copy = os::ReadWholeFile(made.temporaryPath);
        return copy == made.translated ? "" : "kopie se lisi od prelozeneho souboru";
    }
    std::optional<std::int32_t> expectedSize;
    std::size_t records = 0;
    std::optional<ScriptFault> fault;
    if (made.file->kind == install::GuardedPatchKind) {
        const GuardedScript script = ReadGuardedScript(made.temporaryPath);
        script.RaiseFailure();
        expectedSize = script.expectedSize;
        fault = script.fault;
        for (const HeldGuardedRecord& record : script.records) {
            if (!record.Writes()) {
                continue;
            }
            ++records;
            const auto size = static_cast<std::int64_t>(file.size());
            if (record.offset < 0 || record.End() > size) {
                const std::size_t at =
                    record.offset < 0
                        ? static_cast<std::size_t>(record.offset)
                        : std::max(file.size(), static_cast<std::size_t>(record.offset));
                return "zaznam saha za konec souboru na posunu " + std::to_string(at);
            }
            ApplyGuardedRule(file.data() + record.offset, record.expected.data(),
                             record.replacement.data(), record.expected.size());
        }
    } else {
        const BlockScript script = ReadBlockScript(made.temporaryPath);
        script.RaiseFailure();
        expectedSize = script.expectedSize;
        fault = script.fault;
        for (const HeldBlockRecord& record : script.records) {
            records += record.Writes() ? 1 : 0;
            std::string block(record.text);
            block.append(static_cast<std::size_t>(record.padding), '\r');
            const auto end = static_cast<std::size_t>(record.offset) + block.size();
            if (record.offset < 0 || static_cast<std::size_t>(record.offset) > file.size()) {
                return "blok nechava diru na posunu " + std::to_string(record.offset);
            }
            if (end > file.size()) {
                file.resize(end);
            }
            file.replace(static_cast<std::size_t>(record.offset), block.size(), block);
        }
    }
    if (fault) {
        return "radek " + std::to_string(fault->line) + ": " + fault->error.Message();
    }
    if (expectedSize != static_cast<std::int32_t>(made.original.size())) {
        return "radek s velikosti se cte zpet jako jine cislo";
    }
    if (records != made.records) {
        return "pocet zaznamu se cte zpet jako " + std::to_string(records) + " misto " +
               std::to_string(made.records);
    }
    return file == made.translated ? "" : "jeho zaznamy nevytvori prelozeny soubor";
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

// kontrola.sha256 of the four files as they are written, by the names they will have in the
// folder holding `names`, so that sha256sum -c finds them on any system.
std::string ChecksumListOf(const std::vector<MadeFile>& made,
                           const std::vector<std::string>& names) {
    std::vector<install::ChecksumLine> lines;
    for (const MadeFile& one : made) {
        lines.push_back({install::Sha256HexOf(one.script), NameIn(names, one.file->script)});
    }
    return install::FormatChecksumList(lines);
}

}  // namespace

int RunMake(const std::string& originalDir, const std::string& translatedDir,
            const std::string& intDir, OffsetBase base, std::ostream& out, std::ostream& err) {
    std::vector<MadeFile> made;
    // Everything is made in memory first: a refusal leaves the int folder untouched.
    for (const install::Step& file : install::Steps()) {
        MadeFile one;
        one.file = &file;
        std::string reading;
        try {
            reading = PathIn(translatedDir, file.gameFile);
            one.translated = os::ReadWholeFile(reading);
            if (file.kind == install::CopyKind) {
                one.script = one.translated;
                made.push_back(std::move(one));
                continue;
            }
            reading = PathIn(originalDir, file.gameFile);
            one.original = os::ReadWholeFile(reading);
        } catch (const EInOutError& error) {
            err << "vorna-int make: " << reading << ": " << error.Message()
                << "; nic nebylo zapsano\n";
            return kExitFindings;
        }
        try {
            if (file.kind == install::GuardedPatchKind) {
                const auto records = MakeGuardedRecords(one.original, one.translated, base);
                one.records = records.size();
                one.script = FormatGuardedScript(static_cast<std::int64_t>(one.original.size()),
                                                 records, base);
            } else {
                const auto records = MakeBlockRecords(one.original, one.translated, base);
                one.records = records.size();
                one.script = FormatBlockScript(static_cast<std::int64_t>(one.original.size()),
                                               records, base);
            }
        } catch (const Refusal& refusal) {
            err << "vorna-int make: " << file.gameFile << ": " << refusal.what()
                << "; nic nebylo zapsano\n";
            return kExitFindings;
        } catch (const UnwritableRecord& unwritable) {
            err << "vorna-int make: " << file.gameFile << ": " << unwritable.what()
                << "; nic nebylo zapsano\n";
            return kExitFindings;
        }
        made.push_back(std::move(one));
    }

    // Written under temporary names and read back by the installer's reader before any of them
    // takes the place of a script. The list of checksums goes last: until then an old list
    // stays, and the installer refuses the folder rather than read a mix of two makes.
    std::string listTemporary;
    try {
        os::CreateFolders(intDir);
        const std::vector<std::string> names = os::FilesIn(intDir.empty() ? "." : intDir);
        for (MadeFile& one : made) {
            one.finalPath = PathIn(intDir, one.file->script);
            one.temporaryPath = one.finalPath + ".new";
            WriteWholeFile(one.temporaryPath, one.script);
        }
        const std::string listPath = PathIn(intDir, install::kChecksumListName);
        listTemporary = listPath + ".new";
        WriteWholeFile(listTemporary, ChecksumListOf(made, names));
        for (const MadeFile& one : made) {
            const std::string why = WhyNotRoundTrip(one);
            if (!why.empty()) {
                err << "vorna-int make: " << one.file->script
                    << " se necte zpet tak, jak byl vytvoren: " << why << "; nic nebylo zapsano\n";
                RemoveTemporaries(made, listTemporary);
                return kExitFindings;
            }
        }
        for (const MadeFile& one : made) {
            os::RenameOver(one.temporaryPath, one.finalPath);
        }
        os::RenameOver(listTemporary, listPath);
    } catch (const EInOutError& error) {
        err << "vorna-int make: " << intDir << ": " << error.Message() << "; nic nebylo zapsano\n";
        RemoveTemporaries(made, listTemporary);
        return kExitFindings;
    }
    for (const MadeFile& one : made) {
        out << one.file->script << ": ";
        if (one.file->kind == install::CopyKind) {
            out << "kopie " << one.file->gameFile;
        } else {
            out << Counted(static_cast<std::int64_t>(one.records), "zaznam", "zaznamy", "zaznamu");
        }
        out << ", " << Bytes(static_cast<std::int64_t>(one.script.size())) << '\n';
    }
    out << install::kChecksumListName << ": kontrolni soucty SHA-256 " << made.size()
        << " souboru\n";
    return kExitOk;
}
