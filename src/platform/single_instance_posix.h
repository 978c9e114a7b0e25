// The check of the single instance's folder off Windows, as a pure function, so that a test can
// try every kind of folder, owner and mode without making them (nor being root).
#pragma once

#include <sys/types.h>
#include <QString>

// Empty when a folder whose lstat gave mode and owner is the given user's alone: a folder itself
// rather than a link to one, the user's own, and nobody else may write to it (neither its group
// nor others). Otherwise why not.
QString whyNotPrivate(mode_t mode, uid_t owner, uid_t user);
