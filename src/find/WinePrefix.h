#pragma once

// A Wine prefix as a source: its drive_c/vorna, and the registry's records in its system.reg and
// user.reg, with their Windows paths mapped through the prefix's dosdevices links.

#include <string>

#include "GameFinder.h"

namespace find {

class Search;

// The path in `prefix` that the Windows path `windowsPath` ("C:\\GOG Games\\Vorna") names: its
// drive letter through dosdevices ("c:" also as drive_c when the link is missing), its names
// matched without regard to case. Empty for a path without a drive letter (a network path)
// or a drive the prefix does not have.
std::string MapWindowsPath(const std::string& prefix, const std::string& windowsPath);

// Offers the prefix's game folders; `owner` names a folder found in drive_c/vorna. A prefix met
// before (by its real path) or that is no prefix is skipped.
void SearchWinePrefix(Search& search, const std::string& prefix, Source owner);

}  // namespace find
