/*
 * ZTPlay: the player SDK's C interface.
 *
 * How it works
 * ------------
 * A play instance is an opaque handle made by ZTPlayCreatePlayInstance for
 * one kind of playback (live stream, remote playback, local file, talk, sync
 * group, decode only, thumbnails). The caller configures it (callbacks, view,
 * options), starts it, feeds it frames (ZTPlayInputNetFrame) or files, and
 * finally stops it (ZTPlayStopPlay) and destroys it
 * (ZTPlayDestroyPlayInstance). Never destroy a started instance.
 *
 * The instance decodes and renders on worker tasks of the SDK's task pool:
 * at most one decode pass and one render pass of an instance run at a time,
 * on any pool thread.
 *
 * Threads and callbacks
 * ---------------------
 * Every export may be called from any thread. Callbacks (play messages,
 * picture, render, draw and decode callbacks) run on pool threads, never on
 * the caller's thread, and may run concurrently for different instances.
 * The player never holds an instance's lock while it calls the message
 * callback, so the callback may call ZTPlayStopPlay, ZTPlayClearFlag or any
 * setter of the same instance. It must not destroy the instance it was
 * called for. Render and draw callbacks must return quickly: they delay the
 * next picture.
 *
 * Return values
 * -------------
 * Unless an export says otherwise: 0 success; -1 failure, not supported by
 * this kind of instance, or a null handle; -2 resource shortage; -3 frame
 * accepted without a picture. Getters of times, counts and flags return 0 for
 * a null handle. Time stamps are microseconds since 1970-01-01 UTC.
 *
 * Ownership
 * ---------
 * Frames and records passed in are copied before the call returns; buffers
 * handed to callbacks belong to the player and are valid only during the
 * callback.
 *
 * Play messages (ZTPlaySetCallbackMessageEx)
 * ------------------------------------------
 *   1  remote playback: the input queue drained to 99 frames after the
 *      instance refused frames above 200; ask the device for more data
 *  11  end of data: the end marker (a null frame) was reached
 *  21  resource shortage (decoder or memory); sent once until
 *      ZTPlayClearFlag re-arms it. Every instance stops taking frames until
 *      ZTPlayClearFlag(1) or until the last started instance stops.
 *  31  a local record file could not be created
 *  32  writing to the local record file failed
 *  33  taken out of a playing sync group
 *  34  the stream became a fisheye stream
 *  35  the stream stopped being a fisheye stream
 */
#ifndef ZTPLAY_H
#define ZTPLAY_H

#include <stdbool.h>
#include <stdint.h>

#include "zt_frame.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZTPLAY_API
#define ZTPLAY_API __attribute__((visibility("default")))
#endif

/* Instance kinds of ZTPlayCreatePlayInstance. */
enum {
    ZTPLAY_KIND_LOCAL_FILE = 0,
    ZTPLAY_KIND_NET_FILE = 1,   /* remote playback */
    ZTPLAY_KIND_NET_STREAM = 2, /* live view */
    ZTPLAY_KIND_DUAL_TALK = 3,
    ZTPLAY_KIND_SYNC_PLAY = 4,
    ZTPLAY_KIND_DECODE = 6,     /* decode to callbacks, no view */
    ZTPLAY_KIND_THUMBNAIL = 7
};

/* Play modes of ZTPlaySetPlayMode. */
enum {
    ZTPLAY_MODE_NORMAL = 1,
    ZTPLAY_MODE_FORWARD = 2,    /* restart forwards, keeping the speed */
    ZTPLAY_MODE_PAUSE = 3,
    ZTPLAY_MODE_SLOW2 = 4, ZTPLAY_MODE_SLOW4 = 5, ZTPLAY_MODE_SLOW8 = 6, ZTPLAY_MODE_SLOW16 = 7,
    ZTPLAY_MODE_FAST2 = 16, ZTPLAY_MODE_FAST4 = 17, ZTPLAY_MODE_FAST8 = 18, ZTPLAY_MODE_FAST16 = 19,
    ZTPLAY_MODE_KEY_ONLY = 20,  /* normal pacing, key frames only with flag 0 */
    ZTPLAY_MODE_SINGLE_FRAME = 48,
    ZTPLAY_MODE_BLACK = 49,
    ZTPLAY_MODE_REVERSE = 50
};

/* Play messages, see above. */
enum {
    ZTPLAY_MSG_NET_FILE_NOT_ENOUGH = 1,
    ZTPLAY_MSG_FILE_PLAY_END = 11,
    ZTPLAY_MSG_CREATE_DECODER_FAILED = 21,
    ZTPLAY_MSG_FILE_CREATE_FAILED = 31,
    ZTPLAY_MSG_FILE_WRITE_FAILED = 32,
    ZTPLAY_MSG_SYNC_REMOVED = 33,
    ZTPLAY_MSG_FISHEYE_FRAME = 34,
    ZTPLAY_MSG_NORMAL_FRAME = 35
};

typedef void* ZTPLAY_HANDLE;

typedef void (*ZTPlayMessageCallback)(unsigned message, void* user);
typedef void (*ZTPlayCrossDayCallback)(unsigned message, void* user);
/* Snapshot to a buffer: data in the picture type asked for. */
typedef void (*ZTPlayCaptureBufCallback)(unsigned char* data, unsigned length, int picture_type, void* user);
/* Thumbnail pictures: one encoded picture per decoded frame with its time. */
typedef void (*ZTPlayThumbnailCallback)(void* data, int length, uint64_t time, void* user);
typedef void (*ZTPlayDrawFun)(void* context, unsigned width, unsigned height, void* user, unsigned x, unsigned y);
typedef void (*ZTPlaySdkwrapperDrawCallback)(void* context, void* user);
typedef int (*ZTPlayBeforeRenderCallback)(void* context, void* user);
typedef int (*ZTPlayDualCallback)(int length, const char* data, void* user);
typedef void (*ZTPlayAudioDbCallback)(int level, int reserved, void* user);
typedef int (*ZTPlayConvertStatusCallback)(int status, void* user);

/* Overlay geometry (zt_rect, zt_color): fractions of the view, 0.0 left/top,
 * 1.0 right/bottom; shared with the OpenGL view. */
#include "zt_draw_types.h"

/* One on-screen text entry. */
typedef struct __osd_info_t {
    char font_name[24];
    int font_size;
    int reserved;
    unsigned char r, g, b;
    struct { int32_t left, top, right, bottom; } rect; /* view pixels */
    char text[128]; /* UTF-8 */
} __osd_info_t;

/* Fisheye display layouts 0..40; 41 shows the picture without dewarping. */
typedef enum ztFISHEYE_COMB_TYPE_E {
    ZT_FISHEYE_COMB_FIRST = 0,
    ZT_FISHEYE_COMB_LAST = 40,
    ZT_FISHEYE_COMB_NONE = 41
} ztFISHEYE_COMB_TYPE_E;

/* A fisheye control request, passed unchanged to the fisheye engine; its
 * fields are in zt_fisheye.h. */
typedef struct _FISH_CONTROL_REQ_S_ _FISH_CONTROL_REQ_S_;
/* Reserved flag word of ZTPlayClearFlagEx. */
typedef int _ZTPLAY_FLAG_;

/* A rendered picture as a top-down 24-bit BMP file image. Its rows are exactly
 * width x 3 bytes, without the padding to 4 bytes that BMP readers expect:
 * read them as packed B, G, R rows unless the width is a multiple of 4. */
typedef struct PICTURE_RENDER_INFO {
    unsigned char* data;
    int length;
    uint64_t time;
} PICTURE_RENDER_INFO;
typedef void (*ZTPlayPictureCallback)(const PICTURE_RENDER_INFO* info, void* user);

typedef struct PictureCallbackParam {
    ZTPlayPictureCallback callback; /* rendered pictures as BMP instead of the view */
    void* user;
    const unsigned char* logo_bmp;  /* 24-bit BMP shown before the first picture, may be NULL */
    int logo_length;
} PictureCallbackParam;

typedef struct ZTPlayZoomCallbackParam {
    void (*callback)(void* user);
    void* user;
} ZTPlayZoomCallbackParam;

/* Decoding by the application: fill the I420 picture laid out in `picture`
 * (a __ZT_PICTURE_S__) from `frame`; 0 when written. */
typedef int (*ZTPlayVideoDecodeCallback)(__ZT_FRAME_S__* frame, void* picture, void* user);
/* Called before each picture is rendered: 0 done (not rendered by the
 * player), 1 render it as usual, anything else is a failure. `requests` is
 * the player's list of pending capture requests. */
typedef int (*ZTPlayVideoRenderCallback)(__ZT_PICTURE_S__* picture, void* user, void* requests);
typedef int (*ZTPlayAudioDecodeCallback)(void* in_frame, void* out_frame, void* user);
typedef int (*ZTPlayPcmCallback)(void* frame, void* user);

/* Zero-fill, then set what you need; 2024 bytes are copied. */
typedef struct ZTPlayManyCallbacks {
    void* user;
    ZTPlayVideoDecodeCallback video_decode;
    ZTPlayVideoRenderCallback video_render;
    ZTPlayAudioDecodeCallback audio_decode;
    ZTPlayPcmCallback pcm;
    char reserved[2024 - 5 * sizeof(void*)];
} ZTPlayManyCallbacks;

/* Options of ZTPlaySetPlayWndEx; zero-fill. */
typedef struct ZTPlayWndExParam {
    int32_t reserved0;
    unsigned char disable_hardware_decode;
    char reserved[260 - 5];
} ZTPlayWndExParam;

/* Statistics of the last full second. */
typedef struct ZTPlayFrameInfo {
    int frame_rate;
    int bit_rate; /* bits per second */
    int width;
    int height;
    int codec;
    unsigned char has_refresh_frames;
} ZTPlayFrameInfo;

typedef struct ZTPlayLogParam {
    char path[256];
    const char* folder;
} ZTPlayLogParam;

typedef struct ZTFILE_INFO {
    void* reserved0;
    const char* path;
    const char* picture_path;  /* may be NULL */
    int32_t reserved1;
    void* reserved2;
    int record_at_decoding;    /* 0 records frames as they arrive */
} ZTFILE_INFO;

typedef struct ZTFILE_INFO_EX {
    const char* path;
    const char* picture_path;  /* may be NULL */
    int max_file_size_mib;     /* 0: no limit */
    const void* backup_info;   /* 512-byte block stored with the file, may be NULL */
} ZTFILE_INFO_EX;

typedef struct _CapturePictureParamEx_ {
    char path[512];
} _CapturePictureParamEx_;

typedef struct ZTFILE_INFOEx {
    const char* record_path;
    const char* picture_path;
} ZTFILE_INFOEx;

typedef struct ZTPlayGetFileInfoParam {
    char path[256];
    uint64_t begin;
    uint64_t end;
    uint32_t reserved;
    uint32_t channel;
    unsigned char backup_info[96];
} ZTPlayGetFileInfoParam;

/* File list entries: paths NUL-terminated, times in microseconds since the
 * epoch (the range of the recording the entry stands for). */
typedef struct PlayFileListEntry {       /* ZTPlayOpenPlayFileListEx */
    char path[280];
    uint64_t begin;
    uint64_t end;
} PlayFileListEntry;
typedef struct PlayFileListEntryEx {     /* ZTPlayNewOpenPlayFileListEx */
    char path[264];
    uint64_t begin;
    uint64_t end;
    uint64_t carried[2];                 /* not used */
    char reserved[616 - 264 - 32];
} PlayFileListEntryEx;
typedef struct PlayFileListEntryV1 {     /* ZTPlayNewOpenPlayFileListExV1 */
    char path[1024];                     /* at most 1023 characters */
    uint64_t begin;
    uint64_t end;
    uint64_t carried[2];                 /* not used */
    char password[64];                   /* at most 63 characters; empty: none */
    char reserved[1376 - 1120];
} PlayFileListEntryV1;
typedef struct ZTPlayNewOpenPlayFileListExParam {
    const PlayFileListEntryEx* entries;
    uint32_t count;
    char reserved[272 - sizeof(void*) - 4];
} ZTPlayNewOpenPlayFileListExParam;
typedef struct ZTPlayNewOpenPlayFileListExParamV1 {
    const PlayFileListEntryV1* entries;
    uint32_t count;
    char reserved[272 - sizeof(void*) - 4];
} ZTPlayNewOpenPlayFileListExParamV1;

typedef struct AudioTalkConfig_t {
    int sample_rate;
    int bits_per_sample;
    int codec;          /* 10 AAC, 36..39 G.726, else G.711 A-law */
    int echo_cancel;    /* 0 asks for echo cancellation */
    int reserved;
} AudioTalkConfig_t;

/* ---- Library ---------------------------------------------------------- */

/* Once at start, before any instance: application type (4 for the desktop
 * client), draw type, library folder (ignored). Returns 0. */
ZTPLAY_API int ZTPlayInitPlayLib(int app_type, int draw_type, const char* folder);
/* After every instance is destroyed. Safe to call more than once. */
ZTPLAY_API int ZTPlayDeinitPlayLib(void);
/* Opens the player log file once (append). The player's diagnostic lines do
 * not go there: see ZTPlaySetLogCallback. */
ZTPLAY_API void ZTPlayInitLog(const ZTPlayLogParam* param);

/* The player's diagnostic lines (decoder, audio, renderer, fisheye and
 * record file messages). Off by default: without a callback nothing is
 * written anywhere, never to the standard output or error streams.
 *
 * level: 0 off, 1 errors, 2 also warnings, 3 also information, 4 also debug
 * lines (each instance's "===vorn" lines are debug). The callback gets each
 * line of that level or a more urgent one, without its line end; it runs on
 * whichever thread logs (pool threads, the caller's), one call at a time. It
 * must not call ZTPlaySetLogCallback. A null callback turns the lines off;
 * once that call returns, the old callback is not called again. */
typedef void (*ZTPlayLogCallback)(int level, const char* line, void* user);
ZTPLAY_API void ZTPlaySetLogCallback(ZTPlayLogCallback callback, int level, void* user);
/* Writes the version text (at most 23 characters) into a 24-byte buffer. */
ZTPLAY_API int ZTPlayGetSDKVesion(char* buffer);
/* Bit 0 clears the resource shortage; always re-arms message 21. */
ZTPLAY_API int ZTPlayClearFlag(int flags);
/* Returns the stored limit (never below 0). */
ZTPLAY_API int ZTPlaySetMaxHardwareDecodeNumber(int limit);
ZTPLAY_API int ZTPlayGetFileInfo(ZTPlayGetFileInfoParam* param);
/* A new instance of the kind, or NULL for an unknown kind. */
ZTPLAY_API ZTPLAY_HANDLE ZTPlayCreatePlayInstance(unsigned kind);
ZTPLAY_API ZTPLAY_HANDLE ZTPlayCreatePlayInstanceEx(int kind);
/* Deletes a stopped instance; 0, also for NULL. */
ZTPLAY_API int ZTPlayDestroyPlayInstance(ZTPLAY_HANDLE h);
/* A record file open for writing, chosen by the extension ("avi", "mp4",
 * anything else the private format), or NULL. */
ZTPLAY_API void* ZTPlayCreateRecordFile(const char* path);
/* The same with a 512-byte information block stored with the file (NULL:
 * none). */
ZTPLAY_API void* ZTPlayCreateRecordFileEx(const char* path, const void* backup_info);
/* Before the first frame: an MP4 file takes frames into a large buffer and
 * writes them in blocks (at each key frame or second of media at the
 * latest) instead of each at once; other formats ignore it. A failing
 * write then fails the file as a whole rather than the frame alone: for
 * copies that are deleted on any failure (downloads). 0, -1 for NULL. */
ZTPLAY_API int ZTPlaySetRecordFileWriteBehind(void* file, int on);
/* length is head plus payload. 0 written, -1 failure. */
ZTPLAY_API int ZTPlayInputRecordFile(void* file, const __ZT_FRAME_S__* frame, int length);
/* Finishes (index, tables) and frees the file; NULL does nothing. 0, or -1
 * when frames were lost or the file could not be finished (a full disk):
 * it is then not a complete recording. An MP4 that lost frames is still
 * finished with what it holds when there is room; one that could not be
 * keeps its interim index for other players and its journal for our
 * reader. An MP4 that got no frame is removed. */
ZTPLAY_API int ZTPlayDestroyRecordFile(void* file);

/* ---- Instances -------------------------------------------------------- */

/* Raises the input queue limit to n when n >= 251. */
ZTPLAY_API int ZTPlaySetNetPlayBufNum(ZTPLAY_HANDLE h, int n);
/* Binds the native view (an X11 window id cast to a pointer) or NULL. */
ZTPLAY_API int ZTPlaySetPlayWnd(ZTPLAY_HANDLE h, void* view);
ZTPLAY_API int ZTPlaySetPlayWndEx(ZTPLAY_HANDLE h, void* view, const ZTPlayWndExParam* param);
ZTPLAY_API int ZTPlayStartPlay(ZTPLAY_HANDLE h);
/* Stops and waits for the instance's decode and render passes. */
ZTPLAY_API int ZTPlayStopPlay(ZTPLAY_HANDLE h);
/* Copies one frame (head plus payload, `length` bytes) into the instance.
 * NULL is the end marker (message 11 when reached). 0 taken; -1 no memory,
 * or more than 200 frames were queued (the frame is queued all the same:
 * pause feeding until message 1); -2 refused while a sync group has not
 * started. */
ZTPLAY_API int ZTPlayInputNetFrame(ZTPLAY_HANDLE h, __ZT_FRAME_S__* frame, int length);
/* Live view: on != 0 paces by time stamps and catches up smoothly when the
 * queue runs more than `range` ms (100..5000) ahead; 0 renders at once. */
ZTPLAY_API int ZTPlaySetCushionRange(ZTPLAY_HANDLE h, signed char on, int range);
ZTPLAY_API int ZTPlaySetCallbackMessage(ZTPLAY_HANDLE h, void* window, unsigned message, void* user);
ZTPLAY_API int ZTPlaySetCallbackMessageEx(ZTPLAY_HANDLE h, ZTPlayMessageCallback callback, void* user);
ZTPLAY_API int ZTPlaySetCrossDayCallbackMessageEx(ZTPLAY_HANDLE h, ZTPlayCrossDayCallback callback, void* user);
/* Modes above; flag 0 makes modes 17..20 show key frames only. */
ZTPLAY_API int ZTPlaySetPlayMode(ZTPLAY_HANDLE h, int mode);
ZTPLAY_API int ZTPlaySetPlayModeEx(ZTPLAY_HANDLE h, int mode, int flag);
ZTPLAY_API int ZTPlayGetPlayMode(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayGetPlayPicSize(ZTPLAY_HANDLE h, int* width, int* height);
ZTPLAY_API int ZTPlayCapturePicture(ZTPLAY_HANDLE h, const char* path);
ZTPLAY_API int ZTPlayCapturePictureToBuf(ZTPLAY_HANDLE h, ZTPlayCaptureBufCallback callback, void* user, int picture_type);
ZTPLAY_API int ZTPlayCapturePictureEx(ZTPLAY_HANDLE h, const _CapturePictureParamEx_* param);
/* Time of the shown picture; 0 for NULL. */
ZTPLAY_API uint64_t ZTPlayGetCurPlayedTime(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetCurPlayedTime(ZTPLAY_HANDLE h, uint64_t time);
ZTPLAY_API int ZTPlaySetCurPlayedTimeEX(ZTPLAY_HANDLE h, uint64_t time);
ZTPLAY_API int ZTPlayOpenSound(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayCloseSound(ZTPLAY_HANDLE h);
/* Volume 0..100. */
ZTPLAY_API int ZTPlaySetPlayVolume_s(ZTPLAY_HANDLE h, int volume);
ZTPLAY_API int ZTPlayGetPlayVolume_s(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetMute_s(ZTPLAY_HANDLE h, bool mute);
ZTPLAY_API signed char ZTPlayGetMute_s(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayOpenPlayFile(ZTPLAY_HANDLE h, const char* path);
/* `list` points to `count` PlayFileListEntry records. */
ZTPLAY_API int ZTPlayOpenPlayFileListEx(ZTPLAY_HANDLE h, const char* list, unsigned long count);
ZTPLAY_API int ZTPlayNewOpenPlayFileListEx(ZTPLAY_HANDLE h, const ZTPlayNewOpenPlayFileListExParam* param);
/* 0, or -1 failure, -2 not found, -3 access error, -4 password needed,
 * -5 an MP4 file of another maker. */
ZTPLAY_API int ZTPlayNewOpenPlayFileListExV1(ZTPLAY_HANDLE h, const ZTPlayNewOpenPlayFileListExParamV1* param);
ZTPLAY_API int ZTPlayClosePlayFile(ZTPLAY_HANDLE h);
/* Zeroes both outputs first. */
ZTPLAY_API int ZTPlayGetPlayFileTimeRange(ZTPLAY_HANDLE h, uint64_t* begin, uint64_t* end);
/* Starts capturing the microphone into talk frames for the talk-frame
 * callback; -1 when the microphone cannot be opened in that format. The
 * talk-frame and level callbacks run on the capture thread and must not
 * call back into the talk instance. */
ZTPLAY_API int ZTPlayStartDualTalk(ZTPLAY_HANDLE h, AudioTalkConfig_t* config);
ZTPLAY_API int ZTPlayStopDualTalk(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayRegisterSetDualCallback(ZTPLAY_HANDLE h, ZTPlayDualCallback callback, void* user);
ZTPLAY_API int ZTPlayAddSyncPlayInstance(ZTPLAY_HANDLE h, ZTPLAY_HANDLE member);
ZTPLAY_API int ZTPlayDelSyncPlayInstance(ZTPLAY_HANDLE h, ZTPLAY_HANDLE member);
/* index 0..35. */
ZTPLAY_API int ZTPlaySetOsdString(ZTPLAY_HANDLE h, int index, const __osd_info_t* osd);
ZTPLAY_API int ZTPlayRemoveOsdstring(ZTPLAY_HANDLE h, int index);
/* 36 entries and 36 flags. */
ZTPLAY_API int ZTPlayGetAllOsdstring(ZTPLAY_HANDLE h, __osd_info_t* entries, bool* used);
ZTPLAY_API int ZTPlayRegisterDrawFun(ZTPLAY_HANDLE h, ZTPlayDrawFun callback, void* user);
ZTPLAY_API int ZTPlayRegisterDrawFun_s(ZTPLAY_HANDLE h, ZTPlayDrawFun callback, void* user, void* extra);
/* Digital zoom area in picture pixels. */
ZTPLAY_API int ZTPlayAdjustViewArea(ZTPLAY_HANDLE h, int left, int right, int top, int bottom);
/* 0 full window, 1 picture proportion, 2 4:3, 3 16:9. */
ZTPLAY_API void ZTPlayRenderActualProportion(ZTPLAY_HANDLE h, int mode);
ZTPLAY_API int ZTPlayStartlocalrecordFile(ZTPLAY_HANDLE h, ZTFILE_INFO* info);
ZTPLAY_API int ZTPlayStartlocalrecord(ZTPLAY_HANDLE h, const char* path, int reserved, int record_at_output);
ZTPLAY_API int ZTPlayStartlocalrecordFileEx(ZTPLAY_HANDLE h, ZTFILE_INFO_EX* info);
ZTPLAY_API int ZTPlayCreatePicbylocalFile(ZTPLAY_HANDLE h, ZTFILE_INFOEx* info);
/* Zeroes both outputs first; the recording's time range when one was open
 * (of the file it ended in). 0, or -1 when frames were lost: a write failed
 * (a full disk; the recording went on in a new file, named like a split
 * file, once there was room again: the first name and
 * "_YYYY-MM-DD-hh-mm-ss" of its first frame in local time) or a file could not be finished. */
ZTPLAY_API int ZTPlayStoplocalrecord(ZTPLAY_HANDLE h, uint64_t* begin, uint64_t* end);
/* This computer's clock minus the camera's (microseconds) while a local
 * recording runs: the least, over the recording's video frames, of the
 * wall-clock time a frame came in minus its time stamp. 0 with the value,
 * -1 before the recording's first frame or on an instance of another kind. */
ZTPLAY_API int ZTPlayGetRecordClockShift(ZTPLAY_HANDLE h, int64_t* shift_us);
ZTPLAY_API int ZTPlaySwitchRecordFile(ZTPLAY_HANDLE h, const char* path, int value);
ZTPLAY_API int ZTPlayGetPosImage(ZTPLAY_HANDLE h);
/* Converts a record file into the format of the target's extension on a
 * task of its own. The status callback gets 10, 20, ... 90 as the frames
 * pass tenths of the time range, 100 once the target is complete on disk,
 * or -1 when the target could not be written (no 100 then, nor after a
 * stop). */
ZTPLAY_API int ZTPlayConvertFileStart(ZTPLAY_HANDLE h, const char* source, const char* target, void* user, ZTPlayConvertStatusCallback status);
ZTPLAY_API int ZTPlay264ToAviStart(ZTPLAY_HANDLE h, const char* source, const char* target, void* user, ZTPlayConvertStatusCallback status);
ZTPLAY_API int ZTPlayConvertFileStop(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlay264ToAviStop(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetCapturePictureCallback(ZTPLAY_HANDLE h, int picture_type, ZTPlayThumbnailCallback callback, void* user);
ZTPLAY_API int ZTPlayGetFrameRate(ZTPLAY_HANDLE h, signed char reserved);
ZTPLAY_API int ZTPlayGetBitRate(ZTPLAY_HANDLE h, signed char reserved);
ZTPLAY_API int ZTPlayFishSetMode(ZTPLAY_HANDLE h, ztFISHEYE_COMB_TYPE_E mode);
ZTPLAY_API int ZTPlayFishControl(ZTPLAY_HANDLE h, _FISH_CONTROL_REQ_S_* request);
/* Drops every queued frame and picture (before a seek or stream switch). */
ZTPLAY_API int ZTPlayClearFrameBuffer(ZTPLAY_HANDLE h);
/* The view (or the picture callback standing for it) is hidden (1) or shown
 * again (0). A live instance decodes nothing while its view is hidden: it
 * keeps the frames since the newest key frame and, once shown, decodes them
 * unshown and shows the last, drawing black until then, so nothing older
 * than the stream's present is shown. Where sound, a decode or sound
 * callback, recording at decoding or a sync group needs every picture, it
 * decodes on as before. 0, or -1 for kinds without it. */
ZTPLAY_API int ZTPlaySetViewHidden(ZTPLAY_HANDLE h, int hidden);
/* 1 while a live instance only keeps the frames it is given (its view
 * hidden and nothing needing every picture, as above): they may reach it
 * late. 0 otherwise. */
ZTPLAY_API int ZTPlayKeepsFramesOnly(ZTPLAY_HANDLE h);
/* Resets the play time and the statistics. */
ZTPLAY_API int ZTPlayClearTime(ZTPLAY_HANDLE h);
ZTPLAY_API void ZTPlayClearFlagEx(ZTPLAY_HANDLE h, _ZTPLAY_FLAG_ flag);
ZTPLAY_API int ZTPlayRegisterBeforeRenderCallback(ZTPLAY_HANDLE h, ZTPlayBeforeRenderCallback callback, void* user);
/* 0 for every kind. */
ZTPLAY_API int ZTPlayWindowInZoomStatus(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayGetKeyFrameCount(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySeekByKeyFrameIndex(ZTPLAY_HANDLE h, int index);
/* Per-frame draw callback, run on the render task while the view draws;
 * the overlay drawing calls below are made from inside it. */
ZTPLAY_API int ZTPlayRegisterSdkwrapperDrawCallback(ZTPLAY_HANDLE h, ZTPlaySdkwrapperDrawCallback callback, void* user);
/* PNG picture for overlays; returns its handle (1..23) or -1. */
ZTPLAY_API int ZTPlayUploadPictureFromMemory(ZTPLAY_HANDLE h, const char* data, int length);
/* Takes no lock: delete a picture from the draw callback or while the
 * instance is stopped, never from another thread while it draws. */
ZTPLAY_API int ZTPlayDeletePicture(ZTPLAY_HANDLE h, int handle);
ZTPLAY_API int ZTPlaySetColor(ZTPLAY_HANDLE h, const zt_color* color);
ZTPLAY_API int ZTPlayDrawLine(ZTPLAY_HANDLE h, const zt_rect* lines, int count);
ZTPLAY_API int ZTPlayDrawRect(ZTPLAY_HANDLE h, const zt_rect* rects, int count);
ZTPLAY_API int ZTPlayDrawSolidRect(ZTPLAY_HANDLE h, const zt_rect* rects, int count, float alpha);
/* Not drawn by any view: both return -1. */
ZTPLAY_API int ZTPlayDrawHollowCircle(ZTPLAY_HANDLE h, const zt_rect* rects, int count);
ZTPLAY_API int ZTPlayDrawText(ZTPLAY_HANDLE h, const char* text, const zt_rect* rect);
ZTPLAY_API int ZTPlayDrawPicture(ZTPLAY_HANDLE h, int handle, const zt_rect* rect, float alpha);
/* Rendered pictures as BMP to a callback (counts as an output, so frames
 * are decoded without a view) and the logo picture. */
ZTPLAY_API int ZTPlayRegisterPictureCallback(ZTPLAY_HANDLE h, const PictureCallbackParam* param);
/* NULL is ignored. */
ZTPLAY_API void ZTPlaySetZoomCallback(ZTPLAY_HANDLE h, const ZTPlayZoomCallbackParam* param);
/* -1 when the callback or the user pointer is NULL. */
ZTPLAY_API int ZTPlayRegisterSetAudioDbCallback(ZTPLAY_HANDLE h, ZTPlayAudioDbCallback callback, void* user);
/* Rendered-picture statistics; -1 for a NULL record. */
ZTPLAY_API int ZTPlayGetFrameInfo(ZTPLAY_HANDLE h, ZTPlayFrameInfo* info);
/* Received-frame statistics (frame rate and bit rate; the rest 0). */
ZTPLAY_API int ZTPlayGetNetFrameInfo(ZTPLAY_HANDLE h, ZTPlayFrameInfo* info);
ZTPLAY_API int ZTPlayRegisterManyCallbacks(ZTPLAY_HANDLE h, const ZTPlayManyCallbacks* callbacks);
/* Frames now in the input queue. */
ZTPLAY_API int ZTPlayGetNetPlayBufNum(ZTPLAY_HANDLE h);

/* ---- Stubs kept for a complete interface ------------------------------- */
ZTPLAY_API int ZTPlayDelPlayWnd(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayRefreshImage(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayHardwareStretch(ZTPLAY_HANDLE h, int on);
ZTPLAY_API int ZTPlaySetPlayVolume(ZTPLAY_HANDLE h, int volume);
ZTPLAY_API int ZTPlayGetPlayVolume(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetMute(ZTPLAY_HANDLE h, bool mute);
ZTPLAY_API int ZTPlayGetMute(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetPlayVolume_bysoft(ZTPLAY_HANDLE h, int volume);
ZTPLAY_API int ZTPlayRegisterDecCallback(ZTPLAY_HANDLE h, void* callback, void* user);
ZTPLAY_API int ZTPlayImageCallback(ZTPLAY_HANDLE h, void* callback, void* user);
ZTPLAY_API int ZTPlaySetRenderEffect(ZTPLAY_HANDLE h, int effect);
ZTPLAY_API int ZTPlayRePaint(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayNSynchroRePaint(ZTPLAY_HANDLE h);
ZTPLAY_API void ZTPlaySetRenderStatus(ZTPLAY_HANDLE h, int status);
ZTPLAY_API int ZTPlayGetAudioCaptureInfo(ZTPLAY_HANDLE h, void* info);
ZTPLAY_API int ZTPlaySetHardWareDecode(ZTPLAY_HANDLE h, int on);
ZTPLAY_API int ZTPlayFishGetChnNums(ZTPLAY_HANDLE h);
ZTPLAY_API void ZTUseWaterMarkDecorder(ZTPLAY_HANDLE h, int on);
ZTPLAY_API int ZTShowWaterMark(ZTPLAY_HANDLE h, int on);
/* Not implemented: always -1. */
ZTPLAY_API int ZTPlaySetPlayPicSize(ZTPLAY_HANDLE h, int width, int height);
ZTPLAY_API int ZTPlayGetPlayWnd(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayOpenPlayFileList(ZTPLAY_HANDLE h, const char* paths, unsigned long count);
ZTPLAY_API int ZTPlayGetImageiBpp(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayGetTotalFrames(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayGetListFrameNum(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetMicPlayVolume(ZTPLAY_HANDLE h, int volume);
ZTPLAY_API int ZTPlayGetMicPlayVolume(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlaySetMicMute(ZTPLAY_HANDLE h, bool mute);
ZTPLAY_API int ZTPlayGetMicMute(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayCapturePictureBuf(ZTPLAY_HANDLE h, void* buffer, int length);
ZTPLAY_API int ZTPlayCapturePictureCallUser(ZTPLAY_HANDLE h, void* callback, void* user);
ZTPLAY_API int ZTPlayGetLastError(ZTPLAY_HANDLE h);
ZTPLAY_API int ZTPlayGetCurrentFrameNo(ZTPLAY_HANDLE h);

#ifdef __cplusplus
}
static_assert(sizeof(ZTPlayManyCallbacks) == 2024, "callback block is 2024 bytes");
static_assert(sizeof(ZTPlayWndExParam) == 260, "window options are 260 bytes");
static_assert(sizeof(ZTPlayZoomCallbackParam) == 16, "zoom callback record is 16 bytes");
static_assert(sizeof(_CapturePictureParamEx_) == 512, "capture request is 512 bytes");
static_assert(sizeof(ZTPlayGetFileInfoParam) == 376, "file information record is 376 bytes");
static_assert(sizeof(PlayFileListEntry) == 296, "file list entry is 296 bytes");
static_assert(sizeof(PlayFileListEntryEx) == 616, "file list entry is 616 bytes");
static_assert(sizeof(PlayFileListEntryV1) == 1376, "file list entry is 1376 bytes");
static_assert(sizeof(ZTPlayNewOpenPlayFileListExParamV1) == 272, "file list parameters are 272 bytes");
#endif

#endif
