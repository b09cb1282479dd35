/*
 * Encodes packed B, G, R pixels as PNG, JPEG or JPEG 2000 and makes such pixels from I420
 * pictures. zt_save_image picks the output: both in-memory modes encode a PNG and hand it to a
 * callback, while file mode goes to one of three writers by picture type and file name. The two
 * PNG entry points share encode_png and differ only in where its bytes go. libpng and libjpeg
 * report errors by a long jump back into the encoder, OpenJPEG by return values. A file writer
 * that fails while encoding or closing removes its output.
 */
#include "Video/zt_snapshot.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <jpeglib.h>
#include <libyuv/convert_argb.h>
#include <openjpeg.h>
#include <png.h>

namespace {

// The cap also bounds the arithmetic: a row takes at most 32768 * 3 = 98304 bytes, but a whole
// picture can reach 3,221,225,472, more than an int holds, so offsets into the pixels are computed
// in size_t.
bool valid_size(int w, int h) { return w > 0 && h > 0 && w <= 32768 && h <= 32768; }

void png_write_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Needed although it does nothing: given a null flush function, libpng falls back to its own,
// which treats the I/O pointer as a FILE, and here that pointer is a vector.
void png_flush_nothing(png_structp) {}

// Encodes to a memory buffer or to a FILE.
bool encode_png(const uint8_t* bgr, int w, int h, std::vector<uint8_t>* mem, FILE* file)
{
    if (!bgr || !valid_size(w, h))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng errors in the calls below jump back here. The file, if there is one, stays open for
    // the caller to close.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (mem)
        png_set_write_fn(png, mem, png_write_to_vector, png_flush_nothing);
    else
        png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png); // our pixels are B, G, R
    for (int r = 0; r < h; ++r)
        png_write_row(png, const_cast<png_bytep>(bgr + size_t(r) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct JpegError {
    // Must stay the first member: jpeg_fail gets only a pointer to this part and casts it to the
    // whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
void jpeg_fail(j_common_ptr cinfo)
{
    // libjpeg requires that an error_exit handler not return; its default one ends the process.
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

} // namespace

bool zt_encode_png(const uint8_t* bgr, int width, int height, std::vector<uint8_t>& out)
{
    // libpng appends piece by piece, so after a failure part of a PNG may be left in out; only the
    // result tells whether it is whole.
    out.clear();
    return encode_png(bgr, width, height, &out, nullptr);
}

bool zt_write_png_file(const char* path, const uint8_t* bgr, int width, int height)
{
    if (!path)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = encode_png(bgr, width, height, nullptr, f);
    // fclose comes first in the expression so that it runs even after a failed encode. Its result
    // counts because buffered bytes may be written only here, for example onto a full disk.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::remove(path);
    return ok;
}

bool zt_write_jpeg_file(const char* path, const uint8_t* bgr, int width, int height, int quality)
{
    if (!path || !bgr || !valid_size(width, height))
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        std::remove(path);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    // A libjpeg-turbo extension that takes B, G, R rows as they are. It must be set before
    // jpeg_set_defaults, which derives the file's colour space from it.
    cinfo.in_color_space = JCS_EXT_BGR;
    // Defaults are baseline sequential Huffman (SOF0): the form every
    // viewer opens.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the row
    // index.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgr + size_t(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(f) != 0) {
        std::remove(path);
        return false;
    }
    return true;
}

bool zt_write_jp2_file(const char* path, const uint8_t* bgr, int width, int height)
{
    if (!path || !bgr || !valid_size(width, height))
        return false;
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof parms);
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = width;
        p.h = height;
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    const size_t n = size_t(width) * height;
    // OpenJPEG wants one plane per component in R, G, B order: pixel 1 occupies bytes 3 to 5, so
    // red comes from byte 5, green from 4 and blue from 3.
    for (size_t i = 0; i < n; ++i) {
        image->comps[0].data[i] = bgr[i * 3 + 2];
        image->comps[1].data[i] = bgr[i * 3 + 1];
        image->comps[2].data[i] = bgr[i * 3 + 0];
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0; // lossless
    params.cp_disto_alloc = 1;
    params.tcp_mct = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_stream_t* stream = nullptr;
    bool ok = codec && opj_setup_encoder(codec, &params, image);
    if (ok) {
        // OPJ_FALSE opens the stream for writing. Each later step runs only if the one before it
        // succeeded.
        stream = opj_stream_create_default_file_stream(path, OPJ_FALSE);
        ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
             opj_end_compress(codec, stream);
    }
    // Destroying the stream closes its file, so this precedes the removal below.
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        std::remove(path);
    return ok;
}

bool zt_path_is_jpeg(const char* path)
{
    if (!path)
        return false;
    // Only the text after the last dot counts: "a.JPG" matches, "a.jpg.png" does not, nor does a
    // name without a dot.
    const char* dot = std::strrchr(path, '.');
    return dot && (strcasecmp(dot + 1, "jpg") == 0 || strcasecmp(dot + 1, "jpeg") == 0);
}

bool zt_save_image(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                   const unsigned char* bgr)
{
    if (!picture || !bgr)
        return false;
    const int w = static_cast<int>(picture->Width), h = static_cast<int>(picture->Height);
    switch (request.mode) {
    case ZT_CAPTURE_TO_BUFFER:
    case ZT_CAPTURE_TO_THUMBNAIL: {
        // Lives only until this case returns, so a callback that needs the bytes later must copy
        // them.
        std::vector<uint8_t> png;
        if (!zt_encode_png(bgr, w, h, png))
            return false;
        if (request.mode == ZT_CAPTURE_TO_BUFFER) {
            if (!request.buffer_callback)
                return false;
            request.buffer_callback(png.data(), static_cast<unsigned>(png.size()), request.picture_type,
                                    request.user);
        } else {
            if (!request.thumbnail_callback)
                return false;
            request.thumbnail_callback(png.data(), static_cast<int>(png.size()), request.value, request.user);
        }
        return true;
    }
    case ZT_CAPTURE_TO_FILE:
        if (request.picture_type == ZT_PICTURE_JPEG) {
            // The name decides within this type: "shot.jpeg" becomes baseline JPEG at the default
            // quality of 90, "shot.png" becomes JPEG 2000. A null path falls through to the JPEG
            // 2000 writer, which refuses it.
            if (zt_path_is_jpeg(request.path))
                return zt_write_jpeg_file(request.path, bgr, w, h);
            return zt_write_jp2_file(request.path, bgr, w, h);
        }
        return zt_write_png_file(request.path, bgr, w, h);
    default:
        return false;
    }
}

bool zt_i420_to_bgr(const __ZT_DEC_FRAME_S__* p, std::vector<uint8_t>& bgr)
{
    if (!p || !p->pY || !p->pU || !p->pV || !valid_size(int(p->Width), int(p->Height)))
        return false;
    // Rows are unpadded: a 5 x 3 picture takes 45 bytes with a stride of 15, whatever the source
    // pitches are. Input refused above leaves bgr as it was.
    bgr.resize(size_t(p->Width) * p->Height * 3);
    return libyuv::I420ToRGB24(p->pY, int(p->PitchY), p->pU, int(p->PitchUV), p->pV, int(p->PitchUV), bgr.data(),
                               int(p->Width) * 3, int(p->Width), int(p->Height)) == 0;
}
