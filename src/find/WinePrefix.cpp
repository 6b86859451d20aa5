/*
 * Searches one Wine prefix for game folders. SearchWinePrefix first checks that the folder is a
 * prefix and offers its drive_c/vorna. It then loads system.reg and user.reg into PrefixRegistry,
 * which serves GameRecords and SteamRoots and reads each key both as given and under
 * Software\Wow6432Node. Every Windows path those records hold goes through MapWindowsPath, which
 * finds the drive through the prefix's dosdevices links and matches the remaining names without
 * regard to case.
 */
#include "WinePrefix.h"

#include <algorithm>

#include "Os.h"
#include "Probe.h"
#include "RegistryRecords.h"
#include "Search.h"
#include "Steam.h"
#include "WineRegistry.h"

namespace find {
namespace {

// A prefix's system.reg is some megabytes; far more is no registry Wine wrote.
constexpr std::size_t kMaxRegistrySize = 64 * 1024 * 1024;

// The two files of a prefix's registry, read as the records' reader wants them.
class PrefixRegistry final : public RegistryReader {
public:
    // A registry file that is missing or larger than kMaxRegistrySize reads as empty text, which
    // gives a registry with no keys rather than a failure.
    explicit PrefixRegistry(const std::string& prefix)
        : machine_(Read(prefix, "system.reg")), user_(Read(prefix, "user.reg")) {}

    // The names found in both views go into one list through AddOnce, with kMaxSubkeys as its
    // bound.
    std::vector<std::string> Subkeys(Hive hive, const std::string& key) const override {
        std::vector<std::string> names;
        for (const std::string& view : Views(key)) {
            for (std::string& name : Of(hive).Subkeys(view)) {
                AddOnce(names, std::move(name), kMaxSubkeys);
            }
        }
        return names;
    }

    std::vector<std::string> StringValues(Hive hive, const std::string& key,
                                          const std::string& name) const override {
        std::vector<std::string> values;
        for (const std::string& view : Views(key)) {
            if (const std::string* value = Of(hive).Value(view, name); value != nullptr) {
                AddOnce(values, *value, kMaxSubkeys);
            }
        }
        return values;
    }

private:
    // Only keys that IsRecordKey takes are kept, so the parsed registry holds just what the
    // records' reader asks for.
    static WineRegistry Read(const std::string& prefix, const char* name) {
        const std::optional<std::string> text =
            os::ReadSmallFile(os::WithSeparator(prefix) + name, kMaxRegistrySize);
        return WineRegistry::Parse(text ? *text : std::string(), IsRecordKey);
    }

    // A 64-bit prefix keeps 32-bit programs' keys under Software\Wow6432Node.
    static std::vector<std::string> Views(const std::string& key) {
        std::vector<std::string> views{key};
        const std::string lower = LowerAscii(key);
        // Only keys under Software get a second view. 9 is the length of "software\", so
        // "Software\Vorna" is also read as "Software\Wow6432Node\Vorna".
        if (lower.rfind("software\\", 0) == 0) {
            views.push_back("Software\\Wow6432Node\\" + key.substr(9));
        }
        return views;
    }

    const WineRegistry& Of(Hive hive) const {
        return hive == Hive::LocalMachine ? machine_ : user_;
    }

    WineRegistry machine_;
    WineRegistry user_;
};

}  // namespace

std::string MapWindowsPath(const std::string& prefix, const std::string& windowsPath) {
    // Rejects anything without a drive letter and a colon, such as "\\server\share", and rejects
    // any path longer than kMaxPathLength.
    if (windowsPath.size() < 2 || windowsPath[1] != ':' || windowsPath.size() > kMaxPathLength) {
        return {};
    }
    char letter = windowsPath[0];
    if (letter >= 'A' && letter <= 'Z') {
        letter = static_cast<char>(letter - 'A' + 'a');
    }
    // "C:Games" is rejected, while "C:" and "C:\..." pass.
    if (letter < 'a' || letter > 'z' ||
        (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/')) {
        return {};
    }
    const std::string base = os::WithSeparator(prefix);
    // The drive's own folder rather than its link: the path the player recognises.
    std::string drive = os::RealFolderPath(base + "dosdevices/" + letter + ":");
    // When there is no dosdevices link, only drive c has a fallback: the prefix's drive_c folder.
    if (drive.empty()) {
        if (letter != 'c' || !os::IsFolderAt(base + "drive_c")) {
            return {};
        }
        drive = base + "drive_c";
    }
    // The rest, its separators this system's, without empty names.
    std::string rest;
    // Scanning starts after the colon. A separator there yields an empty name, which is skipped
    // like doubled or trailing ones: "C:\Games\\Vorna\" gives "Games/Vorna".
    std::size_t start = 2;
    while (start < windowsPath.size()) {
        std::size_t end = windowsPath.find_first_of("\\/", start);
        if (end == std::string::npos) {
            end = windowsPath.size();
        }
        if (end > start) {
            if (!rest.empty()) {
                rest += '/';
            }
            rest += windowsPath.substr(start, end - start);
        }
        start = end + 1;
    }
    // "C:" and "C:\" leave no names and map to the drive folder itself.
    return rest.empty() ? drive : os::ResolveIgnoringCase(drive + "/", rest);
}

void SearchWinePrefix(Search& search, const std::string& prefix, Source owner) {
    if (!search.FirstVisit(prefix)) {
        return;
    }
    const std::string base = os::WithSeparator(prefix);
    if (!os::IsFolderAt(base + "drive_c") && !os::IsFolderAt(base + "dosdevices")) {
        return;
    }
    search.Offer(MapWindowsPath(prefix, "c:\\vorna"), owner);
    const PrefixRegistry registry(prefix);
    for (const Record& record : GameRecords(registry)) {
        // Once time is up, the search stops here, so the Steam roots below are skipped as well.
        if (search.TimeIsUp()) {
            return;
        }
        search.Offer(MapWindowsPath(prefix, record.path), record.source);
    }
    const PathMap map = [prefix](const std::string& path) { return MapWindowsPath(prefix, path); };
    for (const std::string& root : SteamRoots(registry)) {
        const std::string mapped = map(root);
        if (!mapped.empty()) {
            // No list for Proton prefixes is passed, so none are gathered from a Steam root found
            // inside a Wine prefix.
            SearchSteamRoot(search, mapped, map, nullptr);
        }
    }
}

}  // namespace find
