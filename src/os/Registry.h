#pragma once

// The Windows registry, read only (RegistryWin32.cpp; Windows only). Only the calls that
// Windows XP has are used (RegOpenKeyExW, RegQueryValueExW, RegEnumKeyExW); names and values
// are UTF-8 here. Every failure gives "nothing there": a missing key, a value of another type, a
// value too long.

#include <optional>
#include <string>
#include <vector>

namespace os::registry {

enum class Root { LocalMachine, CurrentUser };

// The registry's two views on 64-bit Windows: 32-bit programs' keys and 64-bit programs' keys.
// 32-bit Windows ignores the choice; both then give the same keys.
enum class View { Bits32, Bits64 };

// The names of the subkeys of `key`, at most `limit`, in the registry's order.
std::vector<std::string> SubkeyNames(Root root, const std::string& key, View view,
                                     std::size_t limit);

// The string value (REG_SZ or REG_EXPAND_SZ, unexpanded) `name` of `key`.
std::optional<std::string> StringValue(Root root, const std::string& key, const std::string& name,
                                       View view);

}  // namespace os::registry
