#pragma once

// The registry's records of where programs are: the uninstall entries' InstallLocation, GOG's
// game paths and Steam's root. The same keys are read from the Windows registry (both views) and
// from a Wine prefix's system.reg and user.reg.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "GameFinder.h"

namespace find {

enum class Hive { LocalMachine, CurrentUser };

// A registry as the records are read from it. Keys are paths below the hive, '\\' between names
// ("Software\\Valve\\Steam"); a 64-bit system's second view (Wow6432Node) is the reader's
// business. A key or value found in both views is given once.
class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    virtual std::vector<std::string> Subkeys(Hive hive, const std::string& key) const = 0;
    virtual std::vector<std::string> StringValues(Hive hive, const std::string& key,
                                                  const std::string& name) const = 0;
};

struct Record {
    // As the registry holds it: a Windows path.
    std::string path;
    Source source;
};

// Subkeys read from one key, a bound on a crafted or overgrown registry.
inline constexpr std::size_t kMaxSubkeys = 4000;

// Adds `item` to `list` unless it is there already or the list holds `limit` items: both views of
// the registry may give the same key or value, which counts once.
inline void AddOnce(std::vector<std::string>& list, std::string item, std::size_t limit) {
    if (list.size() < limit && std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(std::move(item));
    }
}

// GOG's games, then the uninstall entries (machine, then user).
std::vector<Record> GameRecords(const RegistryReader& registry);

// Steam's root folders: the user's SteamPath, then the machine's InstallPath.
std::vector<std::string> SteamRoots(const RegistryReader& registry);

// Whether a lower-case key path lies where the records are read from (below one of the keys
// above, in either view), for a reader that keeps only those.
bool IsRecordKey(const std::string& lowerKey);

}  // namespace find
