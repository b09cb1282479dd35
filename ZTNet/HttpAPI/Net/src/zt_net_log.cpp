#include "zt_net_log.h"
#include "util/net_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* level_text(int level)
{
    switch (level) {
    case ZT_LOG_DBG: return "dbg ";
    case ZT_LOG_INFO: return "info";
    case ZT_LOG_WARN: return "warn";
    case ZT_LOG_ERR: return "err ";
    default: return "unknown";
    }
}

struct category_info {
    const char* tag;
    const bool* gate; // null: always written
};

category_info category(int c)
{
    switch (c) {
    case ZT_LOG_WRAPPER: return {"wrapper ", nullptr};
    case ZT_LOG_LIVE: return {"live    ", &gEnablePreviewStatus};
    case ZT_LOG_REMOTE: return {"remote  ", &gEnableRecordPlayStatus};
    case ZT_LOG_LOCAL: return {"local   ", &gEnableLoginStatus};
    case ZT_LOG_DOWNLOAD: return {"download", &gEnableDownloadRecordStatus};
    case ZT_LOG_TALK: return {"talk    ", &gEnableDualtalkStatus};
    case ZT_LOG_PLAY: return {"play    ", &gEnableLoginStatus};
    case ZT_LOG_LAN: return {"lan     ", &gEnableBroadcastStatus};
    case ZT_LOG_CERT: return {"cert    ", nullptr};
    case ZT_LOG_DEVCONN: return {"devconn ", &gEnableHttpStatus};
    case ZT_LOG_HTTP_CLIENT: return {"http cli", &gEnableHttpStatus};
    default: return {"unknown ", nullptr};
    }
}

// Head and message together; one more byte for the line feed, one for NUL.
constexpr int kMaxLine = 509;

} // namespace

int zt_net_log_enabled(int c)
{
    const category_info info = category(c);
    return !info.gate || *info.gate;
}

void zt_net_log(int level, int c, const char* fmt, ...)
{
    const category_info info = category(c);
    if (info.gate && !*info.gate)
        return;

    char line[512];
    std::memset(line, 0, sizeof line);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int head = std::snprintf(line, kMaxLine + 1, "[%04d-%02d-%02d %02d:%02d:%02d] [%s] [%s] ",
                             tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                             tm.tm_sec, level_text(level), info.tag);
    if (head <= 0)
        return;
    if (head > kMaxLine)
        head = kMaxLine;

    va_list ap;
    va_start(ap, fmt);
    int msg = std::vsnprintf(line + head, static_cast<size_t>(kMaxLine - head + 1), fmt, ap);
    va_end(ap);
    if (msg <= 0)
        return;

    size_t len = std::strlen(line);
    if (line[len - 1] != '\n') {
        line[len++] = '\n';
        line[len] = '\0';
    }
    zt_net_log_write_file(line, len);
    // As text, never as a format: the message may hold '%' from a device reply.
    static const int kSinkLevel[4] = {zt::kLogDebug, zt::kLogInfo, zt::kLogWarning, zt::kLogError};
    zt_net_log_sink().text(level >= ZT_LOG_DBG && level <= ZT_LOG_ERR ? kSinkLevel[level] : zt::kLogInfo, line);
}
