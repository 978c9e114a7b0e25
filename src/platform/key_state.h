// Whether a key is down at this moment, as the system itself knows it.
#pragma once

#include <optional>

// True or false for a Windows virtual-key code where the system can tell at any moment; empty
// where it cannot, and the key's own release event is all there is to go by.
std::optional<bool> keyIsDown(int virtualKey);
