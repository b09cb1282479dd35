// Where an SDK's diagnostic lines go: nowhere until the program sets a
// callback and a level, then every line at least as urgent as the level to
// that callback. Levels: 0 off, 1 errors, 2 warnings, 3 information, 4 debug.
// Each SDK keeps one sink of its own; nothing is ever written to the
// standard streams, so a program's console stays its own.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zt {

enum LogLevel { kLogOff = 0, kLogError = 1, kLogWarning = 2, kLogInfo = 3, kLogDebug = 4 };

class LogSink
{
public:
    using Callback = void (*)(int level, const char* line, void* user);

    // A null callback or level 0 turns the lines off. Returns once no call of
    // the previous callback runs any more.
    void set(Callback callback, int level, void* user)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_callback = callback;
        m_user = user;
        m_level.store(callback ? level : kLogOff, std::memory_order_relaxed);
    }

    bool enabled(int level) const
    {
        return level > kLogOff && level <= m_level.load(std::memory_order_relaxed);
    }

    void vprint(int level, const char* fmt, va_list ap)
    {
        if (!enabled(level))
            return;
        char line[2048];
        if (std::vsnprintf(line, sizeof line, fmt, ap) < 0)
            return;
        text(level, line);
    }

    void print(int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
    {
        if (!enabled(level))
            return;
        va_list ap;
        va_start(ap, fmt);
        vprint(level, fmt, ap);
        va_end(ap);
    }

    // A line already formatted (it may hold '%'); trailing newlines go.
    void text(int level, const char* line)
    {
        if (!enabled(level) || !line)
            return;
        std::size_t len = std::strlen(line);
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
            --len;
        char buf[2048];
        if (len >= sizeof buf)
            len = sizeof buf - 1;
        std::memcpy(buf, line, len);
        buf[len] = '\0';
        // Held across the call, so that set() returns only when no call runs;
        // recursive, so a callback that makes the SDK log again does not hang.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_callback && enabled(level))
            m_callback(level, buf, m_user);
    }

private:
    std::recursive_mutex m_mutex;
    Callback m_callback = nullptr;
    void* m_user = nullptr;
    std::atomic<int> m_level{kLogOff};
};

} // namespace zt
