/*
 * Checks whether the program may create files in the game folder and, only when it may not, asks
 * the system about elevation and hands those facts to DecideOnFolder. Any refusing verdict is
 * raised as kFolderNotWritable with its text; the other functions build the question and the
 * restart that AskToElevate leads to.
 */
#include "FolderAccess.h"

#include "FolderDecision.h"
#include "InOutError.h"
#include "Os.h"

namespace install {

FolderVerdict CheckGameFolderAccess(const std::string& gameFolder, bool startedElevated,
                                    bool mayAsk) {
    FolderFacts facts;
    facts.access = os::MayCreateFilesIn(gameFolder);
    // The elevation queries are skipped when the folder already allows writing.
    if (facts.access == os::CreateAccess::Allowed) {
        return FolderVerdict::Proceed;
    }
    facts.elevation = os::ProcessElevation();
    facts.canStartElevated = os::CanStartElevated();
    facts.startedElevated = startedElevated;
    facts.mayAsk = mayAsk;
    const FolderVerdict verdict = DecideOnFolder(facts);
    // Every Refuse verdict is raised here, so callers only ever see Proceed or AskToElevate.
    if (verdict != FolderVerdict::Proceed && verdict != FolderVerdict::AskToElevate) {
        throw EInOutError(EInOutError::kFolderNotWritable, FolderRefusalText(verdict, gameFolder));
    }
    return verdict;
}

std::string ElevationQuestion(const std::string& gameFolder) {
    return "Slozka hry je chranena (" + gameFolder + "). Spustit instalator znovu jako spravce?";
}

std::vector<std::string> ElevatedWindowArguments(const std::string& gameFolder) {
    return {kElevatedWindowOption, gameFolder};
}

bool StartElevatedWindow(const std::string& gameFolder) {
    // The restart runs this program's own file, carrying the folder after the elevated option.
    return os::StartProgramElevated(os::ExecutablePath(), ElevatedWindowArguments(gameFolder));
}

}  // namespace install
