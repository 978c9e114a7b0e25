// What the single instance and its knock ask of the system they run on. Each system answers in
// a file of its own, built only there: single_instance_posix.cpp and single_instance_windows.cpp.
// What is the same everywhere is in single_instance.cpp and knock.cpp.
#pragma once

#include <QString>
#include <QtGlobal>

namespace instance_system {

// The folder for the lock when the program is not given one (see SingleInstance::defaultFolder).
QString defaultFolder(QString* problem);

// The name the running copy listens at for knocks, for a lock in lockFolder.
QString serverName(const QString& lockFolder);

// The user whose knocks are answered when the rules name none: the one running the program.
unsigned currentUser();

// Whether the process at the other end of a connected local socket runs as user. True where the
// system cannot tell, whose local sockets admit the user alone.
bool peerIsUser(qintptr descriptor, unsigned user);

// Called by a start just before it knocks: lets the running copy it asks to come forward take
// the front, where the system keeps a program in the background from doing so by itself.
void letRunningCopyComeForward();

}  // namespace instance_system
