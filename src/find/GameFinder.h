#pragma once

// Where players have the game: the folders that the stores' and launchers' own records name
// (Steam's libraries, GOG's and the uninstall entries in the registry, Wine prefixes of Lutris,
// Proton, Heroic and Bottles), each confirmed by the game's files. Nothing is scanned (no drive,
// no home folder, never Wine's z:), nothing is written and no store's program is started.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace find {

// Which record named a folder.
enum class Source {
    // The game's usual folder, c:\vorna\ (on Linux in Wine's default prefix).
    Default,
    // A Windows program's uninstall entry (InstallLocation).
    UninstallEntry,
    Gog,
    Steam,
    Proton,
    Lutris,
    Heroic,
    Bottles,
    // A Wine prefix of its own ($WINEPREFIX, ~/.wine).
    Wine,
};

// The record's name as the window's status line gives it (plain ASCII).
const char* SourceName(Source source);

struct FoundGame {
    // As --install takes it: ending in a path separator.
    std::string folder;
    Source source;
};

// Whether `folder` holds vorna.dat, vornam.exe and qorgen.dat as regular files, names in any
// letter case.
bool HoldsGame(const std::string& folder);

// Every game folder found within `limit`, best first (the usual folder, then the registry's
// and the stores' records), each folder once however many links lead to it. The search runs on a
// thread of its own, left behind when the limit passes (a call on a mount that stopped answering
// may never return); what it had confirmed by then is returned.
std::vector<FoundGame> FindGames(std::chrono::milliseconds limit);

// The same without waiting: `done` is called on another thread, within `limit`, with the result.
void FindGamesInBackground(std::chrono::milliseconds limit,
                           std::function<void(std::vector<FoundGame>)> done);

}  // namespace find
