#pragma once

// Where a step finds its game file and its script: in the game folder and the scripts folder, or
// in the translation the program carries (inside src/install only).

#include <memory>
#include <string>

#include "Installer.h"
#include "Payload.h"
#include "StepScript.h"
#include "Steps.h"

namespace install {

// Where a step finds its files.
struct Paths {
    std::string game;
    // In the scripts folder; unused when `carried` is set.
    std::string script;
    // The program's own copy of the script, when it carries the translation.
    const translation::PayloadFile* carried = nullptr;
    // The script as read already, ahead of the run (ReadAhead.h): the plan takes it
    // instead of reading the script again.
    std::shared_ptr<const StepScript> readAhead;
};

// The scripts may lie in "INT", the game's files be named "VORNA.DAT": every name is matched
// without regard to case.
// The step's script is the one of the release folders.releases names for it.
Paths PathsOf(const RunInputs& folders, const translation::Step& step);
// The same with the script of the release folder `release` ("" for the int folder's own).
Paths PathsOf(const RunInputs& folders, const translation::Step& step, const std::string& release);

}  // namespace install
