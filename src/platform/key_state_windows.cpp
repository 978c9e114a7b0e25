/*
 * Asks Windows whether a virtual key is down at this moment.
 */
#include "platform/key_state.h"

#include "platform/windows_api.h"

std::optional<bool> keyIsDown(int virtualKey) {
    // The result's high bit is set while the key is down.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}
