#pragma once

// How the commands name what they could not find or read: the folder a file was looked for in,
// a folder that does not exist, a path that is a file where a folder was asked for.

#include <optional>
#include <string>

class EInOutError;

namespace vorna_int {

// What is wrong with `folder` as the folder of `role` ("int", "s puvodnimi soubory hry", ...):
// "slozka X neexistuje", "X je soubor, ne slozka"; nothing when it is a folder.
std::optional<std::string> FolderProblem(const std::string& folder, const std::string& role);

// Why `name` in `folder` could not be read, naming both: a missing file says the folder it was
// looked for in (without regard to letter case), a missing folder says so, anything else is the
// path with the error's message.
std::string ReadProblem(const std::string& folder, const std::string& name,
                        const EInOutError& error);

}  // namespace vorna_int
