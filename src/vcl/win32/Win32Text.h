#pragma once

// Texts between the layer (UTF-8) and the wide-character API.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace vcl::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// Line breaks as the system's controls break lines.
std::wstring WideLines(const std::string& utf8);

}  // namespace vcl::win32
