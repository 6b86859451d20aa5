// The sources on Linux: the default prefix's c:\vorna\, every Wine prefix the records name,
// Steam's roots with their libraries and Proton prefixes, Lutris's games, Heroic's list and
// Bottles' bottles, each also in its Flatpak home.

#include "HeroicInstalled.h"
#include "LutrisGame.h"
#include "Os.h"
#include "Probe.h"
#include "Search.h"
#include "Steam.h"
#include "WinePrefix.h"

namespace find {
namespace {

// Byte limits passed to ReadSmallFile for one Lutris file and for Heroic's list.
constexpr std::size_t kMaxConfigSize = 1024 * 1024;
constexpr std::size_t kMaxHeroicListSize = 16 * 1024 * 1024;
// Files listed in a folder of games or bottles.
constexpr std::size_t kMaxListed = 5000;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Reads every .yml file in the four Lutris game folders, native and Flatpak. It offers each game's
// working_dir and, for an absolute exe, its folder, and collects prefixes for the caller to search
// afterwards.
void SearchLutris(Search& search, const std::string& home, std::vector<std::string>& prefixes) {
    for (const char* folder : {"/.config/lutris/games", "/.local/share/lutris/games",
                               "/.var/app/net.lutris.Lutris/config/lutris/games",
                               "/.var/app/net.lutris.Lutris/data/lutris/games"}) {
        const std::string games = home + folder;
        for (const std::string& name : os::EntriesIn(games, kMaxListed)) {
            // The clock is checked for each listed file, and once time is up the rest of the
            // folders are skipped too.
            if (search.TimeIsUp()) {
                return;
            }
            if (!EndsWith(name, ".yml")) {
                continue;
            }
            const std::optional<std::string> text =
                os::ReadSmallFile(games + "/" + name, kMaxConfigSize);
            if (!text) {
                continue;
            }
            const LutrisGame game = ParseLutrisGame(*text);
            if (!game.workingDir.empty()) {
                search.Offer(game.workingDir, Source::Lutris);
            }
            // A relative exe gives no folder to offer and is skipped.
            if (!game.exe.empty() && game.exe.front() == '/') {
                search.Offer(os::FolderOf(game.exe), Source::Lutris);
            }
            if (!game.prefix.empty()) {
                prefixes.push_back(game.prefix);
            }
        }
    }
}

// Reads both Heroic lists, native and Flatpak, and offers each path in file order. A list that
// cannot be read is skipped.
void SearchHeroic(Search& search, const std::string& home) {
    for (const char* list : {"/.config/heroic/gog_store/installed.json",
                             "/.var/app/com.heroicgameslauncher.hgl/config/heroic/gog_store/"
                             "installed.json"}) {
        const std::optional<std::string> text = os::ReadSmallFile(home + list, kMaxHeroicListSize);
        if (!text) {
            continue;
        }
        for (const std::string& path : ParseHeroicInstalled(*text)) {
            if (search.TimeIsUp()) {
                return;
            }
            search.Offer(path, Source::Heroic);
        }
    }
}

}  // namespace

void SearchThisSystem(Search& search) {
    search.Offer(os::FromWindowsPath("c:\\vorna\\"), Source::Default);
    const std::string home = os::HomeFolder();

    // A WINEPREFIX set in the environment is searched before the default ~/.wine.
    if (const std::string prefix = os::EnvironmentValue("WINEPREFIX"); !prefix.empty()) {
        SearchWinePrefix(search, prefix, Source::Wine);
    }
    SearchWinePrefix(search, home + "/.wine", Source::Wine);

    std::vector<std::string> protonPrefixes;
    // Paths in libraryfolders.vdf are already native here, so the map returns them unchanged.
    const PathMap native = [](const std::string& path) { return path; };
    for (const char* root : {"/.steam/steam", "/.local/share/Steam",
                             "/.var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        // Proton prefixes from all three roots are gathered first and searched only after every
        // root. A root that resolves to one already visited is skipped inside SearchSteamRoot by
        // FirstVisit.
        SearchSteamRoot(search, home + root, native, &protonPrefixes);
    }
    for (const std::string& prefix : protonPrefixes) {
        SearchWinePrefix(search, prefix, Source::Proton);
    }

    std::vector<std::string> lutrisPrefixes;
    SearchLutris(search, home, lutrisPrefixes);
    // Lutris prefixes are searched only after all its game folders, as with the Proton prefixes.
    for (const std::string& prefix : lutrisPrefixes) {
        SearchWinePrefix(search, prefix, Source::Lutris);
    }

    SearchHeroic(search, home);

    // Every entry in a bottles folder is handed to SearchWinePrefix as a prefix, and this loop
    // does not check the clock itself.
    for (const char* folder : {"/.local/share/bottles/bottles",
                               "/.var/app/com.usebottles.bottles/data/bottles/bottles"}) {
        const std::string bottles = home + folder;
        for (const std::string& name : os::EntriesIn(bottles, kMaxListed)) {
            SearchWinePrefix(search, bottles + "/" + name, Source::Bottles);
        }
    }
}

}  // namespace find
