/*
 * Gathers a translation's extra files from one of two places. With a payload, it keeps every file
 * that is neither a step's script nor the checksum list, both compared ignoring case. Without one,
 * it reads the checksum list from the scripts folder and loads each listed file that
 * IsFurtherTranslationFile accepts. Each entry keeps the name as the payload or the list gives it.
 */
#include "TranslationFiles.h"

#include <algorithm>

#include "ChecksumList.h"
#include "Os.h"
#include "Payload.h"
#include "Steps.h"

namespace translation {
std::vector<TranslationFile> FurtherTranslationFiles(const std::string& scripts,
                                                     const Payload* payload) {
    std::vector<TranslationFile> files;
    if (payload != nullptr) {
        for (const PayloadFile& file : payload->files) {
            if (StepOfScript(file.name) == nullptr &&
                !os::SameNameIgnoringCase(file.name, kChecksumListName)) {
                files.push_back({file.name, file.bytes});
            }
        }
        return files;
    }
    // A scripts folder without a list yields no extra files.
    const std::string listPath = os::ResolveIgnoringCase(scripts, kChecksumListName);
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
        // A name with a release part, such as "gog/vornam.int", is read from that subfolder, found
        // ignoring case; a name without one is read from the scripts folder itself.
        if (!listed.release.empty()) {
            folder = os::WithSeparator(os::ResolveIgnoringCase(folder, listed.release));
        }
        files.push_back(
            {line.name, os::ReadWholeFile(os::ResolveIgnoringCase(folder, listed.file))});
    }
    return files;
}

}  // namespace translation
