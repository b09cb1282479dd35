#include "util/net_log.h"
#include "util/net_config.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ini.h>
#include <strings.h>
#include <unistd.h>

FILE* gZTNetLogFile = nullptr;
bool gEnableNetErr = false;
bool gEnableBroadcastStatus = false;
bool gEnableConnStatus = false;
bool gEnableLoginStatus = false;
bool gEnableMsgStatus = false;
bool gEnablePreviewStatus = false;
bool gEnableFrameData = false;
bool gEnableRecordPlayStatus = false;
bool gEnableDualtalkStatus = false;
bool gEnableDownloadRecordStatus = false;
bool gEnableRemoteUpgradeStatus = false;
bool gEnableRemoteParamImportStatus = false;
bool gEnableP2PStatus = false;
bool gEnableHttpStatus = false;
bool gEnableHttpStreamHeartBeatStatus = false;
bool gEnableTutkManyConnection = false;

bool* const zt_net_log_switches[ZT_NET_LOG_SWITCH_COUNT] = {
    &gEnableNetErr, &gEnableBroadcastStatus, &gEnableConnStatus, &gEnableLoginStatus,
    &gEnableMsgStatus, &gEnablePreviewStatus, &gEnableFrameData, &gEnableRecordPlayStatus,
    &gEnableDualtalkStatus, &gEnableDownloadRecordStatus, &gEnableRemoteUpgradeStatus,
    &gEnableRemoteParamImportStatus, &gEnableP2PStatus, &gEnableHttpStatus,
    &gEnableHttpStreamHeartBeatStatus};
const char* const zt_net_log_switch_names[ZT_NET_LOG_SWITCH_COUNT] = {
    "gEnableNetErr", "gEnableBroadcastStatus", "gEnableConnStatus", "gEnableLoginStatus",
    "gEnableMsgStatus", "gEnablePreviewStatus", "gEnableFrameData", "gEnableRecordPlayStatus",
    "gEnableDualtalkStatus", "gEnableDownloadRecordStatus", "gEnableRemoteUpgradeStatus",
    "gEnableRemoteParamImportStatus", "gEnableP2PStatus", "gEnableHttpStatus",
    "gEnableHttpStreamHeartBeatStatus"};

zt::LogSink& zt_net_log_sink()
{
    static zt::LogSink sink;
    return sink;
}

std::mutex& zt_net_log_mutex()
{
    static std::mutex m;
    return m;
}

void net_log_printf(const char* fmt, ...)
{
    char line[1024];
    memset(line, 0, sizeof line);
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    int head = snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d] ", tmv.tm_year + 1900,
                        tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(line + head, sizeof line - head, fmt, ap);
    va_end(ap);
    size_t len;
    if (n < 0 || head + n >= (int)sizeof line - 1) {
        // Did not fit (or exactly 1023 characters): cut and end with a newline.
        line[1022] = '\n';
        line[1023] = 0;
        len = 1023;
    } else {
        len = head + n;
        if (len == 0 || line[len - 1] != '\n') {
            line[len++] = '\n';
            line[len] = 0;
        }
    }
    std::lock_guard<std::mutex> lk(zt_net_log_mutex());
    if (gZTNetLogFile) {
        fwrite(line, 1, len, gZTNetLogFile);
        fflush(gZTNetLogFile);
    }
}

namespace ztnet {

namespace {
struct IniValues {
    std::string log_path;
    bool sw[kSwitchCount] = {};
    bool have_dirs = false;
    std::vector<std::string> dirs;
};

// Boolean words as inih's INIReader accepts them.
bool parse_bool(const char* v, bool fallback)
{
    if (!strcasecmp(v, "true") || !strcasecmp(v, "yes") || !strcasecmp(v, "on") || !strcmp(v, "1"))
        return true;
    if (!strcasecmp(v, "false") || !strcasecmp(v, "no") || !strcasecmp(v, "off") || !strcmp(v, "0"))
        return false;
    return fallback;
}

std::vector<std::string> split_names(const char* v)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = v;; ++p) {
        if (*p == ',' || *p == 0) {
            size_t b = cur.find_first_not_of(" \t"), e = cur.find_last_not_of(" \t");
            if (b != std::string::npos)
                out.push_back(cur.substr(b, e - b + 1));
            cur.clear();
            if (!*p)
                break;
        } else {
            cur += *p;
        }
    }
    return out;
}

int ini_handler(void* user, const char* section, const char* name, const char* value)
{
    IniValues* iv = static_cast<IniValues*>(user);
    if (!strcasecmp(section, "ZTNetLogConig")) {
        if (!strcasecmp(name, "log_path")) {
            iv->log_path = value;
            return 1;
        }
        for (int i = 0; i < kSwitchCount; ++i)
            if (!strcasecmp(name, zt_net_log_switch_names[i]))
                iv->sw[i] = parse_bool(value, false);
    } else if (!strcasecmp(section, "ZTNetResolve") && !strcasecmp(name, "dir_servers")) {
        iv->have_dirs = true;
        iv->dirs = split_names(value);
    }
    return 1;
}
} // namespace

bool* const* log_switches() { return zt_net_log_switches; }
const char* const* log_switch_names() { return zt_net_log_switch_names; }

bool open_log_file(const char* path)
{
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    FILE* f = fdopen(fd, "a");
    if (!f) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lk(zt_net_log_mutex());
    if (gZTNetLogFile)
        fclose(gZTNetLogFile);
    gZTNetLogFile = f;
    return true;
}

void close_log_file()
{
    std::lock_guard<std::mutex> lk(zt_net_log_mutex());
    if (gZTNetLogFile) {
        fclose(gZTNetLogFile);
        gZTNetLogFile = nullptr;
    }
}

bool load_ini(const std::string& path)
{
    IniValues iv;
    if (ini_parse(path.c_str(), ini_handler, &iv) != 0)
        return false;
    bool any = false;
    for (int i = 0; i < kSwitchCount; ++i) {
        *zt_net_log_switches[i] = iv.sw[i];
        any = any || iv.sw[i];
    }
    if (iv.have_dirs)
        set_allowed_dir_servers(iv.dirs);
    if (any && !iv.log_path.empty())
        open_log_file(iv.log_path.c_str());
    return true;
}

} // namespace ztnet

int zt_net_log_load_ini(const char* path) { return path && ztnet::load_ini(path) ? 0 : -1; }

int zt_net_log_open_file(const char* path)
{
    if (!path || !*path)
        return -1;
    {
        std::lock_guard<std::mutex> lock(zt_net_log_mutex());
        if (gZTNetLogFile)
            return 0;
    }
    return ztnet::open_log_file(path) ? 0 : -1;
}

void zt_net_log_close_file(void) { ztnet::close_log_file(); }

void zt_net_log_write_file(const char* text, size_t len)
{
    std::lock_guard<std::mutex> lock(zt_net_log_mutex());
    if (!gZTNetLogFile)
        return;
    fwrite(text, 1, len, gZTNetLogFile);
    fflush(gZTNetLogFile);
}
