/*
 * Finds a step's game file in the game folder and its script either in the carried payload or in
 * the scripts folder, under a release subfolder when one is named.
 */
#include "StepPaths.h"

#include "Os.h"

namespace install {

Paths PathsOf(const RunInputs& folders, const translation::Step& step) {
    // The index is the step's position in the Steps() table, so `step` must belong to it; steps
    // beyond folders.releases use the int folder's own script.
    const auto index = static_cast<std::size_t>(&step - translation::Steps().data());
    return PathsOf(folders, step,
                   index < folders.releases.size() ? folders.releases[index] : std::string());
}

Paths PathsOf(const RunInputs& folders, const translation::Step& step, const std::string& release) {
    Paths paths{os::ResolveIgnoringCase(folders.game, step.gameFile), {}, nullptr, nullptr};
    if (folders.payload) {
        paths.carried =
            folders.payload->Find(release.empty() ? step.script : release + "/" + step.script);
    } else if (release.empty()) {
        paths.script = os::ResolveIgnoringCase(folders.scripts, step.script);
    } else {
        const std::string folder = os::ResolveIgnoringCase(folders.scripts, release);
        paths.script = os::ResolveIgnoringCase(os::WithSeparator(folder), step.script);
    }
    return paths;
}

}  // namespace install
