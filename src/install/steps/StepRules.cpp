/*
 * Maps each step kind to the single shared rules object of that kind.
 */
#include "StepRules.h"

#include "CopiedFile.h"
#include "PatchedFile.h"

namespace install {

const StepRules& RulesOf(translation::StepKind kind) {
    switch (kind) {
        case translation::StepKind::BlockPatch:
            return BlockPatchRules();
        case translation::StepKind::GuardedPatch:
            return GuardedPatchRules();
        case translation::StepKind::Copy:
            return CopyRules();
    }
    // Only a value outside the three named kinds gets here, and it takes the copy rules.
    return CopyRules();
}

}  // namespace install
