// Runs a file operation as a user whom permissions bind: "nobody" when the tests run as root
// (root may write anything, so a read-only file or folder would not bite), else the user
// running the tests. POSIX only.
#pragma once

#ifndef _WIN32

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/child_process.h"

class ActingUser {
  public:
    // nullopt when the tests run as root and there is no user "nobody" to switch to.
    static std::optional<ActingUser> find() {
        if (::geteuid() != 0) {
            return ActingUser(::geteuid(), ::getegid(), false);
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            return std::nullopt;
        }
        return ActingUser(nobody->pw_uid, nobody->pw_gid, true);
    }

    static constexpr const char* kSkipReason =
        "the tests run as root and there is no user \"nobody\" whom permissions bind";

    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

    // Makes path (not a link's target) belong to this user, as if the user had made it.
    void own(const std::filesystem::path& path) const {
        if (switches_ && ::lchown(path.c_str(), uid_, gid_) != 0) {
            throw std::runtime_error("cannot hand " + path.string() + " to the acting user");
        }
    }

    // Runs operation as this user and hands back the text it returns. As root it runs in a
    // child process that has given up root for good.
    std::string run(const std::function<std::string()>& operation) const {
        if (!switches_) {
            return operation();
        }
        return runInChild([this, &operation] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) {
                return std::string("cannot become the acting user");
            }
            return operation();
        });
    }

  private:
    ActingUser(uid_t uid, gid_t gid, bool switches) : uid_(uid), gid_(gid), switches_(switches) {}

    uid_t uid_;
    gid_t gid_;
    bool switches_;
};

#endif
