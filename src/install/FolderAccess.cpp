#include "FolderAccess.h"

#include "FolderDecision.h"
#include "InOutError.h"
#include "Messages.h"
#include "Os.h"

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
    facts.access = os::MayCreateFilesIn(gameFolder);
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
            return messages::Fill<messages::Id::ReadOnlyMedium>(gameFolder);
        case FolderVerdict::RefuseEvenAsAdministrator:
            return messages::Fill<messages::Id::NotWritableEvenAsAdministrator>(gameFolder);
        case FolderVerdict::Proceed:
        case FolderVerdict::AskToElevate:
        case FolderVerdict::RefuseNeedsAdministrator:
            break;
    }
    return messages::Fill<messages::Id::NeedsAdministrator>(gameFolder);
}

std::string ElevationQuestion(const std::string& gameFolder) {
    return messages::Fill<messages::Id::ElevationQuestion>(gameFolder);
}

std::vector<std::string> ElevatedWindowArguments(const std::string& gameFolder) {
    return {kElevatedWindowOption, gameFolder};
}

bool StartElevatedWindow(const std::string& gameFolder) {
    return os::StartProgramElevated(os::ExecutablePath(), ElevatedWindowArguments(gameFolder));
}

}  // namespace install
