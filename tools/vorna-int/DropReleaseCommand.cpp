// vorna-int drop-release NAME INT_DIR: takes a release folder out of the int folder, with its
// lines in kontrola.sha256, so that the folder fits its list again without it.

#include <algorithm>
#include <ostream>
#include <vector>

#include "ChecksumList.h"
#include "Commands.h"
#include "CzechCount.h"
#include "IntFiles.h"
#include "OriginalsList.h"
#include "Os.h"
#include "Steps.h"
#include "Whereabouts.h"

namespace vorna_int {

namespace {

// The release folders the int folder holds, for the refusal of a name that is none of them.
std::string ReleasesIn(const std::string& folder) {
    std::vector<std::string> releases;
    for (const std::string& name : os::Subfolders(folder)) {
        if (translation::IsReleaseName(name)) {
            releases.push_back(name);
        }
    }
    std::sort(releases.begin(), releases.end());
    std::string listed;
    for (const std::string& release : releases) {
        listed += (listed.empty() ? "" : ", ") + release;
    }
    return listed.empty() ? "zadna" : listed;
}

// Whether `name` is a file make writes into a release folder: a script or its list of originals.
bool IsMadeByMake(const std::string& name) {
    return translation::StepOfScript(name) != nullptr ||
           os::SameNameIgnoringCase(name, translation::kOriginalsListName);
}

}  // namespace

int RunDropRelease(const std::string& release, const std::string& intDir, std::ostream& out,
                   std::ostream& err) {
    const std::string command =
        "vorna-int drop-release " + (release.empty() ? std::string("''") : release) + ": ";
    constexpr const char* kNothingChanged = "; nic nebylo zmeneno\n";
    if (release.empty()) {
        err << command << "jmeno vydani je prazdne (nenastavena promenna?)" << kNothingChanged;
        return kExitUsage;
    }
    if (!translation::IsReleaseName(release)) {
        err << command << "jmeno vydani smi mit jen mala pismena a-z, cislice a '-'"
            << kNothingChanged;
        return kExitFindings;
    }
    if (const auto problem = FolderProblem(intDir, "int"); problem) {
        err << command << *problem << kNothingChanged;
        return kExitFindings;
    }
    const std::string intFolder = os::WithSeparator(intDir.empty() ? "." : intDir);
    const std::string folder = intFolder + release;
    if (!os::FolderExists(folder)) {
        err << command << "slozka vydani " << folder << " neexistuje (vydani ve slozce "
            << (intDir.empty() ? "." : intDir) << ": " << ReleasesIn(intFolder) << ")"
            << kNothingChanged;
        return kExitFindings;
    }
    try {
        // The list first: once it names none of the folder's files, the folder fits it again
        // whatever of the release is still on the disk.
        const std::string listPath = PathIn(intDir, translation::kChecksumListName);
        std::size_t listed = 0;
        const bool hasList = os::FileExists(listPath);
        if (hasList) {
            const translation::ParsedChecksumList list =
                translation::ParseChecksumList(os::ReadWholeFile(listPath));
            if (list.badLine != 0) {
                err << command << listPath << ":" << list.badLine << ": " << list.fault
                    << kNothingChanged;
                return kExitFindings;
            }
            std::vector<translation::ChecksumLine> kept;
            for (const translation::ChecksumLine& line : list.lines) {
                if (translation::SplitListedName(line.name).release != release) {
                    kept.push_back(line);
                }
            }
            listed = kept.size();
            const std::string temporary = listPath + ".new";
            WriteWholeFile(temporary, translation::FormatChecksumList(kept));
            os::RenameOver(temporary, listPath);
        }
        std::vector<std::string> left;
        std::int64_t removed = 0;
        for (const std::string& name : os::FilesIn(folder)) {
            if (IsMadeByMake(name)) {
                os::RemoveFile(PathIn(folder, name));
                ++removed;
            } else {
                left.push_back(name);
            }
        }
        if (left.empty()) {
            os::RemoveFolder(folder);
        }
        out << "vydani " << release
            << " odstraneno: " << Counted(removed, "soubor", "soubory", "souboru") << " ze slozky "
            << folder;
        if (!left.empty()) {
            std::sort(left.begin(), left.end());
            out << "; slozka zustava, drzi soubory, ktere vorna-int nezapsal:";
            for (const std::string& name : left) {
                out << ' ' << name;
            }
        }
        out << '\n';
        if (hasList) {
            out << translation::kChecksumListName << ": kontrolni soucty SHA-256 " << listed
                << " souboru\n";
        }
    } catch (const EInOutError& error) {
        err << command << folder << ": " << error.Message() << '\n';
        return kExitFindings;
    }
    return kExitOk;
}

}  // namespace vorna_int
