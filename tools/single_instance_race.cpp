// The single instance's start check raced: round after round, many processes at once each run
// SingleInstance::tryAcquire over the same folder, in which a lock is left as a crash, another
// host or another user leaves it; exactly one of them may end up holding it. With --stop, the
// first start is stopped (SIGSTOP) at a random moment of its start while the others try, and
// let go on once they have answered. Built and run by tools/single-instance-race.sh.
//
//   single_instance_race --kind KIND [--rounds N] [--starts N] [--stop] [--user UID]
//                        [--preload SO] [--folder BASE]
//   KIND: none, empty, dead, foreign, readonly, roots, rootsalone
#include <QCoreApplication>
#include <QSysInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/single_instance.h"

namespace {

// One start, as the program makes it: once ready and told to go, it says whether it holds the
// lock, and keeps it until the round is over (its input closed).
int start(const char* folder) {
    int argc = 1;
    char name[] = "pelorin";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    char go = 0;
    if (::write(1, "ready\n", 6) != 6 || ::read(0, &go, 1) != 1) {
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(folder));
    const bool took = instance.tryAcquire();
    const char* said = !took ? "refused\n" : instance.isHeld() ? "held\n" : "unchecked\n";
    if (::write(1, said, std::strlen(said)) < 0) {
        return 2;
    }
    while (::read(0, &go, 1) > 0) {
    }
    return 0;
}

struct Options {
    std::string kind = "dead";
    int rounds = 1000;
    int starts = 8;
    bool stop = false;
    uid_t user = ::geteuid();
    std::string preload;
    std::string base = "/tmp";
};

struct Start {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string said;
};

Start spawn(const std::string& self, const std::string& folder, const Options& options) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The other starts' pipes are closed on exec, so that each start sees its own input end.
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        if (!options.preload.empty()) {
            ::setenv("LD_PRELOAD", options.preload.c_str(), 1);
        }
        if (options.user != ::geteuid() &&
            (::setgid(options.user) != 0 || ::setuid(options.user) != 0)) {
            ::_exit(126);
        }
        ::execl(self.c_str(), self.c_str(), "--start", folder.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    return {pid, in[1], out[0], {}};
}

void tellToGo(Start& start) {
    if (::write(start.in, "g", 1) != 1) {
        std::perror("write");
    }
}

// What the start said, or "silent" when it said nothing within timeoutMs.
void hear(Start& start, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (start.said.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd watched{start.out, POLLIN, 0};
        if (left <= 0 || ::poll(&watched, 1, static_cast<int>(left)) != 1) {
            start.said = "silent";
            return;
        }
        char buffer[64];
        const ssize_t got = ::read(start.out, buffer, sizeof buffer);
        if (got <= 0) {
            start.said = "ended";
            return;
        }
        start.said.append(buffer, static_cast<std::size_t>(got));
    }
    start.said.pop_back();
}

void end(Start& start) {
    ::close(start.in);
    int status = 0;
    ::waitpid(start.pid, &status, 0);
    ::close(start.out);
}

void writeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::fclose(file);
}

std::string deadText(const std::string& host) {
    return "2147483647\npelorin\n" + host + "\n" + QSysInfo::machineUniqueId().toStdString() +
           "\n" + QSysInfo::bootUniqueId().toStdString() + "\n";
}

// The lock as the round's kind has it, in a folder of the starts' user.
void leave(const std::string& folder, const Options& options, int round) {
    const std::string lock = folder + "/pelorin.lock";
    const std::string& kind = options.kind;
    if (::chown(folder.c_str(), options.user, options.user) != 0) {
        std::perror("chown");
    }
    if (kind == "none") {
        return;
    }
    if (kind == "empty") {
        writeFile(lock, round % 2 == 0 ? "" : "\n");
    } else if (kind == "foreign") {
        writeFile(lock, round % 2 == 0 ? deadText("elsewhere.example") : "\x01\xfe garbage\n\n");
    } else {
        writeFile(lock, deadText(QSysInfo::machineHostName().toStdString()));
    }
    const bool roots = kind == "roots" || kind == "rootsalone";
    if (!roots && ::chown(lock.c_str(), options.user, options.user) != 0) {
        std::perror("chown");
    }
    const mode_t mode = kind == "readonly" ? 0400 : kind == "rootsalone" ? 0600 : 0644;
    ::chmod(lock.c_str(), mode);
}

int race(const std::string& self, const Options& options) {
    std::mt19937 random(std::random_device{}());
    int one = 0;
    int none = 0;
    int several = 0;
    int stoppedHeld = 0;
    for (int round = 0; round < options.rounds; ++round) {
        std::string folder = options.base + "/pelorin-race-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            std::perror("mkdtemp");
            return 2;
        }
        leave(folder, options, round);
        std::vector<Start> starts;
        for (int i = 0; i < options.starts; ++i) {
            starts.push_back(spawn(self, folder, options));
        }
        for (Start& start : starts) {
            hear(start, 30000);
            start.said.clear();
        }
        if (options.stop) {
            tellToGo(starts[0]);
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
            ::kill(starts[0].pid, SIGSTOP);
            for (std::size_t i = 1; i < starts.size(); ++i) {
                tellToGo(starts[i]);
            }
            for (std::size_t i = 1; i < starts.size(); ++i) {
                hear(starts[i], 30000);
            }
            ::kill(starts[0].pid, SIGCONT);
            hear(starts[0], 30000);
        } else {
            for (Start& start : starts) {
                tellToGo(start);
            }
            for (Start& start : starts) {
                hear(start, 30000);
            }
        }
        int holders = 0;
        std::string told;
        for (const Start& start : starts) {
            holders += start.said == "held" ? 1 : 0;
            told += " " + start.said;
        }
        if (options.stop && starts[0].said == "held") {
            ++stoppedHeld;
        }
        (holders == 1 ? one : holders == 0 ? none : several) += 1;
        if (holders != 1) {
            std::printf("round %d: %d holders:%s\n", round, holders, told.c_str());
        }
        for (Start& start : starts) {
            end(start);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::printf("%-10s %s rounds %d, starts %d: one holder %d, none %d, several %d",
                options.kind.c_str(), options.stop ? "stopped" : "together", options.rounds,
                options.starts, one, none, several);
    if (options.stop) {
        std::printf(", the stopped start held it %d", stoppedHeld);
    }
    std::printf("\n");
    return one == options.rounds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) {
        return start(argv[2]);
    }
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--stop") {
            options.stop = true;
            continue;
        }
        if (option == "--kind") {
            options.kind = value;
        } else if (option == "--rounds") {
            options.rounds = std::atoi(value);
        } else if (option == "--starts") {
            options.starts = std::atoi(value);
        } else if (option == "--user") {
            options.user = static_cast<uid_t>(std::atoi(value));
        } else if (option == "--preload") {
            options.preload = value;
        } else if (option == "--folder") {
            options.base = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
        ++i;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    return race(self, options);
}
