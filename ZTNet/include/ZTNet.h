/*
 * ZTNet: the device network SDK.
 *
 * How it works
 * ------------
 * A program calls ZTNetInit() once, then the setup calls (ZTNetInitLog,
 * ZTNetSetEncription, ZTNetInitP2PServerInfo, ...), then opens one
 * connection per device with ZTNetConnectionStartV1(). The handle it returns
 * (a DevConnection) is the first argument of every call about that device.
 * ZTNetRelease() comes last, after every connection has been stopped.
 *
 * A connection works on its own task: it resolves the peer (a direct
 * address, an id server, a directory server, a DDNS name or the P2P server
 * process), connects, logs in over the private protocol (plain, scrambled, or
 * encrypted with keys from an SRP-6 handshake), then keeps the login alive
 * with a heartbeat every 5 s and hands what the device sends to the right
 * place. Progress arrives as status ids (ZTNetMsg..., ZTNetType...) through the
 * status callback of the connection record; reports from the device arrive
 * through its alarm report callback. With auto reconnect the connection
 * starts over after every loss or failure until it is stopped.
 *
 * Threads and callbacks
 * ---------------------
 * Every callback is a plain function pointer plus the user pointer of the
 * record, handed back as the last argument. Callbacks run on the
 * connection's task, never on the caller's thread. They must return quickly
 * (the same task runs the heartbeat) and must not stop or reset the
 * connection that calls them. Data handed to a callback is valid only during
 * the call; copy what you keep.
 *
 * Sessions (preview, playback, key-frame capture, talk, the downloads,
 * device pictures, the AI alarm sessions) call back on their own tasks or on
 * the SDK's I/O threads, some with a lock of the session held. What a
 * callback may not do, for every session: start or stop another session, or
 * stop its connection. What it may do: stop its own session (for a preview,
 * its own requester). That stop returns at once without waiting for the
 * session's tasks, clears the handle, and no further callback of that
 * session follows; the tasks end by themselves and the SDK frees the session
 * at the next start or stop on the connection, or with the connection. The
 * thumbnail, timing and upgrade sessions and the HTTP client session are not
 * such sessions: never stop them from inside their own callbacks. A handle passed to a function of
 * another kind of session is refused (the function's failure value; a stop
 * leaves the handle as it is).
 *
 * Ownership and results
 * ---------------------
 * Start functions return a handle, or NULL when the start failed. Stop
 * functions take the address of the caller's handle variable, block until the
 * connection's task has ended, free the connection and set the variable to
 * NULL. Boolean-like calls return 1 for success and 0 for failure. No call
 * throws. The SDK copies every text of a record at start; the caller's
 * buffers may go away afterwards.
 *
 * Secrets
 * -------
 * The password, its digest, the SRP values and session keys are never
 * written to the log, and are wiped when the connection ends.
 */
#ifndef ZTNET_H
#define ZTNET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZTNET_API
#define ZTNET_API __attribute__((visibility("default")))
#endif

/* ---------------------------------------------------------------- status ids */

enum ZTNetStatus {
    ZTNetMsgConnectStart = 0,          /* a connect attempt begins */
    ZTNetMsgConnectSuccess = 1,        /* the TCP connection is up */
    ZTNetMsgConnectFail = 2,           /* the peer could not be resolved or connected */
    ZTNetMsgConnectClosed = 3,         /* a logged-in session ended */
    ZTNetMsgConnectReset = 4,          /* ZTNetResetConnection stopped the old session */
    ZTNetMsgLoginRequest = 100,
    ZTNetMsgLoginSuccess = 101,
    ZTNetMsgLoginUserLogined = 102,
    ZTNetMsgLoginNoUserName = 103,
    ZTNetMsgLoginPasswordError = 104,
    ZTNetMsgLoginFail = 105,
    ZTNetMsgLoginNoRight = 106,
    ZTNetMsgIpFilter = 107,
    ZTNetMsgOverMaxUser = 108,
    ZTNetMsgLoginUserDisable = 110,
    ZTNetMsgLoginForceChangePWD = 111,
    ZTNetMsgLoginForceCloseBrowser = 112,
    ZTNetMsgLoginForbidIP = 113,       /* a report kind, never a status */
    ZTNetTypeP2P = 121,
    ZTNetTypeP2PRelay = 122,
    ZTNetMsgSendPushParamOK = 123,
    ZTNetMsgSendPushParamFail = 124,
    ZTNetMsgSavePasswordOK = 125,
    ZTNetMsgSavePasswordFail = 126,
    ZTNetTypeP2PLAN = 127,
    ZTNetMsgAdminIsLogin = 150,
    ZTNetMsgHttpLoginSuccess = 151,
    ZTNetMsgHttpsLoginSuccess = 152,
    ZTNetMsgLoginFailOrBlock = 153,
    ZTNetMsgFirstLogin = 154,
    ZTNetMsgIllegalParam = 155,
    ZTNetTypeNone = 156,
    ZTNetTypeUnknown = 157,
    ZTNetMsgPreviewWaitLogin = 200,
    ZTNetMsgPreviewOpenStream = 201,
    ZTNetMsgPreviewOpenStreamSuccess = 202,
    ZTNetMsgPreviewOpenStreamFail = 203,
    ZTNetMsgPreviewStreamClosed = 204,
    ZTNetMsgPreviewMaxPrevNumErr = 208,
    ZTNetMsgPreviewNetworkFrameArrive = 209,
    ZTNetMsgDownloadRecordClosed = 290,
    ZTNetMsgDownloadRecordOK = 291,
    ZTNetMsgDownloadRecordNoFile = 292,
    ZTNetMsgDownloadRecordFail = 293,
    ZTNetMsgDownloadRecordStoreFail = 294,
    ZTNetMsgDownloadRecordPercent = 295,
    ZTNetMsgRecordPlayClosed = 300,
    ZTNetMsgRecordPlayNoData = 301,
    ZTNetMsgRecordPlayWaitLogin = 302,
    ZTNetMsgRecordPlayOpenStream = 303,
    ZTNetMsgRecordPlayOpenStreamSuccess = 304,
    ZTNetMsgRecordPlayOpenStreamFail = 305,
    ZTNetMsgRecordPlayDevicePlayback = 306,
    ZTNetMsgRecordPlayHDDFormat = 307,
    ZTNetMsgNoBandWidth = 308,
    ZTNetMsgRecordPlayIFrameEnd = 309, /* on a playback callback */
    ZTNetMsgNoPreviewAuth = 309,       /* on a preview callback */
    ZTNetMsgNoPlaybackAuth = 310,
    ZTNetMsgIsModifyHdd = 311,
    ZTMetMsgPreviewActivateFaile = 323,
    ZTNetMsgRecordPlayNetworkFrameArrive = 324,
    ZTNetMsgOverMaxPlaybackNum = 325,
    ZTNetMsgDualtalkClosed = 350,
    ZTNetMsgRemoteUpgradeClosed = 390,
    ZTNetMsgRemoteUpgradeOK = 391,
    ZTNetMsgRemoteUpgradeReadFileFail = 392,
    ZTNetMsgRemoteUpgradeInvalidFile = 393,
    ZTNetMsgRemoteUpgradePercent = 394,
    ZTNetMsgRemoteUpgradeVerError = 395,
    ZTNetMsgRemoteUpgrading = 396,
    ZTNetMsgRemoteUpgradeVerSame = 397,
    ZTNetMsgRemoteUpgradeLanguageError = 398,
    ZTNetMsgRemoteInUserInterface = 399,
    ZTNetMsgRemoteUpgradeIPCPercent = 402
};

/* Error codes of ZTNetGetLastError(). */
#define ZTNetEDualtalkBusy 0xE1010001u

/* ---------------------------------------------------------------- report kinds */

#define ZTNetRptResolvedPort 60000   /* port probe result: ZTNetP2PConnInfo */
#define ZTNetRptHttpEvent 65502
#define ZTNetRptHttpSwitchEvent 65503

/* ---------------------------------------------------------------- callbacks */

typedef void (*ZTNetConnectionCallback)(uint32_t status, void* info, void* user);
typedef void (*ZTNetConnectionCallbackOld)(uint32_t status, void* user);
/* kind: the report kind (the sub type of a device report); data valid during the call only. */
typedef void (*ZTNetAlarmRptCallback)(uint16_t kind, void* data, uint32_t length, void* user);
typedef void (*ZTNetHttpConnectionCallback)(uint32_t status, const char* dev_info, const char* ch_info, void* user);

/* ---------------------------------------------------------------- records */

/* The connection record of ZTNetConnectionStartV1 (376 bytes). Zero it whole,
 * then fill the fields you use. */
typedef struct ZTNetConnectionParam {
    const char* address;      /* address or host name; the device id for P2P types */
    int32_t port;             /* above 65535 fails; 80 and 443 choose the HTTP API */
    const char* user;         /* empty: the connection only probes the port */
    const char* password;
    int64_t reserved_value;
    uint32_t reserved_word;
    void* user_data;          /* handed back to every callback */
    uint8_t auto_reconnect;
    ZTNetAlarmRptCallback alarm_callback;
    uint8_t subscribe_alarm;
    ZTNetConnectionCallbackOld status_callback_old; /* used only without status_callback */
    int32_t p2p_type;         /* 0 direct; see "Peer resolution" below */
    const char* id_server;
    uint8_t login_flag;       /* goes to bits 24..31 of the login flags */
    uint8_t http_check;       /* try the HTTP API and the private protocol */
    uint8_t customer_type;    /* 0 ordinary, 1..8 customer variants of the login */
    uint8_t protocol_mask;    /* bit 0 private, bit 1 HTTP, bit 2 HTTPS (without http_check) */
    ZTNetHttpConnectionCallback http_callback;
    ZTNetConnectionCallback status_callback;
    uint8_t reserved[248];
} ZTNetConnectionParam;

/* The two older records: the leading fields of the same record. */
typedef struct ZTNetConnectParam {
    const char* address;
    int32_t port;
    const char* user;
    const char* password;
    int64_t reserved_value;
    uint32_t reserved_word;
    void* user_data;
    uint8_t auto_reconnect;
    ZTNetAlarmRptCallback alarm_callback;
    uint8_t subscribe_alarm;
    ZTNetConnectionCallbackOld status_callback_old;
} ZTNetConnectParam;

typedef struct ZTNetConnectParamEx {
    const char* address;
    int32_t port;
    const char* user;
    const char* password;
    int64_t reserved_value;
    uint32_t reserved_word;
    void* user_data;
    uint8_t auto_reconnect;
    ZTNetAlarmRptCallback alarm_callback;
    uint8_t subscribe_alarm;
    ZTNetConnectionCallbackOld status_callback_old;
    int32_t p2p_type;
    const char* id_server;
    uint8_t login_flag;
    uint8_t customer_type;
} ZTNetConnectParamEx;

/* Information pointer of statuses 121, 122, 127 and data of report 60000. */
typedef struct ZTNetP2PConnInfo {
    uint32_t size;            /* 136 */
    uint32_t port;            /* the port the connection uses */
    uint16_t id1, id2, id3;   /* vid, pid and gid of a P2P mapping; 0 without P2P */
    uint8_t reserved[122];
} ZTNetP2PConnInfo;

/* Record of ZTNetGetHttpDevInfo (520 bytes): the HTTP-API session of a
 * connection. Texts are zero-terminated and cut to their field. */
typedef struct ZTNetHttpDevInfo {
    char real_ip_or_id[64];   /* P2P id when the connection has one, else the address */
    char address[32];         /* the address the session talks to */
    int32_t port;
    uint8_t https;
    uint8_t password_enc;
    uint8_t support_recover_password;
    uint8_t use_recover_password;
    char token[128];          /* CSRF token */
    char cookie[256];
    char default_user[32];
} ZTNetHttpDevInfo;

/* Record of ZTNetInitLog. */
typedef struct ZTNetLogParam {
    char log_file[256];
    uint8_t switches[15];     /* gEnableNetErr ... gEnableHttpStreamHeartBeatStatus */
    const char* log_folder;   /* accepted, unused */
} ZTNetLogParam;

/* Alarm record of reports 187, 191, 192, ... (552 bytes). */
typedef struct ZtNetAlarmRpt {
    uint32_t channel_mask;
    uint32_t state_bits;
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t reserved1[5];
    uint32_t protocol_type;
    uint32_t abilities;
    uint32_t channel_mask_ext[8];  /* channels 32..287 */
    uint32_t state_ext[8];
    uint32_t ipc_dev_type;
    uint8_t valid_msg;
    uint8_t reserved2[2];
    uint8_t box_flags;
    uint32_t alarm_type;
    char text[256];
    uint8_t reserved3[192];
} ZtNetAlarmRpt;

/* Disk status report, kind 213 (44 bytes). */
typedef struct HddStatusRpt {
    uint8_t status;
    uint8_t reserved1[3];
    char serial[32];
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t reserved2;
} HddStatusRpt;

/* ---------------------------------------------------------------- frame */

/* Once at start-up: reads "ZTNet.ini" beside the executable (section
 * "ZTNetLogConig": "log_path" and the fifteen switches) and opens the log
 * file when a switch is on and a path is set. Always returns 1. */
ZTNET_API int32_t ZTNetInit(void);
/* Last: stops and frees any connection still open (as ZTNetConnectionStop),
 * closes the log file and stops the SDK's runtime. Call it before the
 * process exits, or the P2P session may still be reporting while it ends. */
ZTNET_API void ZTNetRelease(void);
/* Sets the switches and opens the log file; does nothing once a file is open. */
ZTNET_API void ZTNetInitLog(const ZTNetLogParam* param);
/* The SDK's diagnostic lines that are not the log file's (the transport's
 * lines, which its switches gate as for the file, and a few messages of the
 * sessions). Off by default: without a callback nothing is written anywhere,
 * never to the standard output.
 *
 * level: 0 off, 1 errors, 2 also warnings, 3 also information, 4 also debug.
 * The callback gets each line of that level or a more urgent one, without
 * its line end, on whichever SDK thread logs, one call at a time; it must
 * not call ZTNetSetLogCallback. A null callback turns the lines off; once
 * that call returns, the old callback is not called again. */
typedef void (*ZTNetLogCallback)(int level, const char* line, void* user);
ZTNET_API void ZTNetSetLogCallback(ZTNetLogCallback callback, int level, void* user);
/* The calling thread's last error when it is one of the SDK's (0xE101xxxx), else 0. */
ZTNET_API uint32_t ZTNetGetLastError(void);
/* Low byte non-zero (the default): logins ask for scrambled messages. */
ZTNET_API void ZTNetSetEncription(int32_t on);
ZTNET_API int32_t ZTNetInitQV2PPath(const char* path);
/* Copies 520 bytes. */
ZTNET_API void ZTNetInitP2PServerInfo(const void* block);
ZTNET_API void ZTNetHttpReqDev(void);
ZTNET_API int32_t ZTNetHttpReqDevStart(void);
ZTNET_API void ZTNetHttpReqDevStop(void);

/* ---------------------------------------------------------------- connection */

/* Starts a connection; returns at once. NULL for a NULL record, a port above
 * 65535, or when the task could not be started. */
ZTNET_API void* ZTNetConnectionStartV1(const ZTNetConnectionParam* param);
ZTNET_API void* ZTNetConnectionStart(const ZTNetConnectParam* param);
ZTNET_API void* ZTNetConnectionStartEx(const ZTNetConnectParamEx* param);
/* Stops (blocking until the task ended), frees, and sets *handle to NULL.
 * Stop every session of the connection first: a session still running is
 * stopped here (its callbacks end before this returns) and freed. A handle
 * of a stopped connection, and of its sessions, is rejected afterwards by
 * every call (the call's failure value; a stop leaves the slot as it is). */
ZTNET_API void ZTNetConnectionStop(void** handle);
/* Stops the session (status 4) and starts it again from the saved record;
 * the next login sends session word 0. */
ZTNET_API int32_t ZTNetResetConnection(void* handle);
/* New address and port for the next connection round. */
ZTNET_API int32_t ZTNetSetIPAndPort(void** handle, const char* address, int32_t port);
ZTNET_API int32_t ZTNetSetAutoReconect(void* handle, int32_t on);

/* The device information block of the last login, without its extension
 * tail; 0 while not logged in. The buffer is zeroed first. */
ZTNET_API int32_t ZTNetGetDevInfo(void* handle, void* buffer, int32_t length);
/* The extension tail of the block; works before a login too (zeros). */
ZTNET_API int32_t ZTNetGetDevInfoEx(void* handle, void* buffer, int32_t length);

/* The HTTP-API session of a connection logged in over the device HTTP API;
 * 0 for the private protocol or before a login. length bytes are zeroed and
 * at most length bytes written. */
ZTNET_API int32_t ZTNetGetHttpDevInfo(void* handle, ZTNetHttpDevInfo* buffer, int32_t length);

/* Switches the device's reports on or off (also for the next login); 1 when
 * the message went out. */
ZTNET_API int32_t ZTNetAlarmSubscribe(void* handle, int32_t on);

/* ---------------------------------------------------------------- commands */

/* A one-way private-protocol message. input may be NULL; otherwise its first
 * u32 is its length L and the message carries L followed by the L bytes of
 * the input. */
typedef struct ZTNetSimpleCmdParam {
    uint32_t main_type;       /* 16 bits used */
    uint32_t sub_type;        /* 16 bits used */
    const void* input;
} ZTNetSimpleCmdParam;

/* 1 when the message was sent, else 0; no reply is awaited. The param is a
 * ZTNetSimpleCmdParam. */
ZTNET_API int32_t ZTNetSimpleCmd(void* connection, const void* param);

/* ---------------------------------------------------------------- live preview */

/* One frame: the 40-byte frame head and its payload, contiguous; valid
 * during the call only. */
typedef void (*ZTNetStreamDataCallback)(void* frame, uint32_t length, void* user);
typedef void (*ZTNetStreamStatusCallback)(uint32_t status, void* user);
/* Status texts of the stream protocol (JSON), HTTP-API devices only. */
typedef void (*ZTNetStreamHttpStatusCallback)(const char* text, void* user);

/* The preview record of ZTNetStartPreviewV1 (320 bytes). Zero it whole. */
typedef struct ZTNetPreviewParam {
    uint32_t channel;
    uint8_t stream_type;      /* 0 main, 1 sub, 2 mobile, 4 zero channel */
    uint8_t content;
    uint8_t time_position;
    uint8_t reserved0;
    uint32_t transport;       /* 0 TCP, 1 UDP (private protocol only) */
    uint32_t auto_reconnect;  /* low byte: open again after every end */
    ZTNetStreamDataCallback data_callback;
    void* user;
    void* quiet_marker;       /* non-NULL: no status ids for this requester */
    void* reserved_pointer;
    ZTNetStreamStatusCallback status_callback;
    ZTNetStreamHttpStatusCallback http_status_callback;
    uint8_t reserved[256];
} ZTNetPreviewParam;

/* The first-generation record: the leading 56 bytes of the same layout. */
typedef struct ZTNetPreviewParamOld {
    uint32_t channel;
    uint8_t stream_type;
    uint8_t content;
    uint8_t time_position;
    uint8_t reserved0;
    uint32_t transport;
    uint32_t auto_reconnect;
    ZTNetStreamDataCallback data_callback;
    void* user;
    void* quiet_marker;
    void* reserved_pointer;
    ZTNetStreamStatusCallback status_callback;
} ZTNetPreviewParamOld;

/* Requesters of the same channel, stream type, content, time position,
 * transport and reconnection share one stream from the device. A joiner
 * gets 202 and 209 with its first frame and frames from the next key frame
 * on. Status ids: 200 waiting for the login, 201 opening, 202 open, 203 open
 * failed (after the device's reason: 208, 306, 308, 309, 323), 204 closed,
 * 209 first frame, 326 a key frame of 3840 x 2160 or more. Callbacks run on
 * the session's threads with its requester lock held: never start a preview
 * or stop another requester's preview from them. A requester may stop its
 * own preview from inside its callbacks: ZTNetStopPreview then returns at
 * once without waiting for the stream's task (it ends by itself), and no
 * further callback reaches that requester. Returns the requester's handle. */
ZTNET_API void* ZTNetStartPreviewV1(void* connection, const ZTNetPreviewParam* param);
ZTNET_API void* ZTNetStartPreview(void* connection, const ZTNetPreviewParamOld* param);
/* Removes the requester (the last one stops the stream, blocking until its
 * task ended, except when called from inside that requester's own callback)
 * and sets *handle to NULL. */
ZTNET_API void ZTNetStopPreview(void* connection, void** handle);
/* Bits per second the stream received since the previous call. */
ZTNET_API uint64_t ZTNetGetPreviewBitRate(void* connection, void* handle);
/* How late the requester at handle may take its frames: 0 (as it starts)
 * at once; up to ms later (at most 1000) when it only keeps them, as a
 * hidden view does. While every requester of a stream over TCP allows it,
 * the stream reads what came in batches, waking a few times a second
 * instead of once a frame; a requester that wants its frames at once again
 * (or a new one) gets the frames come meanwhile at once. A batch waits
 * less than ms where the stream's rate would fill a quarter of the
 * socket's buffer sooner. Nothing is dropped. 0, or -1 for an unknown
 * handle. Not from the stream's own callbacks. */
ZTNET_API int32_t ZTNetSetPreviewLatency(void* connection, void* handle, uint32_t ms);
/* Asks the device for a key frame now; 1 when the request went out. */
ZTNET_API int32_t ZTNetForceIFrame(void* connection, int32_t channel, char stream_type);
ZTNET_API int32_t ZTNetPausePreview(void);
ZTNET_API int32_t ZTNetResumePreview(void);

/* ---------------------------------------------------------------- generic HTTP client */

#ifndef ZT_NET_HTTP_CLIENT_RECORDS
#define ZT_NET_HTTP_CLIENT_RECORDS
typedef struct _ZTNetHttpClientInfoReport_ {
    const char* text; /* the result as JSON: "status", "http_code", "http_body", [ "token", "cookie" ] */
    void* user;
    unsigned char reserved[256];
} ZTNetHttpClientInfoReport;

typedef void (*ZTNetHttpClientCallback)(const ZTNetHttpClientInfoReport* report);

/* The request record (296 bytes). Zero it whole. */
typedef struct _ZTNetHttpClientInfo_ {
    const char* url;  /* absolute URL; required */
    const char* body; /* POST body */
    uint8_t post;     /* 1: POST with body; anything else: GET */
    ZTNetHttpClientCallback callback; /* required */
    void* user;
    const char* user_name; /* Basic or Digest credentials */
    const char* password;
    const char* cookie;     /* a device session: sent as "Cookie" */
    const char* csrf_token; /* and "X-csrftoken" */
    uint8_t verify_peer;    /* 1: an https server's chain and name are checked (services, not devices) */
    unsigned char reserved[223];
} ZTNetHttpClientInfo;

/* Stops and frees the session *handle and clears the handle; null does nothing. */
ZTNET_API void ZTNetStopHttpClient(void** handle);
#endif

/* One request to any URL; its outcome arrives once through the callback, on
 * an I/O thread of the SDK. NULL for a NULL record, a missing URL or
 * callback, or a URL that does not parse. */
ZTNET_API void* ZTNetStartHttpClient(const ZTNetHttpClientInfo* info);

/* ---------------------------------------------------------------- records of the feature calls
 *
 * Every parameter record, request input and list item of the device begins
 * with a u32 holding its own length in bytes. A reader widens a shorter
 * record with zeros, cuts a longer one to its own version and writes its own
 * size into that leading field. */
#define ZTNET_PARAM_RECORDS

/* A date and time (8 bytes). */
#ifndef ZT_DATETIME_DEFINED
#define ZT_DATETIME_DEFINED
typedef struct DateTime {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t reserved;
} DateTime;
#endif

/* A PTZ command (44 bytes): arg1 action word (0 start, non-0 stop) or preset
 * number, arg2 speed 0..100 (or more). Command 52 answers into arg1 on
 * (bytes 4 to 35). */
typedef struct PTZControlReq {
    uint32_t channel;
    uint32_t arg1;
    uint32_t arg2;
    uint8_t area[32];
} PTZControlReq;

/* Parameters. */
typedef void (*ZTNetParamStructCallback)(void* record, void* user, uint32_t struct_size);
typedef void (*ZTNetParamListCallback)(void* item, void* user);

typedef struct ZTNetQueryParamParam {
    uint32_t type;               /* parameter type, the message sub type */
    void* input;                 /* first u32 = its own length; may be NULL */
    uint32_t struct_size;
    ZTNetParamStructCallback struct_callback;
    uint32_t list_size;
    ZTNetParamListCallback list_callback;
    void* user;
    uint32_t timeout_ms;         /* 0 = 25000 */
} ZTNetQueryParamParam;

typedef struct ZTNetQueryParamParamEx {
    uint32_t type;
    void* input;
    void* struct_buffer;
    uint32_t struct_size;
    void* list_buffer;
    uint32_t list_item_size;
    uint32_t list_capacity;
    uint32_t timeout_ms;
} ZTNetQueryParamParamEx;

typedef struct ZTNetSetParamParam {
    uint32_t type;
    void* record;                /* first u32 = its length; may be NULL */
    void* list;                  /* items of equal length; first u32 of the first = that length */
    uint32_t list_count;
    uint32_t timeout_ms;         /* 0 = 25000 */
} ZTNetSetParamParam;

typedef struct ZTNetSetParamParamEx {
    uint32_t main_type;
    uint32_t sub_type;
    void* data;                  /* main record, or the raw payload */
    uint32_t data_length;        /* raw payload length */
    void* list;
    uint32_t list_count;
    uint8_t pack;                /* 0: data sent raw; else packed with the list like a set */
} ZTNetSetParamParamEx;

typedef void (*ZTNetTemporaryParamCallback)(void* record, void* user);
typedef struct ZTNetQueryTemporaryParamParam {
    uint32_t main_type;
    uint32_t sub_type;
    void* input;                 /* sent raw */
    void* destination;           /* receives the result instead of the struct callback */
    uint32_t input_length;
    uint32_t struct_size;
    ZTNetTemporaryParamCallback struct_callback;
    uint32_t list_size;
    ZTNetParamListCallback list_callback;
    void* user;
} ZTNetQueryTemporaryParamParam;

/* Callbacks of the JSON calls; the record's callback field takes the form of
 * its call:
 *  - ZTNetQueryParamJson: ZTNetParamJsonCallback, on the caller's thread;
 *  - asynchronous calls of message type 429: ZTNetParamJsonQueryCallback for
 *    the query, ZTNetParamJsonSetCallback for the set;
 *  - asynchronous calls of other message types: ZTNetParamJsonTypedCallback.
 * A lost connection completes a pending request with no body. */
typedef void (*ZTNetParamJsonCallback)(const void* body, uint32_t length, void* user);
typedef void (*ZTNetParamJsonQueryCallback)(const void* body, uint32_t length, void* user, int32_t type);
typedef void (*ZTNetParamJsonSetCallback)(int32_t ok, const void* body, uint32_t length, void* user);
typedef void (*ZTNetParamJsonTypedCallback)(uint32_t type, const void* body, uint32_t length, void* user);

/* The record of the four JSON calls (296 bytes; a set may pass 288). */
typedef struct ZTNetParamJsonParam {
    uint32_t type;               /* message main type; the sub type is 0 */
    const char* text;            /* the JSON request */
    uint32_t text_length;
    void* callback;              /* one of the forms above */
    void* user;
    uint8_t single_reply;        /* asynchronous forms: removed after the first reply */
    uint8_t reserved[255];
} ZTNetParamJsonParam;

/* Remote tests, commands, control requests and device logs. */
typedef void (*ZTNetRemoteTestCallback)(uint32_t type, void* data, uint32_t length, void* user);
typedef struct ZTNetRemoteTestParam {
    uint32_t type;               /* a main type; 723 a parameter list */
    void* data;                  /* 723: first u32 = its length; else the raw payload */
    uint32_t length;             /* payload length for types other than 723 */
    void* user;
    ZTNetRemoteTestCallback callback;
    uint32_t timeout_ms;         /* not read */
} ZTNetRemoteTestParam;

typedef struct ZTNetReqControlParam {
    uint32_t main_type;
    uint32_t sub_type;
    void* input;                 /* sent raw; may be NULL */
    uint32_t input_length;
    void* output;
    uint32_t output_capacity;
    uint32_t timeout_ms;         /* 0 = 25000 */
} ZTNetReqControlParam;

/* Condition of a log query (24 bytes). The times are the device's packing:
 * byte 0 zero, 1 second, 2 minute, 3 hour, 4 day, 5 month, 6..7 the year. */
typedef struct ZTNetLogCondition {
    uint8_t start[8];
    uint8_t end[8];
    uint32_t main_type;
    uint16_t sub_type;
    uint16_t zero;
} ZTNetLogCondition;

typedef void (*ZTNetQueryLogCallback)(const void* data, uint32_t length, void* user);
typedef struct ZTNetQueryLogParam {
    const ZTNetLogCondition* condition;
    void* user;
    ZTNetQueryLogCallback callback; /* the reply's records as received */
} ZTNetQueryLogParam;

/* Snapshot request (288 bytes). */
typedef struct ZTNetDevCaptureParam {
    uint32_t channel;            /* from 0 */
    uint8_t reserved1[12];
    char path[260];              /* the file to write */
    uint32_t option1;            /* passed to the device unchanged */
    uint32_t option2;
    uint8_t reserved2[4];
} ZTNetDevCaptureParam;

/* Record search. Result entries begin with their own size. */
typedef struct RecordDetailRsp {         /* 28 bytes */
    uint32_t size;
    DateTime begin;
    DateTime end;
    uint32_t record_type;
    uint32_t file_size;
} RecordDetailRsp;

typedef struct NewRecordDetailRsp {      /* 48 bytes */
    uint32_t size;
    DateTime begin;
    DateTime end;
    uint32_t record_type;
    uint32_t file_size;
    uint32_t record_id;
    uint32_t disk_event_id;
    uint8_t reserved[12];
} NewRecordDetailRsp;

typedef struct RecordDayOutlineRsp {     /* 12 bytes */
    uint32_t size;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t reserved[3];
    uint8_t record_type;
} RecordDayOutlineRsp;

/* Status of an asynchronous search: no_right 1 when the device refused it
 * for lack of rights; failed one of ZTNetSearchFailed otherwise when the
 * search failed (result: the device's code of a refusal). The end mark
 * follows either. */
typedef enum ZTNetSearchFailed {
    ZTNetSearchNotFailed = 0,
    ZTNetSearchRefused = 1,        /* the device answered with an error */
    ZTNetSearchUnreadable = 2,     /* an answer that is no search answer */
    ZTNetSearchConnectionLost = 3  /* the connection closed before the answer */
} ZTNetSearchFailed;
typedef struct QueryStatusCallbackInfo {
    uint8_t no_right;
    uint8_t failed;   /* ZTNetSearchFailed */
    uint16_t reserved0;
    uint32_t result;  /* the device's result code (ZTNetSearchRefused) */
    char error_code[64]; /* the HTTP API's "error_code" of a refusal, NUL-ended; may be empty */
    uint8_t reserved[184];
} QueryStatusCallbackInfo;
typedef void (*QueryStatusCallback)(const QueryStatusCallbackInfo* info, void* user);

/* Per-entry callbacks get each entry, then NULL as the end mark; array
 * callbacks get the entries as the device sent them (step by each entry's
 * own size) and their count, or (NULL, 0). A NULL user suppresses them. */
typedef void (*ZTNetRecordDetailCallback)(const RecordDetailRsp* entry, void* user);
typedef void (*ZTNetNewRecordDetailCallback)(const NewRecordDetailRsp* entry, void* user);
typedef void (*ZTNetRecordOutlineCallback)(const RecordDayOutlineRsp* entry, void* user);
typedef void (*ZTNetRecordDetailArrayCallback)(const RecordDetailRsp* entries, int32_t count, void* user);
typedef void (*ZTNetNewRecordDetailArrayCallback)(const NewRecordDetailRsp* entries, int32_t count, void* user);
typedef void (*ZTNetRecordOutlineArrayCallback)(const RecordDayOutlineRsp* entries, int32_t count, void* user);

/* The search condition as the device reads it (136 bytes). */
typedef struct QueryRecordReq {
    uint32_t channel;            /* month: mask of channels 0..31; day: the channel number */
    DateTime begin;
    DateTime end;
    uint32_t record_type;
    uint32_t channel_mask_ext[7]; /* month: channels 32..255 */
    uint32_t reserved;
    uint8_t stream_type;         /* 0 main, 1 sub */
    uint8_t smart;
    uint16_t count;
    uint32_t extra;
    uint32_t region[18];
} QueryRecordReq;

typedef struct ZTNetQueryRecordParam {   /* 168 bytes */
    uint32_t query_type;         /* 101 file list, 102 day outline */
    QueryRecordReq condition;
    ZTNetRecordDetailCallback file_callback;
    ZTNetRecordOutlineCallback outline_callback;
    void* user;
} ZTNetQueryRecordParam;

typedef struct ZTNetQueryRecordParamEx { /* 192 bytes */
    uint32_t query_type;
    QueryRecordReq condition;
    ZTNetRecordDetailCallback file_callback; /* NewQueryRecordEx: NewRecordDetailRsp entries */
    ZTNetRecordOutlineCallback outline_callback;
    void* user;
    uint8_t stream_type;         /* replaces the condition's */
    QueryStatusCallback status_callback; /* asynchronous form only */
    uint32_t extra;              /* replaces the condition's */
} ZTNetQueryRecordParamEx;

typedef struct ZTNetQueryRecordFileByMonthParam { /* 408 bytes */
    uint32_t channel_mask[8];    /* channel n: bit n % 32 of word n / 32; all set: every channel */
    uint32_t record_type;
    uint8_t stream_type;
    uint8_t reserved1[6];
    uint8_t smart;
    uint32_t region[18];
    DateTime begin;
    DateTime end;
    ZTNetRecordOutlineCallback outline_callback;
    void* user;
    ZTNetRecordOutlineArrayCallback array_callback; /* used when outline_callback is NULL */
    QueryStatusCallback status_callback;
    uint32_t extra;
    uint8_t reserved2[236];
} ZTNetQueryRecordFileByMonthParam;

/* Result forms of a day search. */
enum ZTNetRecordDayForm {
    ZTNetRecordDayDetail = 1,        /* per entry, RecordDetailRsp */
    ZTNetRecordDayNewDetail = 2,     /* per entry, NewRecordDetailRsp */
    ZTNetRecordDayDetailArray = 3,   /* one array of RecordDetailRsp */
    ZTNetRecordDayNewDetailArray = 4 /* one array of NewRecordDetailRsp */
};

typedef struct ZTNetQueryRecordFileByDayParam { /* 384 bytes */
    uint32_t channel;            /* from 0 */
    uint32_t record_type;
    uint8_t stream_type;
    uint8_t reserved1[6];
    uint8_t smart;
    uint32_t region[18];
    DateTime begin;
    DateTime end;
    uint32_t form;               /* ZTNetRecordDayForm */
    union {
        ZTNetRecordDetailCallback detail;
        ZTNetNewRecordDetailCallback new_detail;
        ZTNetRecordDetailArrayCallback detail_array;
        ZTNetNewRecordDetailArrayCallback new_detail_array;
    } callback;
    void* user;
    QueryStatusCallback status_callback;
    uint32_t extra;
    uint16_t count;              /* non-zero: sub type 106 */
    uint8_t reserved2[242];
} ZTNetQueryRecordFileByDayParam;

/* LAN search: one found device (448 bytes), texts zero-terminated in their fields. */
#pragma pack(push, 1)
typedef struct SearchDevRsp {
    char ip[52];
    char netmask[16];
    char gateway[16];
    char dns1[16];
    char dns2[16];
    int32_t media_port;          /* 116 */
    int32_t web_port;            /* 120 */
    int32_t addressing_mode;     /* 124 */
    char device_type[28];        /* 128 */
    uint64_t device_type_number; /* 156 */
    char firmware[40];           /* 164 */
    char device_name[36];        /* 204: the vendor for ONVIF devices */
    char mac[36];                /* 240 */
    int32_t channels;            /* 276 */
    uint8_t unused1[2];          /* 280 */
    char p2p_id[38];             /* 282 (private search: 72 bytes up to 354) */
    char onvif_name[32];         /* 320 */
    char hardware[36];           /* 352 */
    uint8_t unused2[56];         /* 388 */
    uint8_t is_hikvision;        /* 444 */
    uint8_t no_vendor;           /* 445 */
    uint8_t unused3[2];
} SearchDevRsp;
#pragma pack(pop)

typedef void (*ZTNetSearchDevCallback)(SearchDevRsp* device, void* user);
typedef struct ZTNetSearchDevParam {
    ZTNetSearchDevCallback callback; /* once per device, then once with NULL */
    void* user;
    int8_t oem_variant;
    uint8_t pad[3];
    char first_ip[64];           /* 20 */
    char last_ip[64];            /* 84 */
    uint8_t reserved[260];       /* the application's record is 408 bytes */
} ZTNetSearchDevParam;

/* Network-settings change of a found device: the payload of main type 13
 * (744 bytes). Addresses are four octets in text order (192.168.1.5 is
 * {192, 168, 1, 5}); texts are zero-terminated within their fields. */
#pragma pack(push, 1)
typedef struct ZTNetNewDevInfoEx {
    char reply_key[16];          /* the acknowledgement's payload begins with it ("12") */
    char user[64];               /* 16 */
    char password[64];           /* 80 */
    uint8_t current_ip[4];       /* 144: also the unicast target */
    uint8_t new_ip[4];           /* 148 */
    uint8_t netmask[4];          /* 152 */
    uint8_t gateway[4];          /* 156 */
    uint8_t dns1[4];             /* 160 */
    uint8_t dns2[4];             /* 164 */
    char mac[40];                /* 168 */
    uint64_t device_type_number; /* 208 */
    uint32_t media_port;         /* 216 */
    uint32_t web_port;           /* 220 */
    uint8_t addressing_mode;     /* 224: 0 DHCP, 1 PPPoE, 2 static */
    uint8_t marker1;             /* 225: 1 */
    uint8_t marker2;             /* 226: 0 */
    uint8_t point_to_point;      /* 227: 1 unicast to current_ip instead of broadcast */
    uint8_t reserved[516];
} ZTNetNewDevInfoEx;

/* The short change record (main type 12, 116 bytes), also the record of
 * the first-generation export ZTNetSetNewDevInfo. */
typedef struct ZTNetNewDevInfo {
    char reply_key[16];
    char user[10];               /* 16 */
    char password[14];           /* 26 */
    uint8_t current_ip[4];       /* 40 */
    uint8_t new_ip[4];           /* 44 */
    uint8_t netmask[4];          /* 48 */
    uint8_t gateway[4];          /* 52 */
    uint8_t dns1[4];             /* 56 */
    uint8_t dns2[4];             /* 60 */
    uint16_t media_port;         /* 64 */
    uint16_t web_port;           /* 66 */
    uint8_t addressing_mode;     /* 68 */
    uint8_t marker1;
    uint8_t marker2;
    uint8_t pad;                 /* 71 */
    uint64_t device_type_number; /* 72 */
    char mac[36];                /* 80 */
} ZTNetNewDevInfo;
#pragma pack(pop)

/* LAN device search (UDP port 9333).
 *
 * ZTNetSearchDev: one broadcast search; returns at once, NULL does nothing.
 * ZTNetSearchDevPoint2Point: a unicast search from first_ip to last_ip (one
 * pool task per block of 10 addresses; addresses ending in .0, .1 and .255
 * are not asked); returns at once.
 * Results: the record's callback runs on an SDK pool thread once per
 * device (replies with the same MAC text are reported once, every text of
 * the record is terminated within its field), then once with NULL. A record
 * is valid only during its call. For an empty range the closing call runs on
 * the caller's thread before the export returns. A search cannot be stopped;
 * each address costs at most 250 ms of silence, and replies later than 5 s
 * after the request are dropped. */
ZTNET_API void ZTNetSearchDev(const void* search);
ZTNET_API void ZTNetSearchDevPoint2Point(const void* search);

/* Network-settings change, from every local IPv4 address: by broadcast, or
 * by unicast to current_ip when point_to_point is set. The record goes out
 * in clear (the devices take nothing else); the SDK wipes its copies of the
 * account once sent. Blocks up to about 10 s until every sending thread has
 * ended; 1 when a device acknowledged, 0 otherwise and for NULL.
 * ZTNetSetNewDevInfo takes the short record and widens it.
 * ZTNetSetDevInfo is kept for compatibility: it does nothing and returns 0. */
ZTNET_API int32_t ZTNetSetNewDevInfo(const void* change);
ZTNET_API int32_t ZTNetSetNewDevInfoEx(const void* change);
ZTNET_API int32_t ZTNetSetDevInfo(void);


/* ---------------------------------------------------------------- parameters
 *
 * All on the connection's main socket of a logged-in private-protocol
 * connection. Synchronous calls block the caller (the record's time-out, 0
 * for the default) and call their callbacks on its thread before they
 * return: 1 success, 2 refused for lack of rights, 0 any other failure (not
 * logged in, no reply in time, another refusal, a reply whose lengths do
 * not add up; the callbacks already made stay made). A device record
 * shorter than the caller's version is widened with zeros, a longer one cut;
 * its first u32 becomes the caller's size (type 524 keeps the device's
 * length in a widened copy). */

/* 211 / type. */
ZTNET_API int32_t ZTNetQueryParam(void* connection, const ZTNetQueryParamParam* param);
/* The same into the caller's buffers; list items beyond the capacity are dropped. */
ZTNET_API int32_t ZTNetQueryParamEx(void* connection, const ZTNetQueryParamParamEx* param);
/* main_type / type: 217 gives the factory defaults. */
ZTNET_API int32_t ZTNetQueryDefaultParam(void* connection, const ZTNetQueryParamParam* param, int32_t main_type);
ZTNET_API int32_t ZTNetQueryDefaultParamEx(void* connection, const ZTNetQueryParamParamEx* param, int32_t main_type);
/* The caller's main and sub type, input sent raw, 30 s. */
ZTNET_API int32_t ZTNetQueryTemporaryParam(void* connection, const ZTNetQueryTemporaryParamParam* param);
/* 216 / type with the record and list packed: u32 S and the record, or
 * u32 (S + N (I + 4) + 4), the record, u32 N (I + 4), N times {u32 I, item};
 * a list without record goes behind the 4-byte record {4}. */
ZTNET_API int32_t ZTNetSetParam(void* connection, const ZTNetSetParamParam* param);
/* The caller's types, 25 s; packed like a set only when `pack` is set. */
ZTNET_API int32_t ZTNetSetParamEx(void* connection, const ZTNetSetParamParamEx* param);
/* JSON texts of message type / 0: 1 when the device answered with result 0.
 * The query needs a callback and hands it the reply body. */
ZTNET_API int32_t ZTNetQueryParamJson(void* connection, const ZTNetParamJsonParam* param);
ZTNET_API int32_t ZTNetSetParamJson(void* connection, const ZTNetParamJsonParam* param);
/* Asynchronous forms: the request id (the message's sequence number), 0 on
 * failure. Replies reach the callback on the connection's task; for type
 * 429 a request without single_reply gets every reply until its stop. */
ZTNET_API uint32_t ZTNetAsyncStartQueryParamJson(void* connection, const ZTNetParamJsonParam* param);
ZTNET_API void ZTNetAsyncStopQueryParamJson(void* connection, uint32_t id);
ZTNET_API uint32_t ZTNetAsyncStartSetParamJson(void* connection, const ZTNetParamJsonParam* param);
ZTNET_API void ZTNetAsyncStopSetParamJson(void* connection, uint32_t id);

/* ---------------------------------------------------------------- remote tests, commands, device log
 *
 * Remote tests run on the device and answer later, through the record's
 * callback on the connection's task (type 723: the items of the answer
 * joined; 367: a 72-byte record {72, result code}). The answer of types 309,
 * 331 and 374 keeps coming until the stop. */

/* 1 when the test went out, else 0. */
ZTNET_API int32_t ZTNetRemoteTest(void* connection, const ZTNetRemoteTestParam* param);
/* The request id (the message's sequence number), 0 on failure. */
ZTNET_API uint32_t ZTNetRemoteTestEx(void* connection, const ZTNetRemoteTestParam* param);
/* Forgets the test; with a record, sends its type as the stop command (1
 * when that went out). 0 for a null connection, id 0 or no record. */
ZTNET_API int32_t ZTNetRemoteTestStopEx(void* connection, const ZTNetRemoteTestParam* param, uint32_t id);
/* Request and reply with the caller's types: 1 when the device answered
 * with result 0; at most output_capacity bytes of its payload copied. */
ZTNET_API int32_t ZTNetReqControl(void* connection, const ZTNetReqControlParam* param);
/* The device log over a connection of its own (up to 5 s to connect, 15 s
 * for the reply); the records reach the callback on the caller's thread as
 * the device sent them. 1 when they did; 0 when not logged in (no socket is
 * opened), on any failure or refusal, or without a callback. */
ZTNET_API int32_t ZTNetQueryLog(void* connection, const ZTNetQueryLogParam* param);

/* ---------------------------------------------------------------- snapshots
 *
 * The picture of one channel into the record's file (created or truncated).
 * Private protocol: over a connection of its own (request 306); the device
 * HTTP API: "/API/screenshots/Get". A failure writes nothing: an existing
 * file stays as it was. */

/* 1 when the picture was stored; 0 when not logged in, refused, short, or empty. */
ZTNET_API int32_t ZTNetCapture(void* connection, const ZTNetDevCaptureParam* param);
/* The same over the private protocol on a task of its own, once the
 * connection is logged in; the outcome is the file. NULL for a NULL
 * connection or record. */
ZTNET_API void* ZTNetAsyncCapture(void* connection, const ZTNetDevCaptureParam* param);
/* Stops the task (at once while it waits for the login), frees the session
 * and clears *handle. */
ZTNET_API void ZTNetStopCapture(void** handle);

/* ---------------------------------------------------------------- PTZ
 *
 * One command (the sub type of message 101) on the main socket of a
 * private-protocol connection, waiting up to 5 s: 1 done, 2 refused for lack
 * of rights, 0 failure or no answer; always 0 on an HTTP-API connection. A
 * NULL record sends no payload. Command 52 copies the answer, at most 32
 * bytes, into the record from arg1 on. */
ZTNET_API int32_t ZTNetPTZControl(void* connection, int32_t command, PTZControlReq* param);

/* ---------------------------------------------------------------- record search
 *
 * Synchronous forms (up to 20 s on the caller's thread, callbacks before
 * they return): 1 done, 2 refused for lack of rights, 0 failure.
 * Asynchronous forms: the request id, 0 on failure; the callbacks come on
 * the connection's task; a rights refusal reaches the status callback; a
 * stopped request calls nothing more, not even the end mark; a lost
 * connection ends every pending search with its end call. Callbacks are
 * called only when both callback and user are set. */

/* 111 / query type 101 (files) or 102 (day outline). */
ZTNET_API int32_t ZTNetQueryRecord(void* connection, const ZTNetQueryRecordParam* param);
ZTNET_API int32_t ZTNetQueryRecordEx(void* connection, const ZTNetQueryRecordParamEx* param);
/* 112: NewRecordDetailRsp entries; a refusal gives 0. */
ZTNET_API int32_t ZTNetNewQueryRecordEx(void* connection, const ZTNetQueryRecordParamEx* param);
ZTNET_API uint32_t ZTNetAsyncQueryRecord(void* connection, const ZTNetQueryRecordParam* param);
ZTNET_API uint32_t ZTNetAsyncQueryRecordEx(void* connection, const ZTNetQueryRecordParamEx* param);
ZTNET_API void ZTNetAsyncQueryRecordStop(void* connection, uint32_t id);
/* The month outline: the per-entry callback only. */
ZTNET_API int32_t ZTNetSyncQueryRecordFileByMonth(void* connection, const ZTNetQueryRecordFileByMonthParam* param);
/* Forms 1 and 2 only. */
ZTNET_API int32_t ZTNetSyncQueryRecordFileByDay(void* connection, const ZTNetQueryRecordFileByDayParam* param);
/* Per-entry outline callback, else the array callback; neither: 0. */
ZTNET_API uint32_t ZTNetAsyncQueryRecordFileByMonth(void* connection, const ZTNetQueryRecordFileByMonthParam* param);
ZTNET_API uint32_t ZTNetAsyncQueryRecordFileByDay(void* connection, const ZTNetQueryRecordFileByDayParam* param);
ZTNET_API void ZTNetAsyncQueryRecordFileStop(void* connection, uint32_t id);
/* Both device kinds: a search handle (NULL only for NULL arguments). On the
 * private protocol the asynchronous search above; on the HTTP API the same
 * search on a thread of the handle, with the same entries and callbacks. */
ZTNET_API void* ZTNetAsyncQueryRecordFileByMonthV1(void* connection, const ZTNetQueryRecordFileByMonthParam* param);
ZTNET_API void* ZTNetAsyncQueryRecordFileByDayV1(void* connection, const ZTNetQueryRecordFileByDayParam* param);
/* Ends the search (an HTTP exchange in flight is cut; its end call may come
 * during the stop, on the handle's thread) and frees the handle. */
ZTNET_API void ZTNetAsyncQueryRecordFileStopV1(void* connection, void* handle);

/* ---------------------------------------------------------------- P2P server process */

ZTNET_API int32_t ZTNetEnableTutkManyConnection(int32_t on);
ZTNET_API void ZTNetP2PEnterBackgroundDestroy(void);
ZTNET_API int32_t ZTNetCheckP2POnlineStatus(void);
ZTNET_API int32_t ZTNetRegisterP2PProcessCallback(void);
ZTNET_API int32_t ZTNetInitP2P(void);

/*
 * Peer resolution by p2p_type:
 *   0                          the address and port given
 *   1, 11                      HTTP id server (id_server, port 80)
 *   10                         directory server (id_server, port 7026), only
 *                              servers listed in "dir_servers" of section
 *                              "ZTNetResolve" of ZTNet.ini
 *   23                         DDNS name (the address) resolved by its redirect
 *   2, 4, 5, 7, 9, 12, 13, 14, 24  a local port mapped by the P2P server process
 */

/* ---------------------------------------------------------------- media records */


/* A time range (16 bytes). */
typedef struct ZTNetTimeRange {
    DateTime begin;
    DateTime end;
} ZTNetTimeRange;

/* Remote playback: non-zero when the receiver took the frame, zero when it
 * cannot take more now; also called with NULL and 0 at the end of the data. */
typedef int32_t (*ZTNetRecordDataCallback)(void* frame, uint32_t length, void* user);

/* The playback record of ZTNetStartRecordPlayEx (80 bytes). Zero it whole. */
typedef struct ZTNetRecordPlayParamEx {
    uint32_t channel;
    uint32_t record_type;
    DateTime begin;
    DateTime end;
    ZTNetRecordDataCallback data_callback;
    ZTNetStreamStatusCallback status_callback;
    void* user;
    void* quiet_marker;
    uint32_t reserved;
    uint8_t stream_type;                 /* 0 main, 1 sub, 2 mobile */
    uint8_t control_code;                /* play mode to start with, 0 normal */
    uint8_t restart_after_speed_change;  /* one-shot control frame before the first frame */
    uint8_t restart_after_seek;          /* the same with frame number 1 */
    uint32_t extension_word;
    ZTNetStreamHttpStatusCallback http_status_callback;
} ZTNetRecordPlayParamEx;

/* The first-generation record: the leading 64 bytes of the same layout. */
typedef struct ZTNetRecordPlayParam {
    uint32_t channel;
    uint32_t record_type;
    DateTime begin;
    DateTime end;
    ZTNetRecordDataCallback data_callback;
    ZTNetStreamStatusCallback status_callback;
    void* user;
    void* quiet_marker;
    uint32_t reserved;
    uint8_t stream_type;
    uint8_t control_code;
    uint8_t restart_after_speed_change;
    uint8_t restart_after_seek;
} ZTNetRecordPlayParam;

/* The talk record of ZTNetStartDualtalk (72 bytes). Zero it whole. */
typedef struct ZTNetDualtalkParam {
    ZTNetStreamDataCallback data_callback;
    void* user;
    void* quiet_marker;
    uint32_t reserved0;
    uint8_t talk_protocol;  /* 1 "half duplex" / "full duplex", 0 "old mode" / "analogue audio" */
    uint8_t full_duplex;
    uint8_t analogue_audio;
    uint8_t reserved1;
    uint32_t channel;
    ZTNetStreamStatusCallback status_callback; /* 350, ZTNetEDualtalkBusy */
    ZTNetStreamHttpStatusCallback http_status_callback;
    uint8_t reserved[16];
} ZTNetDualtalkParam;

/* Downloads. */
typedef void (*ZTNetDownloadStatusCallbackOld)(uint32_t code, uint32_t value, void* user);
typedef void (*ZTNetDownloadStatusCallback)(uint32_t code, uint32_t value, uint32_t file_index, void* user);

typedef struct RecordFileTarget {
    char path[260];
    uint32_t unused;
} RecordFileTarget; /* 264 bytes */

typedef struct RecordFileTargetEx {
    RecordFileTarget target;
    char text[320]; /* handed to the record file's open */
} RecordFileTargetEx; /* 584 bytes */

typedef struct ZTNetDownloadRecordParam {
    uint32_t channel;
    const RecordDetailRsp* entry;
    const RecordFileTarget* target;
    ZTNetDownloadStatusCallbackOld status_callback;
    void* user;
} ZTNetDownloadRecordParam; /* 40 bytes */

typedef struct ZTNetDownloadRecordParamEx {
    uint32_t channel;
    const RecordDetailRsp* entries;
    const RecordFileTarget* targets;
    uint32_t count;
    uint8_t span_mode;   /* 1: one span from the current file's begin to the last file's end */
    uint8_t stream_type; /* non-zero: the long request head */
    ZTNetDownloadStatusCallback status_callback;
    void* user;
} ZTNetDownloadRecordParamEx; /* 48 bytes */

typedef struct ZTNetNewDownloadRecordParamEx {
    uint32_t channel;
    const RecordDetailRsp* entries;
    const RecordFileTargetEx* targets;
    uint32_t count;
    uint8_t span_mode;
    uint8_t stream_type;
    uint32_t extra_word;
    uint8_t reserved[252];
    ZTNetDownloadStatusCallback status_callback;
    void* user;
} ZTNetNewDownloadRecordParamEx; /* 304 bytes */

/* The client's downloads: by file (88 bytes) and by time (352 bytes). */
typedef struct ZTNetDownloadByFileParam {
    uint32_t channel;
    int8_t stream_type;
    uint32_t entry_form;     /* 1 RecordDetailRsp, 2 NewRecordDetailRsp */
    const void* entries;
    const char (*targets)[512];
    uint32_t count;
    ZTNetDownloadStatusCallback status_callback; /* required */
    void* user;
    int32_t max_file_mib;    /* 0 or less: no limit */
    const void* backup_info; /* optional 512-byte block */
    uint32_t extra_word;
    ZTNetStreamHttpStatusCallback json_status_callback;
} ZTNetDownloadByFileParam;

typedef struct ZTNetDownloadByTimeParam {
    uint32_t channel;
    uint32_t record_type;
    int8_t stream_type;
    uint8_t reserved0[7];
    DateTime begin;
    DateTime end;
    char path[256];
    int32_t end_marks;       /* end marks that end the download (1) */
    uint64_t expected_size;  /* 0: progress by time */
    ZTNetDownloadStatusCallback status_callback; /* required */
    void* user;
    int32_t max_file_mib;
    const void* backup_info;
    uint32_t extra_word;
    ZTNetStreamHttpStatusCallback json_status_callback;
} ZTNetDownloadByTimeParam;

/* Device pictures. */
typedef struct DevicePictureInfo {
    const void* data;      /* valid during the call only */
    uint32_t length;
    uint32_t picture_type; /* 5 JPEG, else 1 */
    uint64_t time_us;
    uint8_t reserved[64];
} DevicePictureInfo; /* 88 bytes */

typedef void (*ZTNetPictureDataCallback)(const DevicePictureInfo* info, void* user, uint32_t zero,
                                         uint32_t picture_type);
typedef void (*ZTNetPictureStatusCallback)(uint32_t code, void* user);

typedef struct ZTNetGetPictureParam {
    const void* request; /* first u32: its length; at most 64 bytes are sent */
    ZTNetPictureDataCallback data_callback;
    ZTNetPictureStatusCallback status_callback;
    void* user;
} ZTNetGetPictureParam; /* 32 bytes */

/* Remote playback. Status ids 300 to 325; frames and the end of data reach
 * the data callback on the session's task. A repositioning blocks until the
 * device acknowledged it; the receiver then waits for ZTNetReplayRecordData. */
ZTNET_API void* ZTNetStartRecordPlay(void* connection, const void* param);   /* ZTNetRecordPlayParam */
ZTNET_API void* ZTNetStartRecordPlayEx(void* connection, const void* param); /* ZTNetRecordPlayParamEx */
ZTNET_API void ZTNetStopRecordPlay(void** handle);
ZTNET_API void ZTNetReqRecordData(void* handle);
ZTNET_API void ZTNetReposRecordData(void* handle, const void* range); /* ZTNetTimeRange */
ZTNET_API void ZTNetReplayRecordData(void* handle);
ZTNET_API void ZTNetReqRecordPlayCtrol(void* handle, uint16_t code);
ZTNET_API void ZTNetReverseRecordData(void* handle, const void* range, int32_t code); /* codes 20 to 26 */
ZTNET_API int32_t ZTNetPauseRecordPlay(void* handle);  /* always -1 */
ZTNET_API int32_t ZTNetResumeRecordPlay(void* handle); /* always -1 */

/* Two-way talk (ZTNetDualtalkParam). Frames: 40-byte head and audio. */
ZTNET_API void* ZTNetStartDualtalk(void* connection, const void* param);
ZTNET_API void ZTNetStopDualtalk(void** handle);
/* Over the stream protocol every frame handed in is sent: a caller handing
 * frames in much faster than audio runs makes the stop wait for all of them. */
ZTNET_API int32_t ZTNetSendDualtalkData(void* handle, const void* frame);

/* Record and picture download. Status codes 290 to 295 and the refusals
 * 306, 307, 308, 310, 311 through the record's callback. */
ZTNET_API void* ZTNetStartDownloadRecord(void* connection, const void* param);      /* ZTNetDownloadRecordParam */
ZTNET_API void* ZTNetStartDownloadRecordEx(void* connection, const void* param);    /* ZTNetDownloadRecordParamEx */
ZTNET_API void* ZTNetStartNewDownloadRecordEx(void* connection, const void* param); /* ZTNetNewDownloadRecordParamEx */
ZTNET_API void ZTNetStopDownloadRecord(void** handle);
ZTNET_API void* ZTNetStartDownloadByFile(void* connection, const void* param);      /* ZTNetDownloadByFileParam */
ZTNET_API void* ZTNetStartDownloadByTime(void* connection, const void* param);      /* ZTNetDownloadByTimeParam */
ZTNET_API void ZTNetStopDownloadFile(void** handle);
/* 1 once a download by file or by time has ended by itself (also after the
 * device closed it as often as it may, which no status reports), 0 while it
 * runs, -1 for a handle that is no such download. */
ZTNET_API int32_t ZTNetDownloadFileEnded(void* handle);

/* Device pictures and key-frame capture. */
ZTNET_API void* ZTNetStartDownloadPictureEx(void* connection, const void* param); /* ZTNetDownloadRecordParamEx */
ZTNET_API void ZTNetStopDownloadPicture(void** handle);
ZTNET_API void* ZTNetStartGetPicture(void* connection, const void* param);        /* ZTNetGetPictureParam */
ZTNET_API void ZTNetStopGetPicture(void** handle);
ZTNET_API void* ZTNetStartCaptureIFrame(void* connection, const void* param);     /* ZTNetRecordPlayParam */
ZTNET_API void ZTNetStopCaptureIFrame(void** handle);
ZTNET_API void ZTNetReposIFrameData(void* handle, const void* range);
ZTNET_API void ZTNetReplayIFrameData(void* handle);

/* ---------------------------------------------------------------- configuration export and import
 *
 * Both run on the calling thread over a second socket to the logged-in
 * device and block for up to 5 s to connect and 15 s for each answer. */

typedef void (*ZTNetExportCallback)(const void* data, uint32_t length, void* user);
typedef struct ZTNetExportParam {
    void* user;
    ZTNetExportCallback callback; /* the configuration as received; NULL and 0 when empty */
} ZTNetExportParam;

/* Asks the device for its configuration (ZTNetExportParam) and hands it to
 * the callback before returning. 1 done, 2 refused for lack of rights, 0
 * any other failure or no callback. */
ZTNET_API int32_t ZTNetExportBackupNew(void* connection, const void* param);
/* Sends a configuration back. The blob is a 40-byte head whose u32 at
 * offset 4 gives the length D of the data behind it; 40 + D bytes are sent,
 * the copy's first u32 set to 40 + D. 1 done, 2 the device refused for lack
 * of rights, 0 any other failure (a D making the message larger than
 * 16 MiB is refused before anything is sent). */
ZTNET_API int32_t ZTNetRemoteParamImportNew(void* connection, const void* blob);
ZTNET_API int32_t ZTNetExportBackup(void);      /* older entry points: always 0 */
ZTNET_API int32_t ZTNetRemoteParamImport(void);

/* ---------------------------------------------------------------- push parameters and saved passwords
 *
 * A connection of its own that sends one blob instead of logging in and
 * reports the answer through the status callback: 123 or 124 (push
 * parameters accepted or refused), 125 or 126 (password saved or refused);
 * before it, the connection statuses (2 connection failed, ...). The blob is
 * copied, wiped when the connection is freed, and never logged; it travels
 * as the device takes it, in clear. */
typedef struct ZTNetOneShotParam {
    const char* address;   /* address, or the P2P id */
    uint32_t port;
    uint32_t p2p_type;     /* as in ZTNetConnectionParam */
    const char* id_server;
    void* user;            /* handed to the status callback */
    ZTNetConnectionCallbackOld status_callback;
    const void* blob;
    int32_t blob_length;   /* 0: nothing is sent, the handle is still returned */
} ZTNetOneShotParam;

/* Handle of the connection (ZTNetOneShotParam), NULL for a NULL record. */
ZTNET_API void* ZTNetStartSendPushParam(const void* param);
/* Stops (blocking until the connection's task ended), frees, sets *handle to NULL. */
ZTNET_API void ZTNetStopSendPushParam(void** handle);
ZTNET_API void* ZTNetStartSavePasword(const void* param);
ZTNET_API void ZTNetStopSavePasword(void** handle);

/* ---------------------------------------------------------------- thumbnails and the timing session
 *
 * Each session runs on SDK threads over a second socket to the logged-in
 * device (it waits for the login first) and calls back from there. Stop
 * calls block until the session's tasks ended; no callback follows. */

/* Report of a playback thumbnail. */
typedef struct ThumbnailsDecode {
    const void* info;   /* the device's 112-byte picture information */
    const void* frame;  /* 40-byte frame head and the picture; NULL without picture */
    uint32_t status;    /* 1 unsupported kind, 2 file not written, 3 no picture, 5 JPEG, 6 PNG written */
    const char* file;   /* the written file, or NULL */
    uint8_t reserved[16];
} ThumbnailsDecode;

/* Report of a channel thumbnail. */
typedef struct ChannelThumbnailReport {
    const void* info;   /* the device's 40-byte picture information */
    uint32_t status;    /* as in ThumbnailsDecode */
    const char* file;
} ChannelThumbnailReport;

/* report: a ThumbnailsDecode (playback) or ChannelThumbnailReport
 * (channels); NULL once at the end. Valid during the call only. */
typedef void (*ZTNetThumbnailsCallback)(const void* report, void* user);

typedef struct ZTNetThumbnailsParam {
    const void* list_param;  /* entries: NewRecordDetailRsp (48 bytes) or SnapPicForP2PReq (56 bytes); */
    int32_t list_param_size; /* the first u32 of the first gives the length of each; shorter ones are zero-padded */
    ZTNetThumbnailsCallback callback;
    void* user;              /* required for playback thumbnails */
    const char* folder;      /* created when missing */
    uint32_t picture_type;
} ZTNetThumbnailsParam;

/* NULL for a missing record, entries or folder, entries longer than their
 * type, a folder that cannot be made, and for playback without callback or
 * user. Files: "<folder>/<n>.jpg|png" (n counts all playback thumbnails of
 * the process) and "<folder>/<milliseconds>.jpg|png" for channels. */
ZTNET_API void* ZTNetStartGetPlaybackThumbnails(void* connection, const void* param);
ZTNET_API void ZTNetStopGetPlaybackThumbnails(void** handle);
ZTNET_API void* ZTNetStartGetChannelThumbnails(void* connection, const void* param);
ZTNET_API void ZTNetStopGetChannelThumbnails(void** handle);

/* reply: the device's answer, or NULL when none came (refusal, time-out). */
typedef void (*ZTNetTimingCallback)(const void* reply, void* user);
typedef struct ZTNetTimingParam {
    ZTNetTimingCallback callback;
    void* user;
    const void* request; /* its first u32 is its length; may be NULL */
} ZTNetTimingParam;

ZTNET_API void* ZTNetStartTiming(void* connection, const void* param);
ZTNET_API void ZTNetStopTiming(void** handle);

/* ---------------------------------------------------------------- firmware upgrade
 *
 * One upgrade session sends a firmware file to the device (or, through a
 * recorder, to the cameras of some channels) on a socket of its own and
 * reports through its callback, on its own task: 394 progress (param: the
 * percent; at most every 300 ms, and 100 when all data went out), 764 the
 * device writes its flash (param 0; kinds 3 and 6 then report the flash
 * progress as 394), 402 camera progress (kinds 4 and 5; param: the address
 * of the device's progress record, whose first u32 is its length, valid
 * during the call), and one outcome: 391 done, 390 failed or refused, 392
 * file unreadable, 393 invalid file, 395 version error, 396 already
 * upgrading, 397 same version, 398 language mismatch, 399 busy in its local
 * interface. Kinds 4 and 5 end after the last camera reported done, without
 * 391. A firmware file whose checksum, section table or sizes disagree with
 * its bytes reports 393 before anything is connected.
 * The callback never runs once ZTNetStopRemoteUpgrade has returned; it must
 * not stop its own session. Stop the session before its connection. */
typedef void (*ZTNetRemoteUpgradeCallback)(uint32_t status, uint64_t param, void* user);

typedef struct ZTNetRemoteUpgradeParamEx {
    const char* path;                    /* the firmware file; required */
    ZTNetRemoteUpgradeCallback callback;
    void* user;
    uint32_t kind;                       /* 3 device firmware, 4 and 5 camera firmware through
                                            a recorder, 6 device firmware of the second
                                            generation, 7 of the devices with the SRP-6 login */
    uint32_t channel_mask0;              /* kinds 4 and 5: channels 0 to 31 */
    uint32_t pause_ms;                   /* wait after every chunk; 0 for none */
    uint8_t reserved0[4];
    uint32_t channel_mask[8];            /* kinds 4 and 5: channels 32 to 287 */
    uint8_t reserved1[32];
} ZTNetRemoteUpgradeParamEx;

/* The older record: no pause, channels 0 to 31 only. */
typedef struct ZTNetRemoteUpgradeParam {
    const char* path;
    ZTNetRemoteUpgradeCallback callback;
    void* user;
    uint32_t kind;
    uint32_t channel_mask0;
} ZTNetRemoteUpgradeParam;

/* A session handle, or NULL for a null connection, record or path, or when
 * its task could not start. The SDK copies the record. */
ZTNET_API void* ZTNetStartRemoteUpgradeEx(void* connection, const void* param);
ZTNET_API void* ZTNetStartRemoteUpgrade(void* connection, const void* param);
/* Stops the transfer, waits for its task, frees the session and sets
 * *handle to NULL; at once for a session that has ended. */
ZTNET_API void ZTNetStopRemoteUpgrade(void** handle);

/* ---------------------------------------------------------------- AI alarm information
 *
 * Two sessions of a logged-in connection for devices with AI functions:
 * - the alarm information session (ZTNetStartAlarmRequestInfo) receives
 *   face and object alarm information: JSON texts and pictures, each with an
 *   8-byte report head; over the private protocol on a socket of its own,
 *   over the device HTTP API by long-polling "/API/AI/processAlarm/Get"
 *   (an answer holding "FaceInfo" has report type 1, "SnapedObjInfo" 2,
 *   "CCScenarioRTInfo", the people counts, 6);
 * - the alarm parameter session (ZTNetStartAlarmParamInfo) keeps a socket
 *   of its own with a heartbeat every 5 s, sends the application's JSON
 *   texts (ZTNetSendAlarmParamJson) and hands the device's JSON texts to the
 *   data callback.
 * Both reconnect after every failure (10 s later) while they run and their
 * connection is logged in. The status callback gets 1 when a session starts
 * receiving and 2 when it stops. Callbacks run on the session's task; data
 * is valid during the call only. The stop functions block until the
 * session's tasks have ended (but see "Threads and callbacks" above for a
 * stop from a callback), then free the session and clear the caller's
 * handle. */

/* Handed with every piece of alarm information. */
typedef struct ZTReportHeadOut {
    uint8_t report_type; /* 1 face information JSON, 2 snapped object JSON; frames
                            of the private protocol carry the device's own value */
    uint8_t version;
    uint8_t fields[6];   /* further fields of the device's frame head */
} ZTReportHeadOut;

typedef void (*ZTNetAlarmInfoDataCallback)(const char* data, int32_t length, const ZTReportHeadOut* head,
                                           void* user);
typedef void (*ZTNetAlarmParamDataCallback)(const char* data, int32_t length, void* user);
typedef void (*ZTNetAlarmInfoStatusCallback)(int32_t state, void* user);

/* The start record of both sessions; data_callback is the member of the
 * session's kind (info: alarm information, param: alarm parameters). A
 * parameter answer larger than the protocol's largest message is not read:
 * the param callback gets data NULL and the size the answer announced
 * (at most INT32_MAX), and the session opens its connection again. */
typedef struct ZTNetAlarmInfoParam {
    union {
        ZTNetAlarmInfoDataCallback info;
        ZTNetAlarmParamDataCallback param;
    } data_callback;
    ZTNetAlarmInfoStatusCallback status_callback; /* may be NULL */
    void* user;
} ZTNetAlarmInfoParam;

typedef struct ZTNetAlarmParamJson {
    const char* text;
    uint32_t length;
} ZTNetAlarmParamJson;

/* NULL for a missing connection or record and a record without data callback.
 * Start it after the connection has logged in: started before, it ends at
 * once without a status. Over the private protocol it reads media packs only,
 * also on devices that send V1 frames to other sessions. */
ZTNET_API void* ZTNetStartAlarmRequestInfo(void* connection, const void* param);
ZTNET_API void ZTNetStopAlarmRequestInfo(void** session);
ZTNET_API void* ZTNetStartAlarmParamInfo(void* connection, const void* param);
/* Copies the text and queues it while the session is receiving; drops it
 * otherwise (and refuses a missing record or text, a length of 0 and one
 * above 16 MiB, the largest message a device takes). */
ZTNET_API void ZTNetSendAlarmParamJson(void* session, const void* json);
ZTNET_API void ZTNetStopAlarmParamInfo(void** session);

/* ---------------------------------------------------------------- P2P tunnel
 *
 * A tunnel turns a device known by an identifier, a host name or a P2P
 * service into an address and port the application can use, without
 * logging in. It works on an SDK task: each attempt reports 0 when it
 * begins and 2 when it failed (the next follows 5 s later), until one
 * reports 101 with the result; the tunnel then stays as it is until
 * ZTNetStopP2PTunnel, which reports 4 (on the stopping thread) and frees
 * it. A result through the P2P server process is a loopback port of that
 * process, held open until the stop.
 *
 * Tunnel types: 0 the given address and port; 1 and 11 an identifier
 * server ("queryinfo.php" and "get_info" forms); 10 a directory server,
 * only those of the "dir_servers" list; 23 the host of the redirect of
 * "GET /" at the given host name (the port stays the given one); 2, 4, 5,
 * 7, 9, 12, 13, 14 and 24 the P2P server process; any other fails. */

typedef struct ZTNetP2PReport {
    int32_t state;      /* 0 attempt begins, 101 result, 2 attempt failed, 4 stopped */
    int32_t port;       /* the result port (101) */
    int32_t p2p_mode;   /* P2P server types (101): 0 direct, 1 relay, 2 LAN */
    int32_t reserved1;
    void* user;
    uint16_t vid, pid, gid; /* ids the P2P server process answered */
    char protocol[250];     /* "https", "http", "media" or empty */
} ZTNetP2PReport;

/* The report is valid during the call only. */
typedef void (*ZTNetP2PTunnelCallback)(const ZTNetP2PReport* report);

typedef struct ZTNetP2PTunnelParam {
    const char* id;     /* identifier, host name or address (type 0) */
    uint16_t port;      /* the device's port; the result port of types 0 and 23 */
    int32_t type;
    const char* server; /* identifier or directory server (types 1, 10, 11) */
    ZTNetP2PTunnelCallback callback; /* required */
    void* user;
} ZTNetP2PTunnelParam;

/* NULL for a missing record or callback. The texts are copied. The report
 * carries the port a lookup found, not its address. */
ZTNET_API void* ZTNetStartP2PTunnel(const void* param);
/* Blocks until the tunnel's task has ended; nothing for NULL. */
ZTNET_API void ZTNetStopP2PTunnel(void** tunnel);

/* Picture search and deletion (query type 105; other types are refused with
 * 0). A deletion whose connection ends before the device answers reports
 * (0xFFFF, NULL), not the device's success code 0. */
ZTNET_API uint32_t ZTNetQueryOrDelPicture(void* connection, const void* param);
ZTNET_API void ZTNetQueryOrDelPictureStop(void* connection, uint32_t id);

#ifdef __cplusplus
}
#endif

#endif
