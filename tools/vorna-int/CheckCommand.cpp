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
#include "Whereabouts.h"

namespace vorna_int {

namespace {

// How many offsets of each kind are listed.
constexpr std::size_t kOffsetsShown = 5;

constexpr std::array<patch::RecordState, 6> kStates{
    patch::RecordState::Applies,  patch::RecordState::Applied, patch::RecordState::Partial,
    patch::RecordState::Mismatch, patch::RecordState::PastEnd, patch::RecordState::BadOffset};

// The kinds of record in the tool's own words (the installer's --status words are the file's).
const char* StateName(patch::RecordState state) {
    switch (state) {
        case patch::RecordState::Applies:
            return "prelozi se";
        case patch::RecordState::Applied:
            return "uz prelozeno";
        case patch::RecordState::Partial:
            return "zcasti prelozeno";
        case patch::RecordState::Mismatch:
            return "nesedi";
        case patch::RecordState::PastEnd:
            return "za koncem souboru";
        case patch::RecordState::BadOffset:
            return "chybny posun";
    }
    return "";
}

// What the records that change a byte find, over every file: whether some would change the game
// and whether some have changed it already.
struct Tally {
    bool applies = false;
    bool applied = false;
    bool failed = false;

    int ExitStatus() const {
        if (failed) {
            return kExitFindings;
        }
        if (applied) {
            return applies ? kExitPartlyApplied : kExitAllApplied;
        }
        return kExitOk;
    }
};

// A record a run carries out: it applies, is applied, or is a block that grows the file.
bool Carried(const patch::Inspection& inspection, const patch::RecordFinding& finding) {
    return finding.state == patch::RecordState::Applies ||
           finding.state == patch::RecordState::Applied ||
           (inspection.blocks && finding.state == patch::RecordState::PastEnd);
}

void Report(const patch::Inspection& inspection, std::ostream& out) {
    out << "  velikost: " << Bytes(inspection.sizeBefore) << ", skript ocekava ";
    if (inspection.expectedSize) {
        out << *inspection.expectedSize << (inspection.SizeMatches() ? "" : " (lisi se)");
    } else {
        out << "necitelnou hodnotu";
    }
    out << '\n';
    // Records that change no byte (the empty one that blank lines at a script's end make) are
    // counted apart.
    std::size_t changingNothing = 0;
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
    out << "  zaznamy: " << inspection.records.size() - changingNothing;
    const char* separator = " (";
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        out << separator << StateName(kStates[i]) << ' ' << counts[i];
        separator = ", ";
    }
    out << ')';
    if (changingNothing != 0) {
        out << "; " << changingNothing << " nemeni nic";
    }
    out << '\n';
    for (const patch::RecordState state : kStates) {
        std::size_t shown = 0;
        for (const patch::RecordFinding& finding : inspection.records) {
            if (finding.state != state || finding.changesNothing) {
                continue;
            }
            if (shown == 0) {
                out << "  " << StateName(state) << ':';
            }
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
    if (inspection.blocks && inspection.sizeAfter != inspection.sizeBefore) {
        out << "  soubor se zvetsi na " << Bytes(inspection.sizeAfter) << '\n';
    }
    // In the installer's own words for a file's state (`instalator --status`).
    out << "  stav: "
        << install::FileStateName(install::FileStateOfVerdict(patch::Summarize(inspection)))
        << '\n';
}

}  // namespace

namespace {

// Whether `folder` holds any of the steps' scripts (or, with `gameFiles`, any of their game files).
bool HoldsAny(const std::string& folder, bool gameFiles) {
    for (const translation::Step& file : translation::Steps()) {
        if (FileExists(PathIn(folder, gameFiles ? file.gameFile : file.script))) {
            return true;
        }
    }
    return false;
}

}  // namespace

int RunCheck(const std::string& intDir, const std::string& gameDir, std::ostream& out,
             std::ostream& err) {
    for (const auto& [folder, role] : {std::pair{intDir, "int"}, std::pair{gameDir, "hra"}}) {
        if (const auto problem = FolderProblem(folder, role); problem) {
            err << "vorna-int check: " << *problem << '\n';
            return kExitFindings;
        }
    }
    if (!HoldsAny(intDir, false) && HoldsAny(intDir, true) && HoldsAny(gameDir, false)) {
        err << "vorna-int check: argumenty jsou asi prehozene: ve slozce " << intDir
            << " jsou soubory hry a ve slozce " << gameDir
            << " skripty; prikaz je vorna-int check INT_DIR GAME_DIR\n";
        return kExitFindings;
    }
    Tally tally;
    // The release each file is of, by its original, as the installer chooses its script.
    std::vector<install::FileRelease> releases(translation::Steps().size());
    try {
        install::RunInputs folders;
        folders.game = os::WithSeparator(gameDir.empty() ? "." : gameDir);
        folders.scripts = os::WithSeparator(intDir.empty() ? "." : intDir);
        releases = install::GameFileReleases(folders);
    } catch (const EInOutError& error) {
        err << "vorna-int check: " << gameDir << ": " << error.Message() << '\n';
        tally.failed = true;
    }
    std::size_t index = 0;
    for (const translation::Step& file : translation::Steps()) {
        const install::FileRelease& release = releases[index++];
        const std::string scriptFolder =
            release.release.empty() ? intDir : PathIn(intDir, release.release);
        const std::string scriptPath = PathIn(scriptFolder, file.script);
        const std::string gamePath = PathIn(gameDir, file.gameFile);
        out << file.script << " -> " << file.gameFile << '\n';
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
                    << ": je z jineho vydani hry, nez pro ktere je tento preklad (slozka "
                    << (gameDir.empty() ? "." : gameDir) << ")\n";
                tally.failed = true;
                continue;
        }
        if (!translation::PatchesInPlace(file.kind) && FileExists(scriptPath) &&
            !FileExists(gamePath)) {
            // The installer creates it.
            out << "  hra nema soubor " << file.gameFile << ": instalator ho zapise\n";
            tally.applies = true;
            continue;
        }
        if (!FileExists(scriptPath)) {
            out << "  chybi: skript " << file.script << " ve slozce "
                << (scriptFolder.empty() ? "." : scriptFolder) << '\n';
            tally.failed = true;
            continue;
        }
        if (!FileExists(gamePath)) {
            out << "  chybi: soubor " << file.gameFile << " ve slozce "
                << (gameDir.empty() ? "." : gameDir) << '\n';
            tally.failed = true;
            continue;
        }
        try {
            patch::Inspection inspection;
            switch (file.kind) {
                case translation::StepKind::Copy: {
                    // The same bytes already are neither to do nor done: sound.int may be the
                    // original's.
                    const bool same = os::ReadWholeFile(scriptPath) == os::ReadWholeFile(gamePath);
                    out << "  " << (same ? "hra tento soubor uz ma" : "instalator ho prepise")
                        << '\n';
                    tally.applies = tally.applies || !same;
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
            tally.failed = tally.failed || inspection.fault.has_value();
            for (const patch::RecordFinding& finding : inspection.records) {
                if (finding.changesNothing) {
                    continue;
                }
                if (!Carried(inspection, finding)) {
                    tally.failed = true;
                } else if (finding.state == patch::RecordState::Applied) {
                    tally.applied = true;
                } else {
                    tally.applies = true;
                }
            }
        } catch (const EInOutError& error) {
            err << "vorna-int check: " << file.script << " -> " << file.gameFile << ": "
                << error.Message() << '\n';
            out << "  " << error.Message() << '\n';
            tally.failed = true;
        }
    }
    if (const std::string problem = ReportChecksumList(intDir).problem; !problem.empty()) {
        out << translation::kChecksumListName << "\n  " << problem << '\n';
        err << "vorna-int check: " << problem << '\n';
        tally.failed = true;
    }
    return tally.ExitStatus();
}

}  // namespace vorna_int
