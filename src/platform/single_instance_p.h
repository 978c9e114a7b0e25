// What the single instance and its knock ask of the system they run on. Each system answers in
// a file of its own, built only there: single_instance_posix.cpp and single_instance_windows.cpp.
// What is the same everywhere is in single_instance.cpp and knock.cpp.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace single_instance_system {

// The folder for the lock when the program is not given one (see SingleInstance::defaultFolder).
QString defaultFolder(QString* problem);

// The name the running copy listens at for knocks, for a lock in lockFolder; empty where the
// system can make no such name there (off Windows, a path too long for a socket).
QString serverName(const QString& lockFolder);

// The user whose knocks are answered when the rules name none: the one running the program.
unsigned currentUser();

// Whether the process at the other end of a connected local socket runs as user. True where the
// system cannot tell, whose local sockets admit the user alone.
bool peerIsUser(qintptr descriptor, unsigned user);

// Called by a start just before it knocks: lets the running copy it asks to come forward take
// the front, where the system keeps a program in the background from doing so by itself.
void letRunningCopyComeForward();

// The lock is a file that is never removed, held through a lock of the system's own on it, which
// the system lets go of when its holder ends, however it ends: a lock nobody holds is free,
// whatever it says, and one that somebody holds is never taken.
enum class LockTry {
    Taken,
    HeldElsewhere,
    // No lock can be had there at all (no folder, a read-only disk): the start goes on.
    Impossible,
};
inline constexpr qintptr kNoLock = -1;

// Tries once, without waiting for a holder, for the lock at path; on Taken, *held is what holds
// it until dropLock.
LockTry takeLock(const QString& path, qintptr* held);
// Puts text into the held lock in place of what it said, for a person who looks at the file.
void writeLock(qintptr held, const QByteArray& text);
// Empties the lock, so that it names nobody, and lets it go.
void dropLock(qintptr held);

}  // namespace single_instance_system
