#include "FolderAccess.h"

#include "FolderDecision.h"
#include "InOutError.h"
#include "Os.h"
#include "PathInText.h"
#include "RunTexts.h"

namespace install {

FolderVerdict DecideOnFolder(const FolderFacts& facts) {
    switch (facts.access) {
        case os::CreateAccess::Allowed:
            return FolderVerdict::Proceed;
        case os::CreateAccess::ReadOnlyMedium:
            return FolderVerdict::RefuseReadOnlyMedium;
        case os::CreateAccess::Denied:
            break;
    }
    if (facts.startedElevated || facts.elevation == os::Elevation::Elevated) {
        return FolderVerdict::RefuseEvenAsAdministrator;
    }
    if (facts.mayAsk && facts.canStartElevated) {
        return FolderVerdict::AskToElevate;
    }
    return FolderVerdict::RefuseNeedsAdministrator;
}

FolderVerdict CheckGameFolderAccess(const std::string& gameFolder, bool startedElevated,
                                    bool mayAsk) {
    FolderFacts facts;
    try {
        facts.access = os::MayCreateFilesIn(gameFolder);
    } catch (const EInOutError& error) {
        // The folder is there (IsGameFolder found its vorna.dat), but a file cannot even be
        // named in it: its path is deeper than the file system takes.
        if (error.Code() == EInOutError::kInvalidFilename) {
            throw EInOutError(EInOutError::kPathRefused, RefusedPathText(gameFolder));
        }
        throw;
    }
    if (facts.access == os::CreateAccess::Allowed) {
        return FolderVerdict::Proceed;
    }
    facts.elevation = os::ProcessElevation();
    facts.canStartElevated = os::CanStartElevated();
    facts.startedElevated = startedElevated;
    facts.mayAsk = mayAsk;
    const FolderVerdict verdict = DecideOnFolder(facts);
    if (verdict != FolderVerdict::Proceed && verdict != FolderVerdict::AskToElevate) {
        throw EInOutError(EInOutError::kFolderNotWritable, FolderRefusalText(verdict, gameFolder));
    }
    return verdict;
}

std::string FolderRefusalText(FolderVerdict verdict, const std::string& gameFolder) {
    switch (verdict) {
        case FolderVerdict::RefuseReadOnlyMedium:
            return "Slozka hry je na disku jen pro cteni (" + os::NamedPath(gameFolder) +
                   "). Nic nebylo zmeneno.";
        case FolderVerdict::RefuseEvenAsAdministrator:
            return "Do slozky hry nelze zapisovat ani s pravy spravce (" +
                   os::NamedPath(gameFolder) + "). Nic nebylo zmeneno.";
        case FolderVerdict::Proceed:
        case FolderVerdict::AskToElevate:
        case FolderVerdict::RefuseNeedsAdministrator:
            break;
    }
    return "Do slozky hry nelze zapisovat (" + os::NamedPath(gameFolder) +
           "): instalace potrebuje prava spravce. Nic nebylo zmeneno.";
}

std::string ElevationQuestion(const std::string& gameFolder) {
    return "Slozka hry je chranena (" + os::NamedPath(gameFolder) +
           "). Spustit instalator znovu jako spravce?";
}

std::vector<std::string> ElevatedWindowArguments(const std::string& gameFolder) {
    return {kElevatedWindowOption, gameFolder};
}

bool StartElevatedWindow(const std::string& gameFolder) {
    return os::StartProgramElevated(os::ExecutablePath(), ElevatedWindowArguments(gameFolder));
}

}  // namespace install
