/*
 * Overlay geometry shared by the player and its callers. Coordinates are
 * fractions of the view: 0.0 is the left or top edge, 1.0 the right or
 * bottom edge, y grows downwards. A rectangle is left, top, right, bottom;
 * a line is start x, start y, end x, end y. Colour components are 0.0-1.0.
 */
#ifndef ZT_DRAW_TYPES_H
#define ZT_DRAW_TYPES_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zt_rect {
    float left;
    float top;
    float right;
    float bottom;
} zt_rect;

typedef struct zt_color {
    float r;
    float g;
    float b;
} zt_color;

#ifdef __cplusplus
}
#endif

#endif
