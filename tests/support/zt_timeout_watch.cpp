// Linked into every test program: when ctest's time-out for the entry is
// near (ZT_TEST_TIMEOUT, seconds, set by the entry), the program says which
// test is still running and where its main thread waits, before ctest kills
// it without a word. Nothing happens unless the variable is set.
// With ZT_TEST_COST_LOG set (scripts/measure-test-costs) the program also
// appends what its run cost to that file: its filter, CPU seconds (user and
// system, its own and those of the children it waited for) and wall seconds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <execinfo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

pthread_t g_mainThread;
// Set once main has returned, before the test framework goes: the watch
// then no longer asks it which test runs.
std::mutex g_endLock;
bool g_ended = false;

void printStack(int)
{
    static const char head[] = "*** the main thread waits here:\n";
    (void)!write(2, head, sizeof head - 1);
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    }
}

struct TimeoutWatch {
    TimeoutWatch()
    {
        const char* v = std::getenv("ZT_TEST_TIMEOUT");
        const long timeout = v ? std::strtol(v, nullptr, 10) : 0;
        if (timeout < 10)
            return;
        // The framework made first, so it goes after this watch at exit.
        testing::UnitTest::GetInstance();
        g_mainThread = pthread_self();
        struct sigaction sa = {};
        sa.sa_handler = printStack;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGUSR2, &sa, nullptr);
        // Early enough that ctest still shows the lines, late enough that a
        // slow but healthy test never prints them.
        long margin = timeout / 10;
        margin = margin < 5 ? 5 : margin > 20 ? 20 : margin;
        std::thread([after = timeout - margin] {
            std::this_thread::sleep_for(std::chrono::seconds(after));
            {
                std::lock_guard<std::mutex> l(g_endLock);
                // A stack printed from a signal while the exit frees memory can
                // deadlock in the allocator: past main, only the line.
                const testing::TestInfo* t =
                    g_ended ? nullptr : testing::UnitTest::GetInstance()->current_test_info();
                std::fprintf(stderr, "\n*** still running after %ld s (the entry's time-out is near): %s%s%s\n", after,
                             t ? t->test_suite_name() : g_ended ? "ending" : "no test started yet", t ? "." : "",
                             t ? t->name() : "");
                std::fflush(stderr);
                if (g_ended)
                    return;
            }
            pthread_kill(g_mainThread, SIGUSR2);
        }).detach();
    }
    ~TimeoutWatch()
    {
        std::lock_guard<std::mutex> l(g_endLock);
        g_ended = true;
    }
} g_watch;

// One line per program run, written whole with one append, so that the
// programs ctest runs side by side never mix their lines.
class CostLog : public testing::EmptyTestEventListener
{
public:
    explicit CostLog(const char* path) : m_path(path), m_start(std::chrono::steady_clock::now()) {}

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        double cpu = 0;
        for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage u = {};
            getrusage(who, &u);
            cpu += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        }
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "\t%.2f\t%.2f\n", cpu, wall);
        const std::string line = GTEST_FLAG_GET(filter) + numbers;
        const int fd = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!write(fd, line.data(), line.size());
            close(fd);
        }
    }

private:
    std::string m_path;
    std::chrono::steady_clock::time_point m_start;
};

struct CostWatch {
    CostWatch()
    {
        const char* path = std::getenv("ZT_TEST_COST_LOG");
        if (path && *path)
            testing::UnitTest::GetInstance()->listeners().Append(new CostLog(path));
    }
} g_costs;

} // namespace
