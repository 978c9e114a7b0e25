// Preloaded into the race harness's starts: each file call on the lock (open, flock, lstat,
// rename, unlink) waits a random while first, up to SLOW_LOCK_MS milliseconds (50 when unset), as
// on a loaded machine or a slow disk, so that the starts' steps interleave every way they can.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Read on every call, and any text that atoi reads as 0 (such as "0" or a word) turns every wait
// off.
static unsigned most_ms(void) {
    const char* text = getenv("SLOW_LOCK_MS");
    return text != NULL ? (unsigned)atoi(text) : 50u;
}

static void wait_a_while(void) {
    // Each thread seeds its own generator on first use, from the pid and the clock's nanoseconds,
    // so that starts forked at the same moment draw different pauses.
    static __thread unsigned seed;
    if (seed == 0) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        seed = (unsigned)getpid() ^ (unsigned)now.tv_nsec ^ 0x9e3779b9u;
    }
    const unsigned most = most_ms();
    if (most == 0) {
        return;
    }
    // The pause is 0 to most milliseconds, both ends included: with most 50 and rand_r giving 123,
    // 123 % 51 is 21 ms, and the pause becomes {0, 21000000}.
    const unsigned ms = (unsigned)rand_r(&seed) % (most + 1);
    struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

// This matches any path containing the name, including a sibling such as pelorin.lock.new or a
// longer path ending in it.
static int is_lock(const char* path) {
    return path != NULL && strstr(path, "pelorin.lock") != NULL;
}

// This looks up the next definition of the call after this library, usually libc's, and gives it
// this wrapper's type. The lookup is repeated on every call.
#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// The mode is read only when O_CREAT or O_TMPFILE is set, since only then does the caller pass a
// third argument. Otherwise 0 is forwarded.
static mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | __O_TMPFILE)) != 0 ? (mode_t)va_arg(args, unsigned) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(open64)(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(openat)(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(openat64)(folder, path, flags, mode);
}

// The fortified open entry points never take a mode, so only the path and flags are forwarded.
int __open_2(const char* path, int flags) {
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(__open_2)(path, flags);
}

int __open64_2(const char* path, int flags) {
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(__open64_2)(path, flags);
}

// flock gets only a descriptor and has no path to check, so every flock in the process waits.
int flock(int fd, int operation) {
    wait_a_while();
    return NEXT(flock)(fd, operation);
}

int rename(const char* from, const char* to) {
    if (is_lock(from) || is_lock(to)) {
        wait_a_while();
    }
    return NEXT(rename)(from, to);
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    if (is_lock(from) || is_lock(to)) {
        wait_a_while();
    }
    return NEXT(renameat)(from_folder, from, to_folder, to);
}

int lstat(const char* path, struct stat* status) {
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(lstat)(path, status);
}

int lstat64(const char* path, struct stat64* status) {
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(lstat64)(path, status);
}

int unlink(const char* path) {
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(unlink)(path);
}

// Only the path text is checked. The folder descriptor is not resolved, so a relative path must
// itself contain the name.
int unlinkat(int folder, const char* path, int flags) {
    if (is_lock(path)) {
        wait_a_while();
    }
    return NEXT(unlinkat)(folder, path, flags);
}
