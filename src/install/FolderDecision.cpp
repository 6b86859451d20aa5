#include "FolderDecision.h"

#include "Messages.h"
#include "PathInText.h"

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

std::string FolderRefusalText(FolderVerdict verdict, const std::string& gameFolder) {
    switch (verdict) {
        case FolderVerdict::RefuseReadOnlyMedium:
            return messages::Fill<messages::Id::ReadOnlyMedium>(os::NamedPath(gameFolder));
        case FolderVerdict::RefuseEvenAsAdministrator:
            return messages::Fill<messages::Id::NotWritableEvenAsAdministrator>(
                os::NamedPath(gameFolder));
        case FolderVerdict::Proceed:
        case FolderVerdict::AskToElevate:
        case FolderVerdict::RefuseNeedsAdministrator:
            break;
    }
    return messages::Fill<messages::Id::NeedsAdministrator>(os::NamedPath(gameFolder));
}

}  // namespace install
