// The SDK log: the log file, the fifteen log switches and the "ZTNetLogConig"
// reader, shared by the SDK and its transport.
#pragma once
#include <cstddef>
#include "zt_log_sink.h"
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
extern bool gEnableNetErr;
extern bool gEnableBroadcastStatus;
extern bool gEnableConnStatus;
extern bool gEnableLoginStatus;
extern bool gEnableMsgStatus;
extern bool gEnablePreviewStatus;
extern bool gEnableFrameData;
extern bool gEnableRecordPlayStatus;
extern bool gEnableDualtalkStatus;
extern bool gEnableDownloadRecordStatus;
extern bool gEnableRemoteUpgradeStatus;
extern bool gEnableRemoteParamImportStatus;
extern bool gEnableP2PStatus;
extern bool gEnableHttpStatus;
extern bool gEnableHttpStreamHeartBeatStatus;

// The switches above in their fixed order (the order of ZTNetLogParam and the
// ini keys), with their key names.
#define ZT_NET_LOG_SWITCH_COUNT 15
extern bool* const zt_net_log_switches[ZT_NET_LOG_SWITCH_COUNT];
extern const char* const zt_net_log_switch_names[ZT_NET_LOG_SWITCH_COUNT];

// The SDK log file, opened for appending, or null.
extern FILE* gZTNetLogFile;

// ztnet::load_ini with 0 when the file was read, -1 otherwise.
int zt_net_log_load_ini(const char* path);
// Opens path as the log file unless one is open; 0 on success.
int zt_net_log_open_file(const char* path);
void zt_net_log_close_file(void);
// Appends len bytes to the log file, if open, under the log mutex, and
// flushes: every writer goes through here so lines of threads never mix.
void zt_net_log_write_file(const char* text, size_t len);
}

extern bool gEnableTutkManyConnection;

// The lines the SDK once printed: to the program's log callback
// (ZTNetSetLogCallback) at their level, nowhere without one.
zt::LogSink& zt_net_log_sink();

// Serialises whole lines into gZTNetLogFile (shared with the transport's log).
std::mutex& zt_net_log_mutex();

// One time-stamped line into the SDK log file; nothing when no file is open.
void net_log_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace ztnet {

constexpr int kSwitchCount = ZT_NET_LOG_SWITCH_COUNT;
bool* const* log_switches();
const char* const* log_switch_names();

// Opens path for appending as the SDK log file, created readable by its owner
// only (it may hold device addresses and account names). false when it fails.
bool open_log_file(const char* path);
void close_log_file();

// Reads the "ZTNetLogConig" section (and the directory servers of
// "ZTNetResolve") of an ini file; false when the file is missing or has a
// syntax error, which leaves every switch as it was. When a switch is on and
// "log_path" is set, that file becomes the log file.
bool load_ini(const std::string& path);

} // namespace ztnet
