/*
 * Resolves a step's game file in the game folder and its script either among the payload's carried
 * files or in the scripts folder.
 */
#include "StepKind.h"

#include "Os.h"

namespace install {

Paths PathsOf(const Folders& folders, const Step& step) {
    Paths paths{os::ResolveIgnoringCase(folders.game, step.gameFile), {}, nullptr};
    if (folders.payload) {
        paths.carried = folders.payload->Find(step.script);
    } else {
        paths.script = os::ResolveIgnoringCase(folders.scripts, step.script);
    }
    return paths;
}

}  // namespace install
