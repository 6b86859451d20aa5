#pragma once

#include <string>

#include "BundleImage.h"

namespace launcher {

// The folder the carried files run from: `<cache>/cestina-vorna/<id>/`, where <cache> is
// $XDG_CACHE_HOME or ~/.cache. Unpacked at the first start into a temporary folder beside it and
// renamed, so two first starts at once both end in one complete folder. The returned folder's
// lock file is held shared by a descriptor that stays open across exec: as long as the program
// (or anything it started) runs, no other start removes the folder. Other folders of ours that
// nobody holds (older releases, unpacks cut short) are removed.
std::string PrepareCacheFolder(int self, const BundleImage& image, const std::string& selfPath);

// The name of the lock file inside each folder.
inline constexpr const char* kLockName = ".pouziva-se";

}  // namespace launcher
