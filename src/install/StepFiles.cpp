/*
 * Works out where a step's game file and script lie, then serves the script from that place: its
 * fingerprint, its contents parsed once by the step's action, and the ranges it may write. PathsOf
 * comes first, and its Paths feed FingerprintOfScript and ReadStepScript; the StepScript that
 * results feeds SpansOf.
 */
#include "StepFiles.h"

#include <algorithm>

#include "OriginalFile.h"

namespace install {

Paths PathsOf(const Folders& folders, const Step& step) {
    // The game path is always resolved; the script path stays empty when there is a payload.
    Paths paths{os::ResolveIgnoringCase(folders.game, step.gameFile), {}, nullptr};
    if (folders.payload) {
        // With a payload, the script is only looked for among the program's own copies, never in
        // the scripts folder.
        paths.carried = folders.payload->Find(step.script);
    } else {
        paths.script = os::ResolveIgnoringCase(folders.scripts, step.script);
    }
    return paths;
}

std::optional<Fingerprint> FingerprintOfScript(const Paths& paths) {
    if (paths.carried != nullptr) {
        return FingerprintOfBytes(paths.carried->bytes);
    }
    if (!os::FileExists(paths.script)) {
        return std::nullopt;
    }
    return FingerprintOf(paths.script);
}

std::string ReadAt(const os::File& file, std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    // One read may give fewer bytes than asked, so it repeats; a read of zero is taken as the end,
    // and the result is cut to what came, e.g. 100 asked 10 bytes before the end gives 10.
    while (done < count) {
        const std::size_t got = file.ReadAt(offset + static_cast<std::int64_t>(done),
                                            bytes.data() + done, count - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

bool Holds(const std::vector<Fingerprint>& list, const Fingerprint& fingerprint) {
    return std::find(list.begin(), list.end(), fingerprint) != list.end();
}

StepScript ReadStepScript(const Step& step, const Paths& paths) {
    const ScriptSource source = paths.carried != nullptr
                                    ? ScriptSource::InMemory(paths.carried->bytes)
                                    : ScriptSource(paths.script);
    // Only BlockPatch steps read a block script; every other action reads a guarded one.
    if (step.action == Action::BlockPatch) {
        return ReadBlockScript(source);
    }
    return ReadGuardedScript(source);
}

std::vector<ByteRange> SpansOf(const StepScript& script, std::int64_t originalSize) {
    // std::visit calls the RecordSpans overload for whichever script the variant holds.
    return std::visit([originalSize](const auto& held) { return RecordSpans(held, originalSize); },
                      script);
}

}  // namespace install
