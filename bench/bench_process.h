// What the benchmarks read of the machine while they run (this process's
// CPU time, the load it ran under), the median they report of runs, and
// the switch of a profile that should hold only the measured windows.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

inline double cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// CPU time (user and system) of this process's children that have ended
// and been waited for.
inline double children_cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// CPU time (user and system) of another process so far; -1 if unreadable.
inline double cpu_seconds_of(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')'); // the name may hold spaces
    if (end == std::string::npos)
        return -1;
    unsigned long long user = 0, system = 0;
    // After the name: the state, ten fields, then user and system time.
    if (std::sscanf(text.c_str() + end + 1, " %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &user,
                    &system)
        != 2)
        return -1;
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// The same, 0 for a process that is gone: for sums over processes.
inline double cpu_seconds_of_or_0(long pid)
{
    return std::max(0.0, cpu_seconds_of(pid));
}

// CPU time of another process's live threads so far, to the nanosecond
// (the scheduler's run time of each); -1 if unreadable. Threads that ended
// are not in it: for a window in the steady middle of a run.
inline double thread_cpu_seconds_of(long pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return -1;
    unsigned long long ns = 0;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        unsigned long long run = 0;
        if (in >> run) {
            ns += run;
            any = true;
        }
    }
    ::closedir(d);
    return any ? ns / 1e9 : -1;
}

// A number field of /proc/self/status ("Threads:", "VmRSS:"); -1 if absent.
inline long proc_status_field(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n);
    return -1;
}

inline double load_average()
{
    double l = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1)
            l = 0;
        std::fclose(f);
    }
    return l;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // An even count has two middles: their mean, not the higher of them.
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// With ZT_BENCH_PERF_CONTROL naming the control fifo of a `perf record
// --control fifo:<path> -D -1`, "enable\n" and "disable\n" bound what the
// profile holds to the benchmark's measured windows.
inline void perf_control(const char* command)
{
    static const char* fifo = std::getenv("ZT_BENCH_PERF_CONTROL");
    if (!fifo || !*fifo)
        return;
    const int fd = ::open(fifo, O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    const ssize_t n = ::write(fd, command, std::strlen(command));
    (void)n;
    ::close(fd);
}

// A listening TCP socket on a free loopback port, its port in *port; -1 on
// failure. The outside references' servers in the simulator children.
inline int listenOnLoopback(int backlog, uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// A simulator in a child made before any thread: child(startedFd, stopFd)
// writes what the benchmark needs of it (its port, or a record of ports and
// sizes) on startedFd as one T and serves until stopFd closes, never
// returning. False when no whole T came; *stop is the end to close when the
// benchmark is done, *pid (when asked) the child's, to wait for after.
template <class T, class Child>
bool forkSimulatorWith(Child child, T* started, int* stop, pid_t* pid = nullptr)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return false;
    const pid_t forked = fork();
    if (forked == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        child(fromChild[1], toChild[0]);
    }
    if (pid)
        *pid = forked;
    close(toChild[0]);
    close(fromChild[1]);
    *stop = toChild[1];
    return read(fromChild[0], started, sizeof *started) == sizeof *started;
}

// The same for a child that hands up its port (an int): the port, or 0 when
// none came.
template <class Child>
int forkSimulator(Child child, int* stop)
{
    int port = 0;
    return forkSimulatorWith(child, &port, stop) ? port : 0;
}
