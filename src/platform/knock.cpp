// What the knock is on every system: the line, the rules and the time; knock_posix.cpp and
// knock_windows.cpp carry it over the system's own local sockets.
#include "platform/knock.h"

#include <algorithm>

#include "platform/knock_p.h"
#include "platform/single_instance_p.h"

namespace knock_system {

Heard judge(QByteArrayView received) {
    const QByteArrayView expected(kKnockLine, kLineLength);
    if (!expected.startsWith(received)) {
        return Heard::Stranger;
    }
    return received.size() == expected.size() ? Heard::Knock : Heard::More;
}

unsigned userOf(const KnockRules& rules) {
    return rules.user.value_or(single_instance_system::currentUser());
}

int remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

}  // namespace knock_system
