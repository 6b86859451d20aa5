#pragma once

// The files of a translation beside its four scripts: the int folder's puvodni.sha256 and the
// release folders' scripts and lists ("gog/vornam.int", "gog/puvodni.sha256"), by the names
// kontrola.sha256 gives them, whether the translation is an int folder or the payload a one-file
// installer carries. What serves each release of the game is read from them.

#include <string>
#include <vector>

#include "Payload.h"

namespace translation {

struct TranslationFile {
    // As kontrola.sha256 names it.
    std::string name;
    std::string bytes;
};

// From `payload` when it is set (every file it carries beyond the four scripts and
// kontrola.sha256), or else from the scripts folder `scripts` (ending in a separator): the
// originals' list and the release folders' scripts and lists that its kontrola.sha256 names,
// which CheckScriptsFolder has checked (nothing without a list, or one that cannot be read).
// Raises EInOutError for a listed file that cannot be read.
std::vector<TranslationFile> FurtherTranslationFiles(const std::string& scripts,
                                                     const Payload* payload);

}  // namespace translation
