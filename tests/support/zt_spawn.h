// Runs a program of the tests (found on PATH unless a path is given) with
// its arguments and no shell, standard input empty, and collects what it
// printed. Started with posix_spawn, which does not copy the caller: a fork
// of a sanitized test process copies its page tables and the exec throws
// them away again, about 20 ms of CPU a start where the tools the tests run
// (sqlite3, sqlcipher, ffprobe) need a few.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zt_test {

struct SpawnResult {
    bool started = false;
    bool finished = false; // ended by itself within the time given
    int exit_code = -1;    // -1 unless it exited normally
    std::string out, err;  // err stays empty when merged
};

// The program started with these file actions, signals as a new process
// has them; -1 when it could not be started.
inline pid_t spawn_with(const std::string& program, const std::vector<std::string>& args,
                        const posix_spawn_file_actions_t* files)
{
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, program.c_str(), files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// merged: standard error goes with standard output, as the program wrote
// them. A program still running after timeout_ms is killed.
inline SpawnResult spawn_run(const std::string& program, const std::vector<std::string>& args, int timeout_ms,
                             bool merged)
{
    SpawnResult r;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    auto close_all = [&] {
        for (int* p : {out, err})
            for (int k = 0; k < 2; ++k)
                if (p[k] >= 0) {
                    ::close(p[k]);
                    p[k] = -1;
                }
    };
    if (::pipe2(out, O_CLOEXEC) != 0 || (!merged && ::pipe2(err, O_CLOEXEC) != 0)) {
        close_all();
        return r;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_adddup2(&files, merged ? out[1] : err[1], 2);
    const pid_t pid = spawn_with(program, args, &files);
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    out[1] = -1;
    if (err[1] >= 0) {
        ::close(err[1]);
        err[1] = -1;
    }
    if (pid < 0) {
        close_all();
        return r;
    }
    r.started = true;
    // Ends with the program, as a wait for a process does, even where a
    // child of it still holds the pipes; what is there by then is read.
    const int exited = int(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    bool done = false, timed_out = false;
    bool reaped = false;
    // Gone also when another part of the process reaped it (its status is then unknown).
    auto reap = [&](int flags) {
        pid_t w;
        while ((w = ::waitpid(pid, &status, flags)) < 0 && errno == EINTR) {
        }
        reaped = w == pid;
        return reaped || (w < 0 && errno == ECHILD);
    };
    while (!done) {
        pollfd fds[3];
        int n = 0;
        if (out[0] >= 0)
            fds[n++] = {out[0], POLLIN, 0};
        if (err[0] >= 0)
            fds[n++] = {err[0], POLLIN, 0};
        if (exited >= 0)
            fds[n++] = {exited, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        // Without a process descriptor the exit is looked for ten times a second.
        const int wait_ms = exited >= 0 ? int(left) : int(std::min<long long>(left, 100));
        const int ready = n ? ::poll(fds, nfds_t(n), wait_ms) : (::usleep(useconds_t(wait_ms) * 1000), 0);
        if (ready < 0 && errno != EINTR)
            break;
        bool read_any = false;
        for (int k = 0; k < n && ready > 0; ++k) {
            if (!fds[k].revents || fds[k].fd == exited)
                continue;
            char buf[65536];
            const ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR)
                continue;
            const bool is_out = fds[k].fd == out[0];
            if (got <= 0) {
                ::close(fds[k].fd);
                (is_out ? out[0] : err[0]) = -1;
            } else {
                (is_out ? r.out : r.err).append(buf, size_t(got));
                read_any = true;
            }
        }
        // Once it ended, read on only while output is still coming.
        if (!read_any && reap(WNOHANG))
            done = true;
    }
    if (exited >= 0)
        ::close(exited);
    close_all();
    if (!done) {
        ::kill(pid, SIGKILL);
        reap(0);
    }
    r.finished = done && !timed_out;
    if (r.finished && reaped && WIFEXITED(status))
        r.exit_code = WEXITSTATUS(status);
    return r;
}

// The program started as spawn_run starts it, its output dropped, for a
// caller that waits in its own way (an event loop) with spawn_ended; -1
// when it could not be started.
inline pid_t spawn_start(const std::string& program, const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const pid_t pid = spawn_with(program, args, &files);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Whether a program of spawn_start has ended (reaped then, its exit code
// -1 unless it exited normally); never waits.
inline bool spawn_ended(pid_t pid, int* exit_code)
{
    int status = 0;
    pid_t w;
    while ((w = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (w == 0)
        return false;
    if (exit_code)
        *exit_code = w == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

} // namespace zt_test
