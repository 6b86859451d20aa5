/*
 * Collects the translation's files that no step patches. With a payload, these are the carried
 * files that are neither a step's script nor the checksum list. Without one, they are the files
 * the scripts folder's checksum list names and IsFurtherTranslationFile accepts, each read whole.
 * A folder without that list yields none.
 */
#include "TranslationFiles.h"

#include <algorithm>

#include "ChecksumList.h"
#include "InstallSteps.h"
#include "Os.h"
#include "Payload.h"

namespace install {
std::vector<TranslationFile> FurtherTranslationFiles(const Folders& folders) {
    std::vector<TranslationFile> files;
    if (folders.payload) {
        for (const PayloadFile& file : folders.payload->files) {
            if (StepOfScript(file.name) == nullptr &&
                !os::SameNameIgnoringCase(file.name, kChecksumListName)) {
                files.push_back({file.name, file.bytes});
            }
        }
        return files;
    }
    const std::string scripts = os::WithSeparator(folders.scripts);
    const std::string listPath = os::ResolveIgnoringCase(scripts, kChecksumListName);
    // A missing checksum list gives an empty result, not an error.
    if (!os::FileExists(listPath)) {
        return files;
    }
    const ParsedChecksumList list = ParseChecksumList(os::ReadWholeFile(listPath));
    for (const ChecksumLine& line : list.lines) {
        const ListedName listed = SplitListedName(line.name);
        if (!IsFurtherTranslationFile(listed)) {
            continue;
        }
        std::string folder = scripts;
        // A listed name with a release part is read from that release's subfolder, e.g. release
        // "gog" reads from scripts/gog/.
        if (!listed.release.empty()) {
            folder = os::WithSeparator(os::ResolveIgnoringCase(folder, listed.release));
        }
        // The file keeps the list's full name, release part included, not just listed.file.
        files.push_back(
            {line.name, os::ReadWholeFile(os::ResolveIgnoringCase(folder, listed.file))});
    }
    return files;
}

}  // namespace install
