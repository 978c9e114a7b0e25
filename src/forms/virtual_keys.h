// Windows virtual-key codes for Qt key events, as keyboard handlers receive them.
#pragma once

class QKeyEvent;

inline constexpr int kKeyReturn = 13;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyNumpad0 = 96;
inline constexpr int kKeySeparator = 108;
inline constexpr int kKeyDecimal = 110;

int virtualKeyCode(const QKeyEvent& event);
