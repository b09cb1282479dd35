/*
 * Stream clients of the newer device protocol, behind flat C functions.
 *
 * How it works
 * - zt_net_init() starts the transport's I/O threads (one per hardware
 *   thread); zt_net_uninit() joins them. Every wrapper must be stopped
 *   before zt_net_uninit().
 * - A start function returns a wrapper handle, or null. The wrapper owns
 *   one stream client at a time; the client connects to the device, opens
 *   the stream and reconnects after a loss when asked to.
 * - Callbacks run on the client's I/O thread. They must not block for long
 *   and must never stop or update the wrapper they belong to (the stop
 *   waits for that very thread). The data pointer is valid only during the
 *   call.
 * - Status texts are small JSON objects: {"status":"..."} or
 *   {"status":"...","session_index":N} when the session index is not 0.
 *
 * Results: 0 success, -5 null wrapper, -1 no client / missing callback,
 * -3 request JSON unusable, -14 unreadable time or file name without
 * extension, -21 record file not opened, -2 other talk send failures.
 */
#ifndef ZT_NET_STREAM_H
#define ZT_NET_STREAM_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

typedef void (*zt_net_status_callback)(const char* json, void* user);
/* One media frame (40-byte frame head and data) and its length; or a
 * 40-byte control head with length 0; or null and 0 at the end of a
 * recorded stream. Returning false pauses the flow control. */
typedef bool (*zt_net_data_callback)(const char* data, int length, void* user);

typedef struct zt_net_stream_request {
    const char* json;                       /* session and stream JSON */
    zt_net_status_callback status_callback;
    zt_net_data_callback data_callback;
    void* user;
    bool first_frame_flag_a;                /* recorded streams only */
    bool first_frame_flag_b;
} zt_net_stream_request;

/* Start and stop the I/O threads. The argument is unused; both return 0. */
int zt_net_init(void* unused);
int zt_net_uninit(void* unused);
/* No LAN search over the stream protocol: always -1. */
int zt_net_search_device(void);

/* Live view. JSON keys: "id", "key" (64 hex digits), "ip", "media port",
 * "version" ("v1" = clear), "channel", "stream type", "auto connect",
 * "session_index", "login_type_zt_p2p", "dbg_msg". */
void* zt_net_start_preview(const zt_net_stream_request* request);
int zt_net_pause_preview(void* wrapper);
int zt_net_resume_preview(void* wrapper, const zt_net_stream_request* request);
int zt_net_stop_preview(void* wrapper);

/* Remote playback. JSON keys besides the session ones: "stream type",
 * "begin time" and "end time" ("YYYY-MM-DD HH:MM:SS"), "record type",
 * "request frame count" (frames per batch), "speed control" (0 normal, 1..9
 * key frames with skips, negative: backwards). A false data callback pauses
 * the batches until request_more. -14: a time that cannot be read. */
void* zt_net_start_remote_playback(const zt_net_stream_request* request);
int zt_net_remote_playback_request_more(void* wrapper);
int zt_net_pause_remote_playback(void* wrapper);
int zt_net_resume_remote_playback(void* wrapper, const zt_net_stream_request* request);
int zt_net_stop_playback(void* wrapper);

/* Record download into a local record file (its format by the extension of
 * "file name"). Keys besides those of playback: "file name", "file size"
 * (bytes, the base of the percentages), by file also "disk event id" and
 * "record id". Status texts: those of the stream plus
 * {"status":"download percent", "percent":N} and, once a frame could not be
 * written, {"status":"storage record file err"}. -21: the file cannot be
 * opened. */
void* zt_net_start_download_by_file(const char* json, zt_net_status_callback status, void* user);
void* zt_net_start_download_by_time(const char* json, zt_net_status_callback status, void* user);
int zt_net_stop_download(void* wrapper);

/* Two-way talk to the device itself or to one channel ("channel"). Frames
 * (40-byte head and encoded audio) are sent as they are; -1 on a stopped
 * client, a closed socket or an empty frame, -2 any other failure. */
void* zt_net_start_talk_to_device(const zt_net_stream_request* request);
void* zt_net_start_talk_to_channel(const zt_net_stream_request* request);
int zt_net_send_talk_data(void* wrapper, const char* frame, int length);
int zt_net_stop_talk(void* wrapper);

/* New session data (new id, key, session index) for a running wrapper; the
 * stream restarts with it. -3 for JSON that does not parse or a bad key. */
int zt_net_update_session_info(void* wrapper, const char* json);

#ifdef __cplusplus
}
#endif

#endif
