/*
 * Holds the one shared state, built on first use; a reset assigns a fresh value to the same
 * object, so references taken earlier stay valid.
 */
#include "foundation/ProgramState.h"

namespace lumvo {

namespace {
ProgramState& instance() {
    static ProgramState state;
    return state;
}
} // namespace

ProgramState& programState() {
    return instance();
}

void resetProgramState() {
    instance() = ProgramState{};
}

} // namespace lumvo
