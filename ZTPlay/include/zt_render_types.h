/*
 * Records of the video render and snapshot paths that the C interface does
 * not carry: the view rectangle, where a snapshot goes and the pending
 * capture requests. Everything the client sees comes from ZTPlay.h.
 */
#ifndef ZT_RENDER_TYPES_H
#define ZT_RENDER_TYPES_H

#include <stdint.h>

#include "ZTPlay.h"
#include "zt_frame.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZT_HAVE_RECT
#define ZT_HAVE_RECT
typedef struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} RECT;
#endif

#define ZT_OSD_MAX 36

enum {
    ZT_CAPTURE_TO_BUFFER = 1,    /* buffer callback with the picture type */
    ZT_CAPTURE_TO_THUMBNAIL = 2, /* thumbnail callback with the picture time */
    ZT_CAPTURE_TO_FILE = 3
};

enum {
    ZT_PICTURE_BMP = 0,
    ZT_PICTURE_PNG = 1,
    ZT_PICTURE_JPEG = 2, /* any other image file type */
    ZT_PICTURE_RGB24 = 3,
    ZT_PICTURE_YUV420 = 4
};

/* Where a snapshot goes (the part the snapshot writer reads). */
typedef struct _CAPTURE_CALLBACK_PARAM_ {
    int32_t mode; /* ZT_CAPTURE_TO_* */
    union {
        ZTPlayCaptureBufCallback buffer_callback;
        ZTPlayThumbnailCallback thumbnail_callback;
        const char* path; /* mode 3 */
    };
    void* user;
    int32_t picture_type; /* ZT_PICTURE_* */
    uint64_t value;       /* picture time (mode 2) */
} _CAPTURE_CALLBACK_PARAM_;

/* A pending capture request: 512 bytes beginning with the file path. */
struct _CAPTURE_PICTURE_INFO_ {
    char data[512];
};
typedef struct _CAPTURE_PICTURE_INFO_ _CAPTURE_PICTURE_INFO_;

#ifdef __cplusplus
}
#endif

#endif
