/*
 * ZTOnvif: the ONVIF SDK.
 *
 * How it works
 * ------------
 * ZTOnvifInit() once at start-up (after the network and player SDKs),
 * ZTOnvifRelease() once at shutdown. In between, ZTOnvifConnectionStart()
 * opens one device session per ONVIF camera or recorder with the network
 * SDK's own connection record; the handle it returns is the first argument of
 * every other call about that device. The session logs in on a thread of its
 * own and keeps retrying every 22 s until it is stopped; its progress arrives
 * as the network SDK's status ids (0 attempt, 2 failed, 101 logged in, 104
 * wrong account, 890/611 channel states) through `status_callback_old` of the
 * record, and channel states as report 611 (JSON text) through
 * `alarm_callback`. While the session is online it keeps an ONVIF event
 * subscription running (a pull point, or a notification subscription with a
 * local receiver on a port from 10000 to 60000 that takes notifications only
 * from the device's address): cell motion arrives as report 191
 * (`ZtNetAlarmRpt`, state bits 1 on, 0 off) and hard-disk full or error as
 * report 213 (`HddStatusRpt`, status 4 or 3), with the event's time in this
 * computer's local time (whatever zone the camera keeps), through
 * `alarm_callback` on the I/O thread.
 * At login the session sets the device's zone from this computer and, when
 * the device keeps its clock by hand, its time; a device on NTP stays on NTP.
 *
 * Every SOAP exchange has one bound for the whole of it (a device that
 * trickles its answer fails in time), refuses answers above 16 MiB and XML
 * nested deeper than 256 levels; WS-Discovery answers and notifications are
 * held to the same limits. Service paths and snapshot addresses keep the
 * device's case.
 *
 * Previews, snapshots, PTZ and parameters act on a logged-in session. A
 * preview delivers frames with the player's 40-byte frame head ("ZTFm") to
 * the preview record's data callback, ready for a live play instance.
 *
 * Threads and callbacks
 * ---------------------
 * Every callback is a plain function pointer plus the record's user pointer,
 * handed back last. Connection, preview and search callbacks run on the SDK's
 * one I/O thread, in the order they were posted; never on the caller's
 * thread. A callback must not stop a session or preview (those calls block
 * until the I/O thread has run them). Data handed to a callback is valid only
 * during the call.
 *
 * Ownership and results
 * ---------------------
 * Start functions return a handle, NULL (or -1 for previews) on failure. Stop
 * functions take the address of the caller's handle variable and set it to
 * NULL; no callback of that session reaches the caller after they return.
 * Stop every preview of a device before stopping the device. Unknown or NULL
 * handles make every call return its failure value without effect. The SDK
 * copies every text of a record; the caller's buffers may go away afterwards.
 * Parameter, PTZ and snapshot-address calls make their SOAP exchanges on the
 * caller's thread and may take up to the SOAP time-outs (30 s).
 *
 * Diagnostic lines
 * ----------------
 * Off by default: the SDK writes nothing to the standard output or error
 * streams. ZTOnvifSetLogCallback hands its lines to the program.
 *
 * Secrets
 * -------
 * Passwords travel only as WS-Security digests (SOAP) and HTTP Digest or
 * Basic answers (RTSP, snapshots); they are never logged.
 */
#ifndef ZTONVIF_H
#define ZTONVIF_H

#include <stdint.h>

#include "ZTNet.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZTONVIF_API
#define ZTONVIF_API __attribute__((visibility("default")))
#endif

/* A PTZ preset (140 bytes). */
typedef struct NVC_PTZ_Preset_s {
    char token[64];
    char name[64];
    float pan, tilt, zoom;
} NVC_PTZ_Preset_s;

/* Which setting pages an ONVIF device has (each 0 or 1). */
typedef struct ONVIF_PAGE_S {
    uint8_t sub_stream;
    uint8_t mobile_stream;
    uint8_t sub_stream_page;
    uint8_t mobile_stream_page;
    uint8_t live_page;
    uint8_t admin_login;
} ONVIF_PAGE_S;

/* Services the device reported (each 0 or 1). */
typedef struct Onvif_ser_s {
    uint8_t firmware_upgrade;
    uint8_t osd;
} Onvif_ser_s;

/* ---------------------------------------------------------------- runtime */

/* Starts the SDK's threads (I/O, snapshot downloads, RTSP loop). Once per
 * process; returns 0. Reads ZT_TIME_SCALE (tests only: long waits divide by
 * it). */
ZTONVIF_API int32_t ZTOnvifInit(void);
/* Stops sessions still running and the RTSP loop, waits (at most 10 s) for
 * every SDK thread to end, its own teardown included, then stops the I/O
 * threads after their queued work, so nothing of the SDK runs once the
 * process tears down. Last. */
ZTONVIF_API void ZTOnvifRelease(void);

/* ---------------------------------------------------------------- search */

/* WS-Discovery probe from every local IPv4 address; results through the
 * record's callback on the I/O thread, then a NULL record once. */
ZTONVIF_API void* ZTOnvifSearchDevStart(ZTNetSearchDevParam* param);
/* No callback (not even the end mark) after this returns. Clears *handle. */
ZTONVIF_API void ZTOnvifSearchDevStop(void** handle);
/* Time-outs of later searches in seconds; used only when all three are
 * non-zero (otherwise 5 s each). Returns 1. */
ZTONVIF_API int32_t ZTOnvifSetSeachTimeout(int32_t connect, int32_t send, int32_t receive);

/* ---------------------------------------------------------------- device */

/* Starts a device session; returns at once (NULL for a NULL record). */
ZTONVIF_API void* ZTOnvifConnectionStart(ZTNetConnectionParam* param);
/* Logs the session out and clears *handle; no callback follows. Returns
 * once the session's connect thread has ended (its exchanges end at the stop;
 * a last Unsubscribe may take up to a few seconds on a device that went
 * away), at most 10 s. */
ZTONVIF_API void ZTOnvifConnectionStop(void** handle);
/* Does nothing. */
ZTONVIF_API void ZTOnvifReconnect(void);
/* 1 while the session is logged in; switches nothing (the event
 * subscription runs whenever the session is online). */
ZTONVIF_API int32_t ZTOnvifAlarmSubscribe(void* handle, uint32_t on);
/* Copies the first `length` bytes of the 1232-byte device information
 * record (channel count at offset 166) after zero-filling the buffer; 1, or
 * 0 (buffer untouched) for an unknown handle or length 0. */
ZTONVIF_API int32_t ZTOnvifGetDevInfo(void* handle, void* buffer, uint32_t length);
/* 1 when filled; 0 when offline or unknown. */
ZTONVIF_API int32_t ZTOnvifGetDevPages(void* handle, ONVIF_PAGE_S* pages);
/* 1 when filled (also offline: the values of the last login). */
ZTONVIF_API int32_t ZTOnvifGetServices(void* handle, Onvif_ser_s* services);

/* ---------------------------------------------------------------- preview */

/* Starts an RTSP preview of channel/stream type; returns a positive index
 * unique in the process, or -1. Frames and statuses 201..204 arrive through
 * the record's callbacks on the I/O thread. */
ZTONVIF_API int32_t ZTOnvifStartPreview(void* handle, ZTNetPreviewParam* param);
/* Blocks until the preview is stopped; nothing for an unknown index. From
 * one of the SDK's callbacks it stops without waiting for itself. */
ZTONVIF_API void ZTOnvifStopPreview(void* handle, int32_t index);

/* ---------------------------------------------------------------- snapshot, PTZ */

/* Starts downloading a snapshot into param->path; 1 when started. The file
 * is written only from a complete "200 OK" answer; a failed download leaves
 * an existing file alone. */
ZTONVIF_API int32_t ZTOnvifAsyncCapture(void* handle, ZTNetDevCaptureParam* param);
/* Runs one PTZ command (1..8 moves, 11/12 zoom, 13/14 focus, 21 scan, 51
 * preset tour, 91 set, 92 clear, 93 call preset); 1 when the device accepted.
 * Presets are numbers to the caller; the device's own token for each is kept
 * for the session (and found by name among its presets otherwise). */
ZTONVIF_API int32_t ZTOnvifPTZControl(void* handle, int32_t command, PTZControlReq* request);
/* Returns 1 when the session holds no presets (always: nothing fills them);
 * copies nothing. 0 for an unknown handle. */
ZTONVIF_API int32_t ZTOnvifGetPresets(void* handle, NVC_PTZ_Preset_s* presets, uint32_t count);

/* ---------------------------------------------------------------- parameters */

/* 1 success; -1 the device refused (it answered with a SOAP fault such as
 * ter:ActionNotSupported or an HTTP 4xx error, or offers no service for the
 * type); 0 any other failure: no answer, a server error (HTTP 5xx without a
 * fault) or an answer that could not be read,
 * unknown handle or NULL record. Each parameter
 * type maps one area of the device onto the network SDK's record of that
 * type: queries 331 firmware upgrade (an empty record: a query starts no
 * upgrade), 502 device information, 508 colour, 570/571 main/sub stream
 * encoding, 573 on-screen texts, 587 image control (list or struct callback,
 * once); Ex queries 505 user, 511 network, 516 motion cells, 524 date and
 * time (copied into the buffer); sets 303 reboot, 331 (starts the upgrade and
 * writes the upload address into a 280-byte record), 505, 508, 511, 516, 521
 * factory defaults, 524, 570, 571, 573. A set sends back the settings the
 * device gave, changed only in the mapped fields. Each type needs only its
 * own service (motion needs analytics, colour and image control imaging). */
ZTONVIF_API int32_t ZTOnvifQueryParam(void* handle, ZTNetQueryParamParam* param);
ZTONVIF_API int32_t ZTOnvifQueryParamEx(void* handle, ZTNetQueryParamParamEx* param);
ZTONVIF_API int32_t ZTOnvifSetParam(void* handle, ZTNetSetParamParam* param);
/* Returns 0: the only remote test routed (303, reboot) has no mapper
 * operation, so nothing is sent. */
ZTONVIF_API int32_t ZTOnvifRemoteTest(void* handle, ZTNetRemoteTestParam* param);

/* ---------------------------------------------------------------- helpers */

/* Writes this computer's UTC offset as "+hh:mm" or "-hh:mm" into a buffer of
 * at least 7 bytes; writes nothing when the whole-hour part is 0. Returns 0. */
ZTONVIF_API int32_t ZTOnvifGetLocalTimeZone(char* buffer);

/* The SDK's diagnostic lines ("ipc utc ..." per SOAP exchange, status and
 * stream lines, refusals). level: 0 off (the default), 1 errors, 2 also
 * warnings, 3 also information, 4 also debug. The callback gets each line of
 * that level or a more urgent one, without its line end, on whichever SDK
 * thread logs, one call at a time; it must not call ZTOnvifSetLogCallback. A
 * null callback turns the lines off; once that call returns, the old
 * callback is not called again. Any thread, also before ZTOnvifInit. */
typedef void (*ZTOnvifLogCallback)(int level, const char* line, void* user);
ZTONVIF_API void ZTOnvifSetLogCallback(ZTOnvifLogCallback callback, int level, void* user);

#ifdef __cplusplus
}
#endif

#endif
