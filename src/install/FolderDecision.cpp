/*
 * Turns the gathered facts into a verdict without asking the system anything, so any combination
 * can be fed in directly, and gives each refusal its message.
 */
#include "FolderDecision.h"

namespace install {

FolderVerdict DecideOnFolder(const FolderFacts& facts) {
    // A read-only medium is refused before elevation is weighed, since no rights can help it.
    switch (facts.access) {
        case os::CreateAccess::Allowed:
            return FolderVerdict::Proceed;
        case os::CreateAccess::ReadOnlyMedium:
            return FolderVerdict::RefuseReadOnlyMedium;
        case os::CreateAccess::Denied:
            break;
    }
    // Having been started elevated counts even when the system reports elevation as Unknown, so a
    // restarted program never asks again.
    if (facts.startedElevated || facts.elevation == os::Elevation::Elevated) {
        return FolderVerdict::RefuseEvenAsAdministrator;
    }
    // Asking needs both: Denied access with mayAsk true but canStartElevated false gives
    // RefuseNeedsAdministrator.
    if (facts.mayAsk && facts.canStartElevated) {
        return FolderVerdict::AskToElevate;
    }
    return FolderVerdict::RefuseNeedsAdministrator;
}

std::string FolderRefusalText(FolderVerdict verdict, const std::string& gameFolder) {
    switch (verdict) {
        case FolderVerdict::RefuseReadOnlyMedium:
            return "Slozka hry je na disku jen pro cteni (" + gameFolder + "). Nic nebylo zmeneno.";
        case FolderVerdict::RefuseEvenAsAdministrator:
            return "Do slozky hry nelze zapisovat ani s pravy spravce (" + gameFolder +
                   "). Nic nebylo zmeneno.";
        // Verdicts without a text of their own fall through to the general message that
        // administrator rights are needed.
        case FolderVerdict::Proceed:
        case FolderVerdict::AskToElevate:
        case FolderVerdict::RefuseNeedsAdministrator:
            break;
    }
    return "Do slozky hry nelze zapisovat (" + gameFolder +
           "): instalace potrebuje prava spravce. Nic nebylo zmeneno.";
}

}  // namespace install
