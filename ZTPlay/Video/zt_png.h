// PNG pictures for overlays, decoded from memory with libpng.
#pragma once

#include <cstddef>

class zt_png {
public:
    static int load_dll(const char* path);
    static int unload_dll();

    // Decodes a PNG into one heap block (free with delete[]): `head_size`
    // bytes of head, a __ZT_DEC_FRAME_S__ at its start, then the rows as
    // 8-bit RGBA (every layout is converted: palette, grey, 16-bit, with
    // or without transparency). Null when the data is not a usable PNG.
    static unsigned char* read_from_memory(const char* data, int length, int head_size);

    static bool s_png_init_success;

    // Largest picture accepted; an overlay bigger than this is bad input.
    static const unsigned kMaxSide = 8192;
};
