// The rules of a data file's save that only POSIX systems have: which links it follows, and
// which files it writes in place to keep their owner. Shown by tests with plain numbers.
#pragma once

#include <sys/types.h>

#include <cstdint>

// The kernel's protected_symlinks rule, kept whether or not the system enforces it: a link in a
// folder that everybody may write and only owners may delete from (sticky and world-writable,
// as /tmp) is followed only by its owner, or when it belongs to the folder's owner. Elsewhere
// every link is followed.
bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user);

// Whether a new file renamed over one of fileOwner's can keep that owner: root can give it any
// owner; anyone else renaming would become its owner, so such a file is written in place.
bool renameKeepsOwner(uid_t fileOwner, uid_t user);

// Whether a file system of this type (statfs' f_type on Linux, whose magic numbers all fit 32 bits)
// changes a file's times whenever its content changes: only the kernel's own local ones are known
// to. A user-space one (FUSE) or a server's may keep times that never move, so its files are
// compared by their content.
bool fileSystemKeepsTimes(std::uint32_t type);
