/*
 * For each translation step, RunCheck works out which release of the game file is present and
 * picks the script from that release's subfolder or from the main folder. It then reports whether
 * the script and the game file exist. For patch steps it runs the script against a FileOverlay of
 * the game file and prints a per-state summary through Report. Carried decides, record by record,
 * whether a run would carry a record out. RunCheck folds that, reader faults, release mismatches,
 * missing files and I/O errors into one flag, checks the checksum list last, and returns kExitOk
 * only if nothing cleared the flag.
 */
#include <array>
#include <ostream>
#include <vector>

#include "ChecksumList.h"
#include "ChecksumListReport.h"
#include "Commands.h"
#include "CzechCount.h"
#include "DryRun.h"
#include "FileOverlay.h"
#include "Installer.h"
#include "IntFiles.h"
#include "Os.h"

namespace vorna_int {

namespace {

// How many offsets of each kind are listed.
constexpr std::size_t kOffsetsShown = 5;

// The order here fixes both the column order of the summary line and the index into Report's
// counts array.
constexpr std::array<patch::RecordState, 6> kStates{
    patch::RecordState::Applies,  patch::RecordState::Applied, patch::RecordState::Partial,
    patch::RecordState::Mismatch, patch::RecordState::PastEnd, patch::RecordState::BadOffset};

// A record a run carries out: it applies, is applied, or is a block that grows the file.
bool Carried(const patch::Inspection& inspection, const patch::RecordFinding& finding) {
    // PastEnd counts as carried only for block scripts, whose blocks may grow the file; in a
    // guarded script a record past the end is not carried.
    return finding.state == patch::RecordState::Applies ||
           finding.state == patch::RecordState::Applied ||
           (inspection.blocks && finding.state == patch::RecordState::PastEnd);
}

void Report(const patch::Inspection& inspection, std::ostream& out) {
    out << "  velikost: " << Bytes(inspection.sizeBefore) << ", skript ocekava ";
    if (inspection.expectedSize) {
        // " (lisi se)" is appended only when the script's expected size differs from the file's
        // size before the run.
        out << *inspection.expectedSize << (inspection.SizeMatches() ? "" : " (lisi se)");
    } else {
        out << "necitelnou hodnotu";
    }
    out << '\n';
    // Records that change no byte (the empty one that blank lines at a script's end make) are
    // counted apart.
    std::size_t changingNothing = 0;
    // counts[i] holds the number of findings whose state is kStates[i]; a finding in none of the
    // six states is counted in no column.
    std::array<std::size_t, kStates.size()> counts{};
    for (const patch::RecordFinding& finding : inspection.records) {
        if (finding.changesNothing) {
            ++changingNothing;
            continue;
        }
        for (std::size_t i = 0; i < kStates.size(); ++i) {
            counts[i] += finding.state == kStates[i] ? 1 : 0;
        }
    }
    // The total leaves out records that change nothing, e.g. 10 records with one empty trailing
    // record print 9.
    out << "  zaznamy: " << inspection.records.size() - changingNothing;
    const char* separator = " (";
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        out << separator << patch::RecordStateName(kStates[i]) << ' ' << counts[i];
        separator = ", ";
    }
    out << ')';
    if (changingNothing != 0) {
        out << "; " << changingNothing << " nemeni nic";
    }
    out << '\n';
    // For each state it prints up to kOffsetsShown offsets with their script lines, e.g. 7
    // Mismatch records print 5 offsets followed by ", ...".
    for (const patch::RecordState state : kStates) {
        std::size_t shown = 0;
        for (const patch::RecordFinding& finding : inspection.records) {
            if (finding.state != state || finding.changesNothing) {
                continue;
            }
            if (shown == 0) {
                out << "  " << patch::RecordStateName(state) << ':';
            }
            // This test comes before writing, so exactly five offsets appear, and the marker is
            // written only when a sixth record exists.
            if (shown == kOffsetsShown) {
                out << ", ...";
                break;
            }
            out << (shown == 0 ? " " : ", ") << finding.offset << " (radek " << finding.line << ')';
            ++shown;
        }
        if (shown != 0) {
            out << '\n';
        }
    }
    if (inspection.fault) {
        out << "  radek " << inspection.fault->line << ": " << inspection.fault->error.Message()
            << " (kod " << inspection.fault->error.Code() << "): zde instalator skonci\n";
    }
    // The growth line appears only for block scripts whose run leaves the file at a size other
    // than the one it started with.
    if (inspection.blocks && inspection.sizeAfter != inspection.sizeBefore) {
        out << "  soubor se zvetsi na " << Bytes(inspection.sizeAfter) << '\n';
    }
    // In the installer's own words for a file's state (`instalator --status`).
    out << "  stav: "
        << install::FileStateName(install::FileStateOfVerdict(patch::Summarize(inspection)))
        << '\n';
}

}  // namespace

int RunCheck(const std::string& intDir, const std::string& gameDir, std::ostream& out,
             std::ostream& err) {
    bool allCarried = true;
    // The release each file is of, by its original, as the installer chooses its script.
    std::vector<install::FileRelease> releases(translation::Steps().size());
    try {
        install::RunInputs folders;
        // An empty folder argument means the current directory.
        folders.game = os::WithSeparator(gameDir.empty() ? "." : gameDir);
        folders.scripts = os::WithSeparator(intDir.empty() ? "." : intDir);
        releases = install::GameFileReleases(folders);
    } catch (const EInOutError& error) {
        err << "vorna-int check: " << gameDir << ": " << error.Message() << '\n';
        // A failure to judge the releases marks the run as having findings but still goes through
        // every file.
        allCarried = false;
    }
    std::size_t index = 0;
    for (const translation::Step& file : translation::Steps()) {
        // Indexing relies on releases holding one entry per step, in the order of Steps().
        const install::FileRelease& release = releases[index++];
        std::string scriptPath = PathIn(intDir, file.script);
        if (!release.release.empty()) {
            // When a release was chosen, the script comes from that release's subfolder instead of
            // the main int folder.
            scriptPath = PathIn(PathIn(intDir, release.release), file.script);
        }
        const std::string gamePath = PathIn(gameDir, file.gameFile);
        out << file.script << " -> " << file.gameFile << '\n';
        // Unlisted prints nothing and goes on to the checks. None and BackupNotServed skip the
        // rest of this file and count as a finding.
        switch (release.fit) {
            case install::FileRelease::Fit::Unlisted:
                break;
            case install::FileRelease::Fit::Original:
            case install::FileRelease::Fit::Translated:
                out << "  vydani: "
                    << (release.release.empty() ? std::string("hlavni slozka") : release.release)
                    << (release.fit == install::FileRelease::Fit::Translated ? " (uz prelozen)"
                                                                             : "")
                    << '\n';
                break;
            case install::FileRelease::Fit::None:
            case install::FileRelease::Fit::BackupNotServed:
                out << "  vydani: zadne, soubor "
                    << (release.fit == install::FileRelease::Fit::None
                            ? "nesedi k zadnemu puvodnimu souboru ani skriptu prekladu"
                            : "ze zalohy nesedi k zadnemu puvodnimu souboru prekladu")
                    << '\n';
                err << "vorna-int check: " << file.gameFile
                    << ": je z jineho vydani hry, nez pro ktere je tento preklad\n";
                allCarried = false;
                continue;
        }
        // For steps that do not patch in place, a missing game file is no finding as long as the
        // script exists.
        if (!translation::PatchesInPlace(file.kind) && FileExists(scriptPath) &&
            !FileExists(gamePath)) {
            // The installer creates it.
            out << "  hra nema soubor " << file.gameFile << ": instalator ho zapise\n";
            continue;
        }
        // The script is tested first, so when both files are missing only the script's path is
        // reported.
        const std::string* missing = !FileExists(scriptPath) ? &scriptPath
                                     : !FileExists(gamePath) ? &gamePath
                                                             : nullptr;
        if (missing != nullptr) {
            out << "  missing: " << *missing << '\n';
            allCarried = false;
            continue;
        }
        try {
            patch::Inspection inspection;
            switch (file.kind) {
                case translation::StepKind::Copy: {
                    // A Copy step compares whole contents; a difference is no finding because the
                    // installer overwrites the file, and continue skips Report.
                    const bool same = os::ReadWholeFile(scriptPath) == os::ReadWholeFile(gamePath);
                    out << "  " << (same ? "hra tento soubor uz ma" : "instalator ho prepise")
                        << '\n';
                    continue;
                }
                case translation::StepKind::BlockPatch: {
                    patch::FileOverlay game(gamePath);
                    inspection = patch::Inspect(game, patch::ReadBlockScript(scriptPath));
                    break;
                }
                case translation::StepKind::GuardedPatch: {
                    patch::FileOverlay game(gamePath);
                    inspection = patch::Inspect(game, patch::ReadGuardedScript(scriptPath));
                    break;
                }
            }
            Report(inspection, out);
            // Any reader fault, or any record that Carried rejects, makes the command exit with
            // kExitFindings.
            allCarried = allCarried && !inspection.fault;
            for (const patch::RecordFinding& finding : inspection.records) {
                allCarried = allCarried && Carried(inspection, finding);
            }
        } catch (const EInOutError& error) {
            err << "vorna-int check: " << file.script << " -> " << file.gameFile << ": "
                << error.Message() << '\n';
            out << "  " << error.Message() << '\n';
            allCarried = false;
        }
    }
    // The checksum list is checked once, after every file, and a problem with it also counts as a
    // finding.
    if (const std::string problem = ReportChecksumList(intDir).problem; !problem.empty()) {
        out << translation::kChecksumListName << "\n  " << problem << '\n';
        err << "vorna-int check: " << problem << '\n';
        allCarried = false;
    }
    return allCarried ? kExitOk : kExitFindings;
}

}  // namespace vorna_int
