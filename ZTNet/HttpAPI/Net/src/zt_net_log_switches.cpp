#include "zt_net_log_switches.h"

#include "util/net_log.h"

#include <ini.h>

#include <cstring>
#include <mutex>
#include <string>

// The switches, the file and its mutex live with the SDK's log writer, so
// both writers share one file, one lock and its owner-only mode.

bool* const zt_net_log_switches[ZT_NET_LOG_SWITCH_COUNT] = {
    &gEnableNetErr, &gEnableBroadcastStatus, &gEnableConnStatus, &gEnableLoginStatus,
    &gEnableMsgStatus, &gEnablePreviewStatus, &gEnableFrameData, &gEnableRecordPlayStatus,
    &gEnableDualtalkStatus, &gEnableDownloadRecordStatus, &gEnableRemoteUpgradeStatus,
    &gEnableRemoteParamImportStatus, &gEnableP2PStatus, &gEnableHttpStatus,
    &gEnableHttpStreamHeartBeatStatus,
};

const char* const zt_net_log_switch_names[ZT_NET_LOG_SWITCH_COUNT] = {
    "gEnableNetErr", "gEnableBroadcastStatus", "gEnableConnStatus", "gEnableLoginStatus",
    "gEnableMsgStatus", "gEnablePreviewStatus", "gEnableFrameData", "gEnableRecordPlayStatus",
    "gEnableDualtalkStatus", "gEnableDownloadRecordStatus", "gEnableRemoteUpgradeStatus",
    "gEnableRemoteParamImportStatus", "gEnableP2PStatus", "gEnableHttpStatus",
    "gEnableHttpStreamHeartBeatStatus",
};

namespace {

struct ini_values {
    std::string log_path;
    bool switches[ZT_NET_LOG_SWITCH_COUNT] = {};
};

// The words inih's own INIReader::GetBoolean accepts.
bool parse_bool(const char* v)
{
    std::string s(v);
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "true" || s == "yes" || s == "on" || s == "1";
}

int on_ini_value(void* user, const char* section, const char* name, const char* value)
{
    auto* out = static_cast<ini_values*>(user);
    if (std::strcmp(section, "ZTNetLogConig") != 0)
        return 1;
    if (std::strcmp(name, "log_path") == 0) {
        out->log_path = value;
        return 1;
    }
    for (int i = 0; i < ZT_NET_LOG_SWITCH_COUNT; ++i) {
        if (std::strcmp(name, zt_net_log_switch_names[i]) == 0)
            out->switches[i] = parse_bool(value);
    }
    return 1;
}

} // namespace

int zt_net_log_load_ini(const char* path)
{
    if (!path)
        return -1;
    ini_values values;
    if (ini_parse(path, on_ini_value, &values) != 0)
        return -1;
    bool any = false;
    for (int i = 0; i < ZT_NET_LOG_SWITCH_COUNT; ++i) {
        *zt_net_log_switches[i] = values.switches[i];
        any = any || values.switches[i];
    }
    if (any && !values.log_path.empty())
        zt_net_log_open_file(values.log_path.c_str());
    return 0;
}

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

void zt_net_log_close_file(void)
{
    ztnet::close_log_file();
}

void zt_net_log_write_file(const char* text, size_t len)
{
    std::lock_guard<std::mutex> lock(zt_net_log_mutex());
    if (!gZTNetLogFile)
        return;
    std::fwrite(text, 1, len, gZTNetLogFile);
    std::fflush(gZTNetLogFile);
}
