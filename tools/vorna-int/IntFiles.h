#pragma once

// The four files of an `int` folder, the game file each one patches, and the file access the
// commands share.

#include <array>
#include <string>
#include <string_view>

enum class ScriptKind { Block, Guarded, Copy };

struct IntFile {
    const char* script;    // in the int folder
    const char* gameFile;  // in the game folder
    ScriptKind kind;
};

// In the order the installer runs them.
inline constexpr std::array<IntFile, 4> kIntFiles{{
    {"vorna.int", "vorna.dat", ScriptKind::Block},
    {"vornam.int", "vornam.exe", ScriptKind::Guarded},
    {"qorgen.int", "qorgen.dat", ScriptKind::Guarded},
    {"sound.int", "sound.ltx", ScriptKind::Copy},
}};

// `folder` with a trailing separator, `name` matched in it without regard to case.
std::string PathIn(const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
// The whole file; raises EInOutError.
std::string ReadWholeFile(const std::string& path);
// Writes `bytes` to a new file at `path`, flushed to the disk; raises EInOutError.
void WriteWholeFile(const std::string& path, std::string_view bytes);
