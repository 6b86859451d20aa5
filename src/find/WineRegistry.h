#pragma once

// Wine's registry files (system.reg, user.reg in a prefix): "[Key\\Path] time" sections, each
// followed by its values: "name"="string", "name"=str(2):"string" (unexpanded), and forms of
// other types, which are skipped. Strings carry escapes ("\\", "\"", "\n", "\xHHHH" for a UTF-16
// unit), decoded to UTF-8. Outside input: a line that breaks the form is skipped.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace find {

class WineRegistry {
public:
    // The key paths in lower case ('\\' between names); the values' names in lower case.
    using Values = std::map<std::string, std::string>;

    // Reads `text`, keeping the string values of the keys whose lower-case path `wanted` takes.
    static WineRegistry Parse(std::string_view text,
                              const std::function<bool(const std::string& key)>& wanted);

    // The string value `name` of `key` (any letter case), or null.
    const std::string* Value(std::string_view key, std::string_view name) const;
    // The names (in lower case) of the keys directly below `key` that hold kept values.
    std::vector<std::string> Subkeys(std::string_view key) const;
    // Every kept key with its values.
    const std::map<std::string, Values>& Keys() const { return keys_; }

private:
    std::map<std::string, Values> keys_;
};

// Lower case of A-Z only.
std::string LowerAscii(std::string_view text);

}  // namespace find
