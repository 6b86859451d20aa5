#pragma once

// Heroic's list of installed GOG games (~/.config/heroic/gog_store/installed.json):
// {"installed": [{"install_path": "...", ...}, ...]}. Read by a small JSON reader with a bound on
// nesting; a damaged file gives nothing.

#include <string>
#include <string_view>
#include <vector>

namespace find {

inline constexpr std::size_t kMaxJsonDepth = 64;

// The install_path of every entry of "installed", in the file's order.
std::vector<std::string> ParseHeroicInstalled(std::string_view text);

}  // namespace find
