#include "ChecksumListReport.h"

#include "ChecksumList.h"
#include "InOutError.h"

namespace {

constexpr const char* kWayOut =
    "; instalator by se ohlasil jako poskozeny. Spustte znovu vorna-int make, nebo seznam smazte.";

}  // namespace

ChecksumListReport ReportChecksumList(const std::string& intDir) {
    ChecksumListReport report;
    const std::string list = install::kChecksumListName;
    try {
        const install::ListCheck check = install::CheckScriptsFolder(intDir.empty() ? "." : intDir);
        report.unchecked = check.unchecked;
        switch (check.verdict) {
            case install::ListVerdict::NoList:
            case install::ListVerdict::Fits:
                break;
            case install::ListVerdict::DoesNotFit:
                report.problem = list +
                                 " nesedi k souborum: " + install::DescribeMisfits(check.misfits) +
                                 kWayOut;
                break;
            case install::ListVerdict::Unreadable:
                report.problem = list + " nelze precist (" + check.fault + ")" + kWayOut;
                break;
        }
    } catch (const EInOutError& error) {
        report.problem = list + " nelze overit: " + error.Message();
    }
    return report;
}
