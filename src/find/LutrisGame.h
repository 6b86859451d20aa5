#pragma once

// A Lutris game's configuration (~/.config/lutris/games/*.yml): of its YAML, only the block
// "game:" and its plain "key: value" lines are read, for the keys exe, prefix and working_dir.
// Outside input: anything else (flow style, anchors, damaged lines) is ignored.

#include <string>
#include <string_view>

namespace find {

struct LutrisGame {
    std::string exe;
    std::string prefix;
    std::string workingDir;
};

LutrisGame ParseLutrisGame(std::string_view text);

}  // namespace find
