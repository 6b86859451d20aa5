#pragma once

// Valve's KeyValues text, as Steam writes libraryfolders.vdf and appmanifest_*.acf: quoted (or
// bare) keys, each followed by a quoted string or a block in braces; "\\" and "\"" escapes;
// "//" comments. Outside input: a text that breaks the form, or nests deeper than kMaxDepth, is
// refused whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace find {

struct KeyValue {
    std::string key;
    // The string, for a key with a string.
    std::string value;
    // The entries of its block, for a key with a block.
    std::vector<KeyValue> children;
    bool isBlock = false;

    // The first entry of this block whose key equals `name` without regard to the case of A-Z.
    const KeyValue* Child(std::string_view name) const;
};

inline constexpr std::size_t kMaxKeyValuesDepth = 32;
// Entries in all, a bound on the memory a crafted text can take.
inline constexpr std::size_t kMaxKeyValuesEntries = 100000;

// The entries at the top of `text`, as the children of a block; nothing when it is damaged.
std::optional<KeyValue> ParseKeyValues(std::string_view text);

}  // namespace find
