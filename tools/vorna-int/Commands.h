#pragma once

// The commands of vorna-int. Each writes its report to `out`, its refusals to `err`, and returns
// the exit status.

#include <iosfwd>
#include <optional>
#include <string>

#include "PatchScriptWriter.h"

namespace vorna_int {

// Exit statuses shared by the commands.
inline constexpr int kExitOk = 0;
// make refused or failed; check found a record that would not apply; lint found an error.
inline constexpr int kExitFindings = 1;
// The command line itself is wrong.
inline constexpr int kExitUsage = 2;

// Writes the four files of the int folder that turn ORIGINAL_DIR's game files into
// TRANSLATED_DIR's, the originals' list puvodni.sha256 and kontrola.sha256, or nothing at all.
// Release folders already in the int folder stay, and stay listed.
int RunMake(const std::string& originalDir, const std::string& translatedDir,
            const std::string& intDir, patch::OffsetBase base, std::ostream& out,
            std::ostream& err);
// Adds the release folder INT_DIR/`release`: the scripts of the files whose original is none of
// those the int folder and its other release folders already list, with its own puvodni.sha256,
// and lists them in kontrola.sha256. Refuses (writing nothing) where an original is listed but its
// script would make another file of it than TRANSLATED_DIR's.
int RunMakeRelease(const std::string& release, const std::string& originalDir,
                   const std::string& translatedDir, const std::string& intDir,
                   patch::OffsetBase base, std::ostream& out, std::ostream& err);
// Each script's dry run against the game folder.
int RunCheck(const std::string& intDir, const std::string& gameDir, std::ostream& out,
             std::ostream& err);
// Writes to `output` a copy of the installer `program` that carries the int folder's four files,
// so that it installs without an int folder beside it.
int RunPack(const std::string& intDir, const std::string& program, const std::string& output,
            std::ostream& out, std::ostream& err);
// What the installer's reader makes of each script, as file:line: findings.
int RunLint(const std::string& intDir, const std::optional<std::string>& gameDir,
            std::ostream& out);

}  // namespace vorna_int
