#include "comm/onvif_util.h"

#include "zt_time_scale.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

// The SDK's log file; nothing opens it (see log_write).
FILE* sZTNetLogFile = nullptr;

namespace zt_onvif {

namespace {
std::mutex g_logMutex;
std::string g_lastLine;
} // namespace

zt::LogSink& log_sink()
{
    static zt::LogSink sink;
    return sink;
}

void log_print(int level, const char* fmt, ...)
{
    if (!log_sink().enabled(level))
        return;
    va_list ap;
    va_start(ap, fmt);
    log_sink().vprint(level, fmt, ap);
    va_end(ap);
}

void read_time_scale() { (void)zt::time_scale(); }

double time_scale() { return zt::time_scale(); }

uint32_t scaled_ms(uint32_t ms)
{
    double v = ms / zt::time_scale();
    return v < 1.0 ? 1u : static_cast<uint32_t>(v);
}

std::string format_log_line(const char* text)
{
    char head[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::snprintf(head, sizeof head, "[%04d-%02d-%02d %02d:%02d:%02d] ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line = head;
    line += text;
    const std::size_t max = 8191;
    if (line.size() > max) {
        line.resize(max);
        line[max - 1] = '\n';
    } else if (line.empty() || line.back() != '\n') {
        if (line.size() == max)
            line[max - 1] = '\n';
        else
            line += '\n';
    }
    return line;
}

void log_write(const char* name, const char* section, const char* fmt, ...)
{
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string line = format_log_line(buf);
    log_sink().text(zt::kLogInfo, line.c_str());
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_lastLine = line;
    if (sZTNetLogFile) {
        std::fwrite(line.data(), 1, line.size(), sZTNetLogFile);
        std::fflush(sZTNetLogFile);
    }
}

void log_close()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (sZTNetLogFile) {
        std::fclose(sZTNetLogFile);
        sZTNetLogFile = nullptr;
    }
}

std::string log_last_line()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_lastLine;
}

void tolower_inplace(char* text)
{
    for (; text && *text; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
}

std::size_t strcasestr_lower(std::string& text, const char* key)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text.find(key);
}

std::size_t find_nocase(const std::string& text, const char* key)
{
    std::string lower = text;
    return strcasestr_lower(lower, key);
}

std::string service_path(std::string reported)
{
    std::size_t p = find_nocase(reported, "http://");
    if (p == std::string::npos)
        return {};
    std::size_t slash = reported.find('/', p + 7);
    if (slash == std::string::npos)
        return {};
    return reported.substr(slash + 1);
}

std::string service_url(const std::string& address, int port, const std::string& reported)
{
    return "http://" + address + ":" + std::to_string(port) + "/" + service_path(reported);
}

void copy_field(char* dst, std::size_t size, const std::string& src)
{
    if (size == 0)
        return;
    std::size_t n = src.size() < size - 1 ? src.size() : size - 1;
    std::memcpy(dst, src.data(), n);
    std::memset(dst + n, 0, size - n);
}

} // namespace zt_onvif
