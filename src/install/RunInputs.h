#pragma once

// What a run is given: the game folder, the translation (a scripts folder or the payload the
// program carries), the program itself and what was read ahead of the run.

#include <memory>
#include <string>
#include <vector>

// The translation a one-file installer carries (Payload.h: its format, its reader and writer).
namespace translation {
struct Payload;
}  // namespace translation

namespace install {

// What a run is given read ahead (ReadAhead.h).
class ReadAhead;

// Where a run finds its files. Both folders end in a path separator.
struct RunInputs {
    std::string game;
    // The folder holding vorna.int, vornam.int, qorgen.int and sound.int.
    std::string scripts;
    // The running program's path. When set, Install copies it into the backup folder as the
    // uninstaller (UninstallerName()) before any game file changes: the program up to its
    // payload when it carries one.
    std::string program;
    // The translation the program carries; when set, the four files are read from it and the
    // scripts folder is not looked at.
    std::shared_ptr<const translation::Payload> payload;
    // The release folder whose script each step takes, in the step table's order ("" for the
    // int folder's own, "gog" for the int folder's gog/): chosen by each file's original
    // (ChooseScripts, ScriptChoice.h). Empty: every step takes the int folder's own script.
    std::vector<std::string> releases;
    // The scripts and the backup InputsOfProgram read while it hashed the originals, which the
    // run takes instead of reading them again. Null: the run reads them itself.
    std::shared_ptr<ReadAhead> readAhead;
};

}  // namespace install
