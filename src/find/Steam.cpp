#include "Steam.h"

#include <set>

#include "KeyValues.h"
#include "Os.h"
#include "Probe.h"
#include "Search.h"

namespace find {
namespace {

constexpr std::size_t kMaxVdfSize = 1024 * 1024;
constexpr std::size_t kMaxManifestSize = 256 * 1024;
// Entries listed in a library's steamapps folder, and prefixes in compatdata.
constexpr std::size_t kMaxListed = 20000;

// `name` (one name or names joined by the system's separator) in `folder`, matched without regard
// to case.
std::string Join(const std::string& folder, const std::string& name) {
    return os::ResolveIgnoringCase(os::WithSeparator(folder), name);
}

// An all-digit key such as "0" or "1" marks a library entry, and an empty key does not.
bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The suffix test ignores case, so appmanifest_10.ACF passes.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           os::SameNameIgnoringCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

std::vector<std::string> LibrariesOfVdf(std::string_view text) {
    std::vector<std::string> libraries;
    const std::optional<KeyValue> top = ParseKeyValues(text);
    if (!top) {
        return libraries;
    }
    const KeyValue* folders = top->Child("libraryfolders");
    if (folders == nullptr || !folders->isBlock) {
        return libraries;
    }
    for (const KeyValue& entry : folders->children) {
        if (!AllDigits(entry.key)) {
            continue;  // "TimeNextStatsReport", "contentstatsid"
        }
        // A numbered key holding a string is the library path itself. One holding a block gives
        // its "path" entry, and the block's other members are ignored.
        if (!entry.isBlock) {
            libraries.push_back(entry.value);
        } else if (const KeyValue* path = entry.Child("path"); path != nullptr && !path->isBlock) {
            libraries.push_back(path->value);
        }
    }
    return libraries;
}

std::string InstallDirOfManifest(std::string_view text) {
    const std::optional<KeyValue> top = ParseKeyValues(text);
    if (!top) {
        return {};
    }
    const KeyValue* state = top->Child("AppState");
    const KeyValue* dir = state != nullptr ? state->Child("installdir") : nullptr;
    if (dir == nullptr || dir->isBlock) {
        return {};
    }
    const std::string& name = dir->value;
    // The name is joined under steamapps/common, so a name that could leave that folder or name
    // another drive is refused: ".", "..", or one holding '/', '\' or ':'. A name longer than 255
    // is refused too.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos || name.size() > 255) {
        return {};
    }
    return name;
}

void SearchSteamRoot(Search& search, const std::string& root, const PathMap& map,
                     std::vector<std::string>* protonPrefixes) {
    // A root whose real path was visited before, or that is no folder, is skipped whole, prefixes
    // included.
    if (!search.FirstVisit(root)) {
        return;
    }
    // The root itself is the first library. The libraryfolders.vdf in steamapps and the one in
    // config are both read, so a library may be listed more than once.
    std::vector<std::string> libraries{root};
    for (const char* folder : {"steamapps", "config"}) {
        const std::string path = Join(Join(root, folder), "libraryfolders.vdf");
        if (const std::optional<std::string> text = os::ReadSmallFile(path, kMaxVdfSize)) {
            for (const std::string& library : LibrariesOfVdf(*text)) {
                const std::string mapped = map(library);
                // Mapped paths that are empty or longer than kMaxPathLength are dropped.
                if (!mapped.empty() && mapped.size() <= kMaxPathLength) {
                    libraries.push_back(mapped);
                }
            }
        }
    }
    std::set<std::string> seen;
    for (const std::string& library : libraries) {
        if (search.TimeIsUp()) {
            return;
        }
        // Libraries are kept once by real path, so the root listed again in the vdf, or one
        // library under two spellings, is walked only once.
        const std::string real = os::RealFolderPath(library);
        if (real.empty() || !seen.insert(real).second) {
            continue;  // a stale library on a missing drive, or one met before
        }
        const std::string steamapps = Join(library, "steamapps");
        const std::string apps = os::WithSeparator(steamapps);
        for (const std::string& name : os::EntriesIn(steamapps, kMaxListed)) {
            if (search.TimeIsUp()) {
                return;
            }
            // Only appmanifest_*.acf names count. The prefix must be lower case, while the suffix
            // may be in any case.
            if (name.rfind("appmanifest_", 0) != 0 || !EndsWith(name, ".acf")) {
                continue;
            }
            const std::optional<std::string> text =
                os::ReadSmallFile(apps + name, kMaxManifestSize);
            if (!text) {
                continue;
            }
            const std::string dir = InstallDirOfManifest(*text);
            if (!dir.empty()) {
                // Offer confirms the folder, so a manifest whose game folder is gone gives
                // nothing.
                search.Offer(Join(Join(steamapps, "common"), dir), Source::Steam);
            }
        }
        // Each compatdata entry gives <id>/pfx, which is collected here without being opened, and
        // the caller searches it later.
        if (protonPrefixes != nullptr) {
            const std::string compat = Join(steamapps, "compatdata");
            for (const std::string& id : os::EntriesIn(compat, kMaxListed)) {
                protonPrefixes->push_back(Join(Join(compat, id), "pfx"));
            }
        }
    }
}

}  // namespace find
