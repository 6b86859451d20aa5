#pragma once

// Inside the Windows part of the OS layer only (SystemPathWin32.cpp defines it).
//
// A path inside the program is UTF-8 on Windows; the system takes UTF-16. Every path goes to the
// system's -W functions through SystemPath, every name the system gives back comes in through
// Utf8Of, so that a folder named in any script ("C:\Игры\Vorna\") works on a Windows of any
// code page.

#include <string>
#include <string_view>

namespace os {

// From this length on (in UTF-16 units) a path goes to the system in the "\\?\" form: the
// longest folder CreateDirectoryW takes in the plain form is MAX_PATH less room for a 8.3 name.
constexpr std::size_t kDeepPathLength = 248;

// UTF-8 to UTF-16; bytes that are no UTF-8 raise "Invalid filename".
std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);

// `path` as the -W functions take it: one of kDeepPathLength units or more made absolute, its
// separators '\', in the "\\?\" form that lifts MAX_PATH ("\\?\UNC\server\share\..." for a
// network path); a shorter one as it is.
std::wstring SystemPath(const std::string& path);
// A path the system gives back, in the program's form: UTF-8, without the "\\?\" prefix that
// SystemPath adds again where it is needed.
std::string ProgramPath(std::wstring_view systemPath);

}  // namespace os
