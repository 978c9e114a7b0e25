#include "platform/key_state.h"

// An X server has no such question for a client that lacks the focus; Qt's release events
// tell it instead.
std::optional<bool> keyIsDown(int /*virtualKey*/) {
    return std::nullopt;
}
