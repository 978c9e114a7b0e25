// Runs a file operation as a user whom permissions bind: "nobody" when the tests run as root
// (root may write anything, so a read-only file or folder would not bite), else the user
// running the tests. POSIX only.
#pragma once

#ifndef _WIN32

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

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
        int channel[2];
        if (::pipe(channel) != 0) {
            return "cannot make a pipe";
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            std::string result;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) {
                result = "cannot become the acting user";
            } else {
                try {
                    result = operation();
                } catch (const std::exception& e) {
                    result = std::string("exception: ") + e.what();
                }
            }
            static_cast<void>(::write(channel[1], result.data(), result.size()));
            ::_exit(0);
        }
        ::close(channel[1]);
        std::string result;
        char buffer[512];
        for (ssize_t count = 0; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
            result.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (child < 0 || !WIFEXITED(status)) {
            return "the acting user's process did not finish";
        }
        return result;
    }

  private:
    ActingUser(uid_t uid, gid_t gid, bool switches) : uid_(uid), gid_(gid), switches_(switches) {}

    uid_t uid_;
    gid_t gid_;
    bool switches_;
};

#endif
