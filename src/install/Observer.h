#pragma once

// What a run tells its caller while it works: the engine's reporter (PatchReporter.h) and the
// start of each step.

#include <string>

#include "PatchReporter.h"

namespace install {

// What a run tells its caller while it works.
class Observer : public patch::PatchReporter {
public:
    // A step begins: "Upravuji soubor VORNA.DAT" and so on (code page 1250 bytes). The window
    // shows it as its status line and repaints at once; the command line may print it.
    virtual void StepStarted(const std::string& status) = 0;
};

}  // namespace install
