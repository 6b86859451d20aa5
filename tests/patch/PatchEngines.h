#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "BlockPatch.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "ReferencePatch.h"

// Every behaviour test of the patch routines runs against the engine and against the
// byte-at-a-time reference.
struct PatchEngine {
    const char* name;
    void (*guarded)(const std::string&, const std::string&, patch::PatchReporter&);
    void (*block)(const std::string&, const std::string&, patch::PatchReporter&);
};

inline std::ostream& operator<<(std::ostream& out, const PatchEngine& engine) {
    return out << engine.name;
}

inline const PatchEngine kPatchEngines[] = {
    {"Engine", &patch::ApplyGuardedPatch, &patch::ApplyBlockPatch},
    {"Reference", &reference::ApplyGuardedPatch, &reference::ApplyBlockPatch},
};

inline std::string EngineName(const ::testing::TestParamInfo<PatchEngine>& info) {
    return info.param.name;
}

// Runs `action` and checks that it raises EInOutError with `code` and `message`.
inline void ExpectInOutError(const std::function<void()>& action, int code,
                             const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no EInOutError raised; expected \"" << message << "\"";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), code);
        EXPECT_EQ(error.Message(), message);
    }
}
