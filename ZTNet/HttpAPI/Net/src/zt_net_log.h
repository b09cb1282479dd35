/*
 * Diagnostic lines of the network SDK transport.
 *
 * A line carries a level word and an 8-character category tag, is gated by
 * the SDK log switch of its category, goes to the SDK log file when one is
 * open and to the log callback of the program (ZTNetSetLogCallback), never
 * to the standard output. Any thread may log.
 *
 * Never pass session keys, cookies or tokens to these functions.
 */
#ifndef ZT_NET_LOG_H
#define ZT_NET_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Levels. */
enum {
    ZT_LOG_DBG = 0,
    ZT_LOG_INFO = 1,
    ZT_LOG_WARN = 2,
    ZT_LOG_ERR = 3
};

/* Categories; the stream clients pass their client kind. */
enum {
    ZT_LOG_WRAPPER = 1,
    ZT_LOG_LIVE = 2,
    ZT_LOG_REMOTE = 3,
    ZT_LOG_LOCAL = 4,
    ZT_LOG_DOWNLOAD = 5,
    ZT_LOG_TALK = 6,
    ZT_LOG_PLAY = 7,
    ZT_LOG_LAN = 8,
    ZT_LOG_CERT = 9,
    ZT_LOG_DEVCONN = 10,
    ZT_LOG_HTTP_CLIENT = 11
};

/* Whether a line of this category would be written now. */
int zt_net_log_enabled(int category);

void zt_net_log(int level, int category, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif
