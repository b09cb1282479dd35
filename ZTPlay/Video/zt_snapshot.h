// Snapshot encoding: packed 24-bit pixels to PNG (memory or file),
// baseline JPEG and JPEG 2000 files.
//
// Pixels are B, G, R bytes per pixel, rows top-down without padding: the
// layout libyuv's I420ToRGB24 writes, which is how every caller makes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zt_frame.h"
#include "zt_render_types.h"

bool zt_encode_png(const uint8_t* bgr, int width, int height, std::vector<uint8_t>& out);
bool zt_write_png_file(const char* path, const uint8_t* bgr, int width, int height);
bool zt_write_jpeg_file(const char* path, const uint8_t* bgr, int width, int height, int quality = 90);
bool zt_write_jp2_file(const char* path, const uint8_t* bgr, int width, int height);

// The file form a picture of type 2 ("any other image") gets from its
// name: baseline JPEG for ".jpg"/".jpeg" (any case), JPEG 2000 otherwise.
bool zt_path_is_jpeg(const char* path);

// The renderers' snapshot writer. Modes 1 and 2 hand a PNG in memory to
// the callback; mode 3 writes the file. False for an unknown mode or a
// failure.
bool zt_save_image(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                   const unsigned char* bgr);

// Converts an I420 picture (odd sizes with (w + 1) / 2 chroma) to B, G, R
// pixels; false on bad input.
bool zt_i420_to_bgr(const __ZT_DEC_FRAME_S__* picture, std::vector<uint8_t>& bgr);
