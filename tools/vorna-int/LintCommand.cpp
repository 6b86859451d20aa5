/*
 * RunLint goes through the step table and reads each patch script twice. LintRawBytes first checks
 * the bytes the installer's reader never reports on. LintBlock or LintGuarded then checks what the
 * reader made of the script: negative offsets, records past the expected size, long padding,
 * overlaps found by LintOverlaps, and the reader's fault. Findings prints each result as
 * script:line: kind: message and counts errors only, so warnings never change the exit status.
 * With a game folder it also compares each header size with the game file, then checks the
 * checksum list and whether each listed release folder's originals list was made against the
 * current main folder.
 */
#include <algorithm>
#include <ostream>
#include <vector>

#include "ChecksumList.h"
#include "ChecksumListReport.h"
#include "Commands.h"
#include "CzechCount.h"
#include "FileOverlay.h"
#include "IntFiles.h"
#include "OriginalsList.h"
#include "Os.h"
#include "PatchScript.h"

namespace vorna_int {

namespace {

// A block whose script ends this many carriage returns short of its length is most likely cut.
constexpr std::int64_t kLongestPadding = 64 * 1024;

// Prints the findings for one file under its name. A line of 0 or less leaves out the line number,
// and only Error adds to the count.
class Findings {
public:
    Findings(const char* script, std::ostream& out) : script_(script), out_(out) {}
    void Error(int line, const std::string& message) { Write(line, "chyba", message), ++errors_; }
    void Warning(int line, const std::string& message) { Write(line, "varovani", message); }
    int Errors() const { return errors_; }

private:
    void Write(int line, const char* kind, const std::string& message) {
        out_ << script_;
        if (line > 0) {
            out_ << ':' << line;
        }
        out_ << ": " << kind << ": " << message << '\n';
    }
    const char* script_;
    std::ostream& out_;
    int errors_ = 0;
};

// What the reader never shows: its line rules applied to the raw bytes, lines counted as it
// counts them (each carriage return ends one).
void LintRawBytes(const std::string& bytes, Findings& findings) {
    // Byte 26 ends the script as the reader sees it; only the first one matters, and whatever
    // follows it is never read.
    const std::size_t end = bytes.find('\x1a');
    const std::size_t visible = end == std::string::npos ? bytes.size() : end;
    // The warning appears only when bytes follow the marker, e.g. 100 bytes with byte 26 at index
    // 90 leave 9 unread bytes, reported at 1 plus the number of CRs before it.
    if (end != std::string::npos && end + 1 < bytes.size()) {
        const auto line =
            1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(end), '\r');
        findings.Warning(static_cast<int>(line),
                         "bajt 26 zde ukoncuje skript; " +
                             Bytes(static_cast<std::int64_t>(bytes.size() - end - 1)) +
                             " za nim se nikdy neprecte");
    }
    const auto head = std::string_view(bytes).substr(0, visible);
    // An LF with no CR anywhere in the visible part means the reader sees the whole script as one
    // line.
    if (head.find('\n') != std::string_view::npos && head.find('\r') == std::string_view::npos) {
        findings.Warning(1, "samotne znaky LF radek neukoncuji: cely skript je jeden radek");
    }
}

void LintFault(const std::optional<patch::ScriptFault>& fault, Findings& findings) {
    if (fault) {
        findings.Error(fault->line, fault->error.Message() + " (kod " +
                                        std::to_string(fault->error.Code()) + ")");
    }
}

// A record's range and the line it stands on.
struct RecordPlace {
    patch::ByteRange range;
    int line = 0;
};

// Each record that overlaps one standing before it in the script, named at the later one.
void LintOverlaps(std::vector<RecordPlace> places, Findings& findings) {
    // stable_sort keeps records with equal offsets in script order.
    std::stable_sort(places.begin(), places.end(), [](const RecordPlace& a, const RecordPlace& b) {
        return a.range.offset < b.range.offset;
    });
    std::vector<std::pair<int, std::string>> found;
    // Points into places, which is not changed after sorting, so the pointer stays valid.
    const RecordPlace* reaching = nullptr;  // of the records so far, the one reaching furthest
    for (const RecordPlace& place : places) {
        // Empty records neither overlap anything nor extend the furthest end.
        if (place.range.Length() == 0) {
            continue;
        }
        if (reaching != nullptr && place.range.offset < reaching->range.end) {
            const RecordPlace& later = place.line > reaching->line ? place : *reaching;
            const RecordPlace& earlier = place.line > reaching->line ? *reaching : place;
            found.emplace_back(
                later.line, "zaznam na posunu " + std::to_string(later.range.offset) +
                                " se prekryva se zaznamem z radku " + std::to_string(earlier.line));
        }
        if (reaching == nullptr || place.range.end > reaching->range.end) {
            reaching = &place;
        }
    }
    // Sorting by line, then message, puts the warnings in script order.
    std::sort(found.begin(), found.end());
    for (const auto& [line, message] : found) {
        findings.Warning(line, message);
    }
}

void LintGuarded(const patch::GuardedScript& script, Findings& findings) {
    script.RaiseFailure();
    std::vector<RecordPlace> places;
    for (const patch::HeldGuardedRecord& record : script.records) {
        const std::int64_t end = record.End();
        // A negative offset is an error, and that record is left out of the overlap check.
        if (record.offset < 0) {
            findings.Error(record.line, "zaporny posun " + std::to_string(record.offset) +
                                            ": instalator skonci chybou vstupu/vystupu");
            continue;
        }
        // Only records with expected bytes to compare are warned, because only they read the file
        // up to their end.
        if (script.expectedSize && !record.expected.empty() && end > *script.expectedSize) {
            findings.Warning(record.line,
                             "zaznam saha za ocekavanou velikost " +
                                 std::to_string(*script.expectedSize) +
                                 ": u souboru teto velikosti instalator skonci chybou \"" +
                                 EInOutError::MessageForCode(EInOutError::kReadBeyondEnd) + "\"");
        }
        places.push_back({{record.offset, end}, record.line});
    }
    LintOverlaps(std::move(places), findings);
    LintFault(script.fault, findings);
}

void LintBlock(const patch::BlockScript& script, Findings& findings) {
    script.RaiseFailure();
    std::vector<RecordPlace> places;
    for (const patch::HeldBlockRecord& record : script.records) {
        const std::int64_t end = record.End();
        if (record.offset < 0) {
            findings.Error(record.line, "zaporny posun " + std::to_string(record.offset) +
                                            ": instalator skonci chybou vstupu/vystupu");
            continue;
        }
        // A block past the expected size is only a warning, because writing it grows the file.
        if (script.expectedSize && record.length > 0 && end > *script.expectedSize) {
            findings.Warning(record.line, "blok konci na posunu " + std::to_string(end) +
                                              ", za ocekavanou velikosti " +
                                              std::to_string(*script.expectedSize) +
                                              ": soubor zvetsi");
        }
        // Padding over kLongestPadding (64 KiB) gets a warning, because the missing length is
        // written as CR bytes.
        if (record.padding > kLongestPadding) {
            findings.Warning(record.line, "skriptu chybi do delky bloku " + Bytes(record.padding) +
                                              ": zapisi se jako znaky CR");
        }
        places.push_back({{record.offset, end}, record.line});
    }
    LintOverlaps(std::move(places), findings);
    LintFault(script.fault, findings);
}

}  // namespace

namespace {

// Each release folder kontrola.sha256 names must have been made against the int folder as it is:
// after a new make of the int folder, a release folder still holds the earlier translation.
int LintReleaseFolders(const std::string& intDir, std::ostream& out) {
    // No list gives no errors; an unreadable list also gives none here, because ReportChecksumList
    // has already reported it as an error.
    const std::string listPath = PathIn(intDir, translation::kChecksumListName);
    if (!FileExists(listPath)) {
        return 0;
    }
    translation::ParsedChecksumList list;
    try {
        list = translation::ParseChecksumList(os::ReadWholeFile(listPath));
    } catch (const EInOutError&) {
        return 0;  // reported with the list above
    }
    // Each release's originals list must record this same mark, which is taken from the main
    // folder's lines.
    const std::string mark = translation::MainFolderMark(list.lines);
    std::vector<std::string> releases;
    // Collects the distinct release names in the order the list first names them.
    for (const translation::ChecksumLine& line : list.lines) {
        const std::string release = translation::SplitListedName(line.name).release;
        if (!release.empty() &&
            std::find(releases.begin(), releases.end(), release) == releases.end()) {
            releases.push_back(release);
        }
    }
    int errors = 0;
    for (const std::string& release : releases) {
        const std::string name = release + "/" + translation::kOriginalsListName;
        // name is declared before findings in the same scope, so the pointer findings keeps stays
        // valid for its whole life.
        Findings findings(name.c_str(), out);
        const std::string path = PathIn(PathIn(intDir, release), translation::kOriginalsListName);
        try {
            if (!FileExists(path)) {
                findings.Error(0, "slozka vydani " + release + " nema seznam puvodnich souboru");
            } else {
                const translation::ParsedOriginalsList originals =
                    translation::ParseOriginalsList(os::ReadWholeFile(path));
                if (originals.badLine != 0) {
                    findings.Error(originals.badLine, originals.fault);
                } else if (originals.madeAgainst != mark) {
                    findings.Error(0, "slozka vydani " + release +
                                          " byla vytvorena k drivejsi hlavni slozce: spustte "
                                          "znovu vorna-int make --release " +
                                          release);
                }
            }
        } catch (const EInOutError& error) {
            findings.Error(0, error.Message());
        }
        errors += findings.Errors();
    }
    return errors;
}

}  // namespace

int RunLint(const std::string& intDir, const std::optional<std::string>& gameDir,
            std::ostream& out) {
    int errors = 0;
    for (const translation::Step& file : translation::Steps()) {
        Findings findings(file.script, out);
        const std::string path = PathIn(intDir, file.script);
        // A missing script is an error, phrased with the message the installer itself would end
        // with.
        if (!FileExists(path)) {
            findings.Error(0, "skript chybi: instalator skonci chybou \"" +
                                  EInOutError::MessageForCode(EInOutError::kFileNotFound) + "\"");
            errors += findings.Errors();
            continue;
        }
        try {
            // A patch script's bytes, linted as bytes first.
            std::string bytes;
            // Reading happens only when a patch step calls this lambda, so Copy scripts are never
            // read. bytes lives outside the lambda so it outlives the call.
            const auto source = [&] {
                bytes = os::ReadWholeFile(path);
                LintRawBytes(bytes, findings);
                return patch::ScriptSource::InMemory(bytes);
            };
            std::optional<std::int32_t> expectedSize;
            switch (file.kind) {
                case translation::StepKind::Copy:
                    // sound.int is copied whole: any bytes serve.
                    break;
                case translation::StepKind::BlockPatch: {
                    const patch::BlockScript script = patch::ReadBlockScript(source());
                    expectedSize = script.expectedSize;
                    LintBlock(script, findings);
                    break;
                }
                case translation::StepKind::GuardedPatch: {
                    const patch::GuardedScript script = patch::ReadGuardedScript(source());
                    expectedSize = script.expectedSize;
                    LintGuarded(script, findings);
                    break;
                }
            }
            {
                // The size check runs only with a game folder and a header size; Copy steps leave
                // expectedSize empty.
                if (gameDir && expectedSize) {
                    const std::string gamePath = PathIn(*gameDir, file.gameFile);
                    if (!FileExists(gamePath)) {
                        findings.Warning(0, std::string("hra nema soubor ") + file.gameFile);
                    } else if (const std::int64_t size = patch::FileOverlay(gamePath).Size();
                               size != *expectedSize) {
                        findings.Warning(1, "velikost v hlavicce " + std::to_string(*expectedSize) +
                                                " se lisi od velikosti " + file.gameFile + ", " +
                                                Bytes(size));
                    }
                }
            }
        } catch (const EInOutError& error) {
            // Any I/O error, including one from the reader, becomes an error without a line
            // number.
            findings.Error(0, error.Message());
        }
        errors += findings.Errors();
    }
    // Findings about the checksum list are printed under the list's own name.
    Findings findings(translation::kChecksumListName, out);
    const ChecksumListReport list = ReportChecksumList(intDir);
    if (!list.problem.empty()) {
        findings.Error(0, list.problem);
    }
    for (const std::string& name : list.unchecked) {
        // Names the installer does not check are warnings only and do not change the exit status.
        findings.Warning(0, name + " neni soubor instalatoru: instalator ho nekontroluje");
    }
    errors += findings.Errors();
    errors += LintReleaseFolders(intDir, out);
    // Errors from the scripts, the list and the release folders all count; warnings alone still
    // give kExitOk.
    return errors == 0 ? kExitOk : kExitFindings;
}

}  // namespace vorna_int
