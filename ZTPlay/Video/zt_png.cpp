/*
 * Turns PNG bytes held in memory into one heap block laid out as a frame head, RGBA rows and a
 * table of row pointers. Decoding is refused until load_dll has set the shared success flag, which
 * unload_dll leaves set. libpng pulls its input through a cursor over the caller's buffer. Its
 * errors jump back into read_from_memory, which frees what was built so far and returns null.
 */
#include "Video/zt_png.h"
#include "Base/zt_play_log.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

#include "zt_frame.h"

bool zt_png::s_png_init_success = false;

int zt_png::load_dll(const char*)
{
    s_png_init_success = true;
    return 0;
}

int zt_png::unload_dll() { return 0; }

namespace {

struct Cursor {
    const unsigned char* data;
    size_t length;
    size_t pos;
};

void png_read_data(png_structp png, png_bytep out, png_size_t count)
{
    Cursor* c = static_cast<Cursor*>(png_get_io_ptr(png));
    // Written as a subtraction so it cannot wrap: pos never exceeds length. png_error does not
    // return, so the copy below is never reached with too large a count.
    if (count > c->length - c->pos)
        png_error(png, "read past the end of the PNG data");
    std::memcpy(out, c->data + c->pos, count);
    c->pos += count;
}

// Keeps libpng from printing its warnings to stderr.
void png_quiet_warning(png_structp, png_const_charp) {}

} // namespace

unsigned char* zt_png::read_from_memory(const char* data, int length, int head_size)
{
    // The signature check reads eight bytes, so shorter or negative lengths must be rejected
    // first.
    if (!data || length < 8 || head_size < int(sizeof(__ZT_DEC_FRAME_S__)) || !s_png_init_success ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(data), 0, 8) != 0)
        return nullptr;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_quiet_warning);
    if (!png) {
        ZTPLAY_LOG_AT(zt::kLogError, "%s", "Couldn't allocate memory for PNG file or incompatible PNG dll");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        ZTPLAY_LOG_AT(zt::kLogError, "%s", "Couldn't create image information for PNG file");
        return nullptr;
    }
    // Starts at 0 because png_sig_cmp consumed nothing and libpng reads the signature again
    // itself.
    Cursor cursor{reinterpret_cast<const unsigned char*>(data), size_t(length), 0};
    // Assigned after setjmp, so it must be volatile for the error path to see its current value;
    // it is still null if the failure comes earlier.
    unsigned char* volatile block = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] block;
        ZTPLAY_LOG_AT(zt::kLogError, "%s", "Error reading the PNG file.");
        return nullptr;
    }
    png_set_read_fn(png, &cursor, png_read_data);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
    // Overlays are drawn as RGBA: bring every layout to 8-bit RGBA here so
    // the view can upload rows as they are.
    if (depth == 16)
        png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (depth < 8 && color != PNG_COLOR_TYPE_GRAY)
        png_set_packing(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER); // no effect when alpha exists
    png_set_interlace_handling(png);
    // From here the getters report the converted layout, which the check below relies on.
    png_read_update_info(png, info);

    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const unsigned channels = png_get_channels(png, info);
    const size_t row = png_get_rowbytes(png, info);
    if (channels != 4 || width == 0 || height == 0 || row != size_t(width) * 4)
        png_error(png, "unexpected PNG layout");

    // Row pointers follow the rows, aligned for pointers.
    const size_t pointers_at = (size_t(head_size) + size_t(height) * row + 7) & ~size_t(7);
    // With head_size 200 and a 1 x 1 picture, the row ends at 204, the pointer table starts at 208
    // and the total is 216 with 8-byte pointers.
    const size_t total = pointers_at + size_t(height) * sizeof(png_bytep);
    block = new (std::nothrow) unsigned char[total];
    if (!block) {
        png_destroy_read_struct(&png, &info, nullptr);
        ZTPLAY_LOG_AT(zt::kLogError, "%s", "Out of memory");
        return nullptr;
    }
    // Head fields not set at the end stay zero.
    std::memset(block, 0, head_size);
    unsigned char* rows = block + head_size;
    png_bytep* pointers = reinterpret_cast<png_bytep*>(block + pointers_at);
    for (png_uint_32 r = 0; r < height; ++r)
        pointers[r] = rows + size_t(r) * row;
    png_read_image(png, pointers);
    // Input cut off after the last row still fails here and discards the picture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    __ZT_DEC_FRAME_S__* head = reinterpret_cast<__ZT_DEC_FRAME_S__*>(block);
    head->pY = rows;
    head->Width = width;
    head->Height = height;
    head->PitchY = static_cast<uint32_t>(row);
    head->HasAlpha = 1;
    return block;
}
