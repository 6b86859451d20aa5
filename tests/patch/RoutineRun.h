#pragma once

// One run of a patch routine on files on disk, and all that shows of it afterwards: the file it
// left, what it told its reporter, the error it raised. The engine and the reference are each run
// this way and their outcomes compared.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InOutError.h"
#include "PatchReporter.h"
#include "RecordingReporter.h"
#include "TempFolder.h"

using Routine = std::function<void(const std::string&, const std::string&, patch::PatchReporter&)>;

struct RoutineOutcome {
    bool fileExists = false;
    std::string file;
    std::vector<std::int32_t> maxima;
    std::vector<std::string> notices;
    std::int32_t lastPosition = -1;
    long long positionUpdates = 0;
    bool failed = false;
    int code = 0;
    std::string message;
};

inline RoutineOutcome RunRoutine(const Routine& routine, const std::string& gamePath,
                                 const std::string& scriptPath, RecordingReporter& reporter) {
    RoutineOutcome outcome;
    try {
        routine(gamePath, scriptPath, reporter);
    } catch (const EInOutError& error) {
        outcome.failed = true;
        outcome.code = error.Code();
        outcome.message = error.Message();
    }
    outcome.fileExists = std::filesystem::exists(gamePath);
    if (outcome.fileExists && std::filesystem::is_regular_file(gamePath)) {
        outcome.file = ReadFileBytes(gamePath);
    }
    outcome.maxima = reporter.maxima;
    outcome.notices = reporter.notices;
    outcome.lastPosition = reporter.lastPosition;
    outcome.positionUpdates = reporter.positionUpdates;
    return outcome;
}

inline RoutineOutcome RunRoutine(const Routine& routine, const std::string& gamePath,
                                 const std::string& scriptPath) {
    RecordingReporter reporter;
    return RunRoutine(routine, gamePath, scriptPath, reporter);
}

// Runs `routine` on fresh copies of `game` and `script` in a folder of their own; `prepare` sees
// the game file's path once both are written.
inline RoutineOutcome RunOnCopies(const Routine& routine, const std::string& game,
                                  const std::string& script,
                                  const std::function<void(const std::string&)>& prepare = {}) {
    TempFolder folder;
    const std::string gamePath = folder.Write("game.dat", game);
    const std::string scriptPath = folder.Write("patch.int", script);
    if (prepare) {
        prepare(gamePath);
    }
    return RunRoutine(routine, gamePath, scriptPath);
}
