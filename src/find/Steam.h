#pragma once

// Steam's records: a root's libraries (steamapps/libraryfolders.vdf, old and new form) and in
// each library the installed games' folders (steamapps/appmanifest_*.acf: installdir under
// steamapps/common/).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace find {

class Search;

// A path as a record holds it, to this system's path; empty when it cannot be mapped.
using PathMap = std::function<std::string(const std::string&)>;

// The libraries that libraryfolders.vdf names, in its order: the old form's numbered paths and
// the new form's numbered blocks' "path". Empty for a damaged file.
std::vector<std::string> LibrariesOfVdf(std::string_view text);

// The installdir of an appmanifest_*.acf when it is a plain folder name; empty otherwise.
std::string InstallDirOfManifest(std::string_view text);

// Offers each game folder of `root`'s libraries (the root's own library first) to the search.
// The records' paths go through `map`. The libraries' Proton prefixes
// (steamapps/compatdata/*/pfx) are added to `protonPrefixes` when it is given.
void SearchSteamRoot(Search& search, const std::string& root, const PathMap& map,
                     std::vector<std::string>* protonPrefixes);

}  // namespace find
