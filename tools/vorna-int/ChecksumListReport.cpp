/*
 * Turns translation::CheckScriptsFolder's verdict on the int folder into a ChecksumListReport. No
 * list, or a list that fits, leaves problem empty. A misfit or an unreadable list sets problem and
 * appends kWayOut, while the unchecked names are passed through unchanged.
 */
#include "ChecksumListReport.h"

#include "ChecksumList.h"
#include "InOutError.h"

namespace vorna_int {

namespace {

// Appended to both the misfit and the unreadable case, so the user always sees how to make the
// folder fit again.
constexpr const char* kWayOut =
    "; instalator by se ohlasil jako poskozeny. Spustte znovu vorna-int make, nebo seznam smazte.";

}  // namespace

ChecksumListReport ReportChecksumList(const std::string& intDir) {
    ChecksumListReport report;
    const std::string list = translation::kChecksumListName;
    try {
        const translation::ListCheck check =
            translation::CheckScriptsFolder(intDir.empty() ? "." : intDir);
        report.unchecked = check.unchecked;
        switch (check.verdict) {
            case translation::ListVerdict::NoList:
            case translation::ListVerdict::Fits:
                break;
            case translation::ListVerdict::DoesNotFit:
                report.problem =
                    list + " nesedi k souborum: " + translation::DescribeMisfits(check.misfits) +
                    kWayOut;
                break;
            case translation::ListVerdict::Unreadable:
                report.problem = list + " nelze precist (" + check.fault + ")" + kWayOut;
                break;
        }
    } catch (const EInOutError& error) {
        // An I/O error gets no way-out text, and unchecked stays empty because the check never
        // returned.
        report.problem = list + " nelze overit: " + error.Message();
    }
    return report;
}

}  // namespace vorna_int
