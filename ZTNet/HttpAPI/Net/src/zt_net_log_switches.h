/*
 * The SDK's process-wide log switches and log file.
 *
 * All switches are off at process start. zt_net_log_load_ini() reads them
 * from section "ZTNetLogConig" of the SDK's INI file; ZTNetInitLog-style
 * callers may also set them directly before any session starts.
 */
#ifndef ZT_NET_LOG_SWITCHES_H
#define ZT_NET_LOG_SWITCHES_H

#include <stddef.h>
#include <stdio.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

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

/* The switches above in their configuration order, with their key names. */
#define ZT_NET_LOG_SWITCH_COUNT 15
extern bool* const zt_net_log_switches[ZT_NET_LOG_SWITCH_COUNT];
extern const char* const zt_net_log_switch_names[ZT_NET_LOG_SWITCH_COUNT];

/* The SDK log file, opened for appending, or null. */
extern FILE* gZTNetLogFile;

/* Reads "log_path" and the switches of section "ZTNetLogConig" from the INI
 * file at path (each switch off when missing). When any switch is on and
 * "log_path" is set, opens that file for appending as gZTNetLogFile (unless
 * one is open already). Returns 0 when the file was read, -1 otherwise, in
 * which case nothing changes. */
int zt_net_log_load_ini(const char* path);

/* Opens path for appending as the log file unless one is open; 0 on success. */
int zt_net_log_open_file(const char* path);
/* Closes the log file if open. */
void zt_net_log_close_file(void);

/* Appends len bytes to the log file, if open, under the process-wide log
 * mutex, and flushes. Every writer of the SDK log file goes through here so
 * lines of different threads never mix. */
void zt_net_log_write_file(const char* text, size_t len);

#ifdef __cplusplus
}
#endif

#endif
