// The check of the single instance's folder off Windows, as pure functions, so that a test can
// try every kind of folder, owner and mode without making them (nor being root); and the taking
// of the lock, step by step, so that a test can act between the steps as another start would.
#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/single_instance_p.h"

// Empty when a folder whose lstat gave mode and owner is the given user's alone: a folder itself
// rather than a link to one, the user's own, and nobody else may write to it (neither its group
// nor others). Otherwise why not.
QString whyNotPrivate(mode_t mode, uid_t owner, uid_t user);

// Empty when the temp folder, whose stat gave mode and owner, may hold a folder of the user's
// own: nobody but the user and root may rename that folder away. Otherwise why not.
QString whyNotSafeParent(mode_t mode, uid_t owner, uid_t user);

// The moments of taking the lock at which another start may act.
enum class LockStep { Opened, Locked };

// single_instance_system::takeLock for the lock file at path, the held descriptor in *fd; between
// is called at each step.
single_instance_system::LockTry takeLockFile(const QByteArray& path, int* fd,
                                             const std::function<void(LockStep)>& between = {});
