#pragma once

// What the commands say of the int folder's kontrola.sha256 (ChecksumList.h): the installer
// refuses an int folder that does not fit its list as a damaged download, so a list left behind
// by an earlier make, or a script edited by hand after it, must show before the folder ships.

#include <string>
#include <vector>

namespace vorna_int {

struct ChecksumListReport {
    // Why the list does not fit the folder, with the way out; empty when there is no list or it
    // fits.
    std::string problem;
    // Names the list holds beside the four scripts, which the installer does not check.
    std::vector<std::string> unchecked;
};

ChecksumListReport ReportChecksumList(const std::string& intDir);

}  // namespace vorna_int
