/*
 * Fisheye control requests of ZTPlayFishControl.
 *
 * A request carries a PTZ button, a mouse event in the view or an event such
 * as a snapshot; the player passes it unchanged to the fisheye engine of the
 * instance's view. Positions are fractions (0..1) of the view's width and
 * height from its top-left corner. The engine writes the view's size in
 * pixels back into width and height (and, for event 2, the current view into
 * u.event.viewOut).
 */
#ifndef ZT_FISHEYE_H
#define ZT_FISHEYE_H

#include <stdbool.h>
#include <stdint.h>

#include "ZTPlay.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Request kinds. */
enum { ZT_FISH_REQ_PTZ = 0, ZT_FISH_REQ_MOUSE = 1, ZT_FISH_REQ_EVENT = 2 };

/* PTZ operations (held while start is true; a request with start false ends it). */
enum {
    ZT_FISH_PTZ_LEFT = 0, ZT_FISH_PTZ_RIGHT = 1, ZT_FISH_PTZ_UP = 2, ZT_FISH_PTZ_DOWN = 3,
    ZT_FISH_PTZ_UP_LEFT = 4, ZT_FISH_PTZ_UP_RIGHT = 5, ZT_FISH_PTZ_DOWN_LEFT = 6, ZT_FISH_PTZ_DOWN_RIGHT = 7,
    ZT_FISH_PTZ_ZOOM_IN = 8, ZT_FISH_PTZ_ZOOM_OUT = 9, ZT_FISH_PTZ_SCAN = 10
};

/* Mouse events. */
enum {
    ZT_FISH_MOUSE_MOVE = 0, ZT_FISH_MOUSE_WHEEL = 1, ZT_FISH_MOUSE_DOWN = 2, ZT_FISH_MOUSE_UP = 3,
    ZT_FISH_MOUSE_DBLCLICK = 4, ZT_FISH_MOUSE_RIGHT_DBLCLICK = 5
};

/* Events: 0 snapshot request (recorded only), 1 preview toggle, 2 query the current view. */
enum { ZT_FISH_EVENT_SNAPSHOT = 0, ZT_FISH_EVENT_PREVIEW = 1, ZT_FISH_EVENT_CURRENT_VIEW = 2 };

typedef int32_t ztFISH_SNAPSHOT_E;

struct _FISH_CONTROL_REQ_S_ {
    int32_t view;   /* the view a snapshot is for */
    int32_t kind;   /* ZT_FISH_REQ_* */
    int32_t width;  /* written back: the view's size in pixels */
    int32_t height;
    union {
        struct {
            int32_t operation; /* ZT_FISH_PTZ_* */
            float speed;       /* 1.0 turns a view 0.1 degree per drawn picture */
            float k;           /* zoom direction: > 0 in, < 0 out */
            bool start;
        } ptz;
        struct {
            int32_t event; /* ZT_FISH_MOUSE_* */
            float x, y;    /* 0..1 of the view from its top-left */
            float delta;   /* wheel: zoom factor */
        } mouse;
        struct {
            int32_t event; /* ZT_FISH_EVENT_* */
            bool flag;
            ztFISH_SNAPSHOT_E snapType;
            char path[256];
            uint8_t viewOut; /* answer of ZT_FISH_EVENT_CURRENT_VIEW */
        } event;
    } u;
};

#ifdef __cplusplus
}
#endif

#endif
