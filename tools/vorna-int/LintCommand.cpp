#include <algorithm>
#include <ostream>
#include <vector>

#include "Commands.h"
#include "FileOverlay.h"
#include "IntFiles.h"
#include "PatchScript.h"

namespace {

// A block whose script ends this many carriage returns short of its length is most likely cut.
constexpr std::int64_t kLongestPadding = 64 * 1024;

class Findings {
public:
    Findings(const char* script, std::ostream& out) : script_(script), out_(out) {}
    void Error(int line, const std::string& message) { Write(line, "error", message), ++errors_; }
    void Warning(int line, const std::string& message) { Write(line, "warning", message); }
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
    const std::size_t end = bytes.find('\x1a');
    const std::size_t visible = end == std::string::npos ? bytes.size() : end;
    if (end != std::string::npos && end + 1 < bytes.size()) {
        const auto line =
            1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(end), '\r');
        findings.Warning(static_cast<int>(line), "a byte 26 ends the script here; the " +
                                                     std::to_string(bytes.size() - end - 1) +
                                                     " bytes after it are never read");
    }
    const auto head = std::string_view(bytes).substr(0, visible);
    if (head.find('\n') != std::string_view::npos && head.find('\r') == std::string_view::npos) {
        findings.Warning(1, "line feeds alone end no line: the whole script is one line");
    }
}

void LintFault(const std::optional<ScriptFault>& fault, Findings& findings) {
    if (fault) {
        findings.Error(fault->line, fault->error.Message() + " (code " +
                                        std::to_string(fault->error.Code()) + ")");
    }
}

struct Extent {
    std::int64_t start = 0;
    std::int64_t end = 0;
    int line = 0;
};

// Each record that overlaps one standing before it in the script, named at the later one.
void LintOverlaps(std::vector<Extent> extents, Findings& findings) {
    std::stable_sort(extents.begin(), extents.end(),
                     [](const Extent& a, const Extent& b) { return a.start < b.start; });
    std::vector<std::pair<int, std::string>> found;
    const Extent* reaching = nullptr;  // of the records so far, the one reaching furthest
    for (const Extent& extent : extents) {
        if (extent.start == extent.end) {
            continue;
        }
        if (reaching != nullptr && extent.start < reaching->end) {
            const Extent& later = extent.line > reaching->line ? extent : *reaching;
            const Extent& earlier = extent.line > reaching->line ? *reaching : extent;
            found.emplace_back(later.line, "the record at offset " + std::to_string(later.start) +
                                               " overlaps the record of line " +
                                               std::to_string(earlier.line));
        }
        if (reaching == nullptr || extent.end > reaching->end) {
            reaching = &extent;
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& [line, message] : found) {
        findings.Warning(line, message);
    }
}

void LintGuarded(const GuardedScript& script, Findings& findings) {
    std::vector<Extent> extents;
    for (const GuardedRecord& record : script.records) {
        const std::int64_t end =
            std::int64_t{record.offset} + static_cast<std::int64_t>(record.expected.size());
        if (record.offset < 0) {
            findings.Error(record.line, "negative offset " + std::to_string(record.offset) +
                                            ": the installer stops with an I/O error");
            continue;
        }
        if (script.expectedSize && !record.expected.empty() && end > *script.expectedSize) {
            findings.Warning(record.line,
                             "the record reaches past the expected size " +
                                 std::to_string(*script.expectedSize) +
                                 ": on a file of that size the installer stops with \"" +
                                 EInOutError::MessageForCode(EInOutError::kReadBeyondEnd) + "\"");
        }
        extents.push_back({record.offset, end, record.line});
    }
    LintOverlaps(std::move(extents), findings);
    LintFault(script.fault, findings);
}

void LintBlock(const BlockScript& script, Findings& findings) {
    std::vector<Extent> extents;
    for (const BlockRecord& record : script.records) {
        const std::int64_t end = std::int64_t{record.offset} + record.length;
        if (record.offset < 0) {
            findings.Error(record.line, "negative offset " + std::to_string(record.offset) +
                                            ": the installer stops with an I/O error");
            continue;
        }
        if (script.expectedSize && record.length > 0 && end > *script.expectedSize) {
            findings.Warning(record.line, "the block ends at " + std::to_string(end) +
                                              ", past the expected size " +
                                              std::to_string(*script.expectedSize) +
                                              ": it grows the file");
        }
        if (record.padding > kLongestPadding) {
            findings.Warning(record.line, "the script ends " + std::to_string(record.padding) +
                                              " bytes short of the block's length: they are "
                                              "written as carriage returns");
        }
        extents.push_back({record.offset, end, record.line});
    }
    LintOverlaps(std::move(extents), findings);
    LintFault(script.fault, findings);
}

}  // namespace

int RunLint(const std::string& intDir, const std::optional<std::string>& gameDir,
            std::ostream& out) {
    int errors = 0;
    for (const IntFile& file : kIntFiles) {
        Findings findings(file.script, out);
        const std::string path = PathIn(intDir, file.script);
        if (!FileExists(path)) {
            findings.Error(0, "the script is missing: the installer stops with \"" +
                                  EInOutError::MessageForCode(EInOutError::kFileNotFound) + "\"");
            errors += findings.Errors();
            continue;
        }
        try {
            if (file.kind != ScriptKind::Copy) {
                LintRawBytes(ReadWholeFile(path), findings);
                std::optional<std::int32_t> expectedSize;
                if (file.kind == ScriptKind::Block) {
                    const BlockScript script = ReadBlockScript(path);
                    expectedSize = script.expectedSize;
                    LintBlock(script, findings);
                } else {
                    const GuardedScript script = ReadGuardedScript(path);
                    expectedSize = script.expectedSize;
                    LintGuarded(script, findings);
                }
                if (gameDir && expectedSize) {
                    const std::string gamePath = PathIn(*gameDir, file.gameFile);
                    if (!FileExists(gamePath)) {
                        findings.Warning(0, std::string("the game has no ") + file.gameFile);
                    } else if (const std::int64_t size = FileOverlay(gamePath).Size();
                               size != *expectedSize) {
                        findings.Warning(1, "the header's size " + std::to_string(*expectedSize) +
                                                " differs from " + file.gameFile + "'s " +
                                                std::to_string(size) + " bytes");
                    }
                }
            }
        } catch (const EInOutError& error) {
            findings.Error(0, error.Message());
        }
        errors += findings.Errors();
    }
    return errors == 0 ? kExitOk : kExitFindings;
}
