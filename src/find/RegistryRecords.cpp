/*
 * Collects install-path records through a RegistryReader, so the same code serves any registry
 * behind that interface. GameRecords lists the subkeys of GOG's games key and of the uninstall key
 * in each hive and takes one named string value from each subkey. SteamRoots reads Steam's root
 * values, and IsRecordKey lets a reader keep only the keys under those places.
 */
#include "RegistryRecords.h"

#include "WineRegistry.h"

namespace find {
namespace {

constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kGogGames = "Software\\GOG.com\\Games";

void AddValues(std::vector<Record>& records, const RegistryReader& registry, Hive hive,
               const std::string& parent, const char* name, Source source) {
    // Every value StringValues gives for a subkey is kept, except empty ones.
    for (const std::string& subkey : registry.Subkeys(hive, parent)) {
        for (std::string& value : registry.StringValues(hive, parent + "\\" + subkey, name)) {
            if (!value.empty()) {
                records.push_back({std::move(value), source});
            }
        }
    }
}

}  // namespace

std::vector<Record> GameRecords(const RegistryReader& registry) {
    std::vector<Record> records;
    AddValues(records, registry, Hive::LocalMachine, kGogGames, "path", Source::Gog);
    AddValues(records, registry, Hive::LocalMachine, kUninstall, "InstallLocation",
              Source::UninstallEntry);
    AddValues(records, registry, Hive::CurrentUser, kUninstall, "InstallLocation",
              Source::UninstallEntry);
    return records;
}

std::vector<std::string> SteamRoots(const RegistryReader& registry) {
    std::vector<std::string> roots =
        registry.StringValues(Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath");
    for (std::string& root :
         registry.StringValues(Hive::LocalMachine, "Software\\Valve\\Steam", "InstallPath")) {
        roots.push_back(std::move(root));
    }
    return roots;
}

bool IsRecordKey(const std::string& lowerKey) {
    // The uninstall and games keys end in a backslash, so only their subkeys match:
    // software\gog.com\games\x matches, but software\gog.com\games itself does not. valve\steam
    // has no trailing backslash, so the Steam key itself matches.
    for (const char* view : {"software\\", "software\\wow6432node\\"}) {
        for (const char* key : {"microsoft\\windows\\currentversion\\uninstall\\",
                                "gog.com\\games\\", "valve\\steam"}) {
            const std::string wanted = std::string(view) + key;
            if (lowerKey.compare(0, wanted.size(), wanted) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace find
