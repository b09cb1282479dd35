/*
 * Records shared by the player's C interface, its play instances and the
 * video decode and render paths: overlay geometry, OSD entries, picture and
 * capture callbacks and the many-callbacks block.
 *
 * Kept apart from the exported function list so the decoder and renderer
 * code does not depend on the whole interface.
 */
#ifndef ZT_RENDER_TYPES_H
#define ZT_RENDER_TYPES_H

#include <stdint.h>

#include "zt_frame.h"

#ifdef __cplusplus
#include <vector>
extern "C" {
#endif

/* Overlay geometry in fractions of the view: 0.0 left/top, 1.0 right/bottom,
 * y grows downwards. A rectangle is left, top, right, bottom; a line is
 * start x, start y, end x, end y. */
typedef struct zt_rect {
    float left;
    float top;
    float right;
    float bottom;
} zt_rect;

/* Colour components 0.0 to 1.0. */
typedef struct zt_color {
    float r;
    float g;
    float b;
} zt_color;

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

/* One on-screen text entry. */
typedef struct __osd_info_t {
    char font[24];       /* font name, zero-terminated */
    int32_t font_size;   /* points */
    int32_t reserved;    /* carried, not interpreted */
    uint8_t r, g, b;     /* text colour 0..255 */
    RECT rect;           /* text box in view pixels */
    char text[128];      /* UTF-8, zero-terminated */
} __osd_info_t;

/* Fisheye display layouts 0..40; 41 shows the picture undewarped. */
typedef enum ztFISHEYE_COMB_TYPE_E {
    ztFISHEYE_COMB_NONE = 41,
    ztFISHEYE_COMB_BUTT = 0x7FFFFFFF
} ztFISHEYE_COMB_TYPE_E;

/* One fisheye control request; defined with the fisheye engine. */
struct _FISH_CONTROL_REQ_S_;
typedef struct _FISH_CONTROL_REQ_S_ _FISH_CONTROL_REQ_S_;

/* What a client picture callback receives for each rendered picture: a
 * complete image file (a top-down 24-bit BMP) valid during the call. */
typedef struct PICTURE_RENDER_INFO {
    unsigned char* data;
    int32_t length;
    uint64_t value; /* the frame's wall-clock time, microseconds */
} PICTURE_RENDER_INFO;

typedef void (*ZTPlayPictureCallback)(PICTURE_RENDER_INFO* info, void* user);

typedef struct PictureCallbackParam {
    ZTPlayPictureCallback callback;
    void* user;
    const char* bmp; /* logo picture as a BMP file image, may be null */
    int32_t bmp_length;
} PictureCallbackParam;

typedef struct ZTPlayZoomCallbackParam {
    void (*callback)(void* user);
    void* user;
} ZTPlayZoomCallbackParam;

/* Where a snapshot goes (the part the snapshot writer reads). */
typedef void (*ZTPlayCaptureBufferCallback)(unsigned char* data, unsigned length, int picture_type, void* user);
typedef void (*ZTPlayThumbnailCallback)(void* data, int length, uint64_t time, void* user);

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

typedef struct _CAPTURE_CALLBACK_PARAM_ {
    int32_t mode; /* ZT_CAPTURE_TO_* */
    union {
        ZTPlayCaptureBufferCallback buffer_callback;
        ZTPlayThumbnailCallback thumbnail_callback;
        const char* path; /* mode 3 */
    };
    void* user;
    int32_t picture_type; /* ZT_PICTURE_* */
    uint64_t value;       /* picture time (mode 2) */
} _CAPTURE_CALLBACK_PARAM_;

/* A pending capture request: 512 bytes beginning with the file path. */
typedef struct _CAPTURE_PICTURE_INFO_ {
    char data[512];
} _CAPTURE_PICTURE_INFO_;

/* The client decodes a frame itself: writes an I420 picture into the
 * buffer laid out as a __ZT_PICTURE_S__ and returns 0. */
typedef int (*ZTPlayVideoDecodeCallback)(__ZT_FRAME_S__* frame, unsigned char* picture, void* user);
typedef int (*ZTPlayAudioDecodeCallback)(unsigned char* in, unsigned char* out, void* user);
typedef int (*ZTPlayPcmCallback)(unsigned char* frame, void* user);

#ifdef __cplusplus
}
/* Called before a picture is rendered: 0 done, 1 render it, other: failure. */
typedef int (*ZTPlayVideoRenderCallback)(__ZT_PICTURE_S__* picture, void* user,
                                         std::vector<_CAPTURE_PICTURE_INFO_*>* requests);
#else
typedef int (*ZTPlayVideoRenderCallback)(__ZT_PICTURE_S__* picture, void* user, void* requests);
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ZT_MANY_CALLBACKS_SIZE 2024

/* The record of ZTPlayRegisterManyCallbacks (zero-filled by the caller). */
typedef struct ZTPlayManyCallbacks {
    void* user;
    ZTPlayVideoDecodeCallback video_decode;
    ZTPlayVideoRenderCallback video_render;
    ZTPlayAudioDecodeCallback audio_decode;
    ZTPlayPcmCallback pcm;
    char reserved[ZT_MANY_CALLBACKS_SIZE - 5 * sizeof(void*)];
} ZTPlayManyCallbacks;

#ifdef __cplusplus
}
static_assert(sizeof(ZTPlayManyCallbacks) == ZT_MANY_CALLBACKS_SIZE, "many-callbacks block is 2024 bytes");
static_assert(sizeof(ZTPlayZoomCallbackParam) == 16, "zoom callback record is 16 bytes");
static_assert(sizeof(_CAPTURE_PICTURE_INFO_) == 512, "capture request is 512 bytes");
#endif

#endif
