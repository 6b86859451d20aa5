#pragma once

// Where a step of the installation finds its files, and its script read once: what the plan, the
// run, the update, the state and the restore of a game folder share (inside src/install only).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Backup.h"
#include "ByteRange.h"
#include "InstallSteps.h"
#include "Installer.h"
#include "Os.h"
#include "PatchScript.h"
#include "Payload.h"

namespace install {

struct Paths {
    std::string game;
    // In the scripts folder; unused when `carried` is set.
    std::string script;
    // The program's own copy of the script, when it carries the translation.
    const PayloadFile* carried = nullptr;
};

// The scripts may lie in "INT", the game's files be named "VORNA.DAT": every name is matched
// without regard to case.
Paths PathsOf(const Folders& folders, const Step& step);

// The script's size and hash; nothing when the scripts folder has no such file.
std::optional<Fingerprint> FingerprintOfScript(const Paths& paths);

// `count` bytes of `file` at `offset`; fewer at its end.
std::string ReadAt(const os::File& file, std::int64_t offset, std::size_t count);

bool Holds(const std::vector<Fingerprint>& list, const Fingerprint& fingerprint);

// A patch step's script, read once: for the ranges the backup keeps, then by the routine (or for
// the dry run of the folder's state).
using StepScript = std::variant<BlockScript, GuardedScript>;

StepScript ReadStepScript(const Step& step, const Paths& paths);

// The ranges the script may write in an original of `originalSize` bytes.
std::vector<ByteRange> SpansOf(const StepScript& script, std::int64_t originalSize);

}  // namespace install
