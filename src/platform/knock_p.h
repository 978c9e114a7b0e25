// What both systems' knocks share (knock.cpp); private to knock*.cpp.
#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>

#include "platform/knock.h"

namespace knock_system {

inline constexpr qsizetype kLineLength = static_cast<qsizetype>(sizeof kKnockLine) - 1;
inline constexpr qsizetype kAnswerLength = static_cast<qsizetype>(sizeof kKnockAnswer) - 1;

// Connections the system queues before the listener takes them; those beyond are refused.
inline constexpr int kQueued = 4;
// How often a knock tries again to reach a copy that does not listen yet.
inline constexpr int kRetryMs = 25;

// What a connection has sent so far: more to wait for, a knock, or something else.
enum class Heard { More, Knock, Stranger };
Heard judge(QByteArrayView received);

// The user whose callers the listener hears out.
unsigned userOf(const KnockRules& rules);

// What is left of the time, in milliseconds; 0 once it is up.
int remaining(const QDeadlineTimer& deadline);

}  // namespace knock_system
