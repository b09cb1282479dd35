/*
 * Decides whether a GL context is better served by dewarping on the CPU, and draws a frame that
 * way. Draw passes the decoded YUV planes to the engine, turns its result into RGBA, uploads that
 * to a private texture and blits it into the framebuffer the caller has bound for drawing. The
 * buffers, texture and framebuffer object live on between calls, so later calls need the same GL
 * context current as the first.
 */
#include "Video/fisheye/fish_cpu_view.h"

#include <cstdlib>
#include <cstring>

// Has to come before the GL headers, which otherwise leave out the prototypes of calls such as
// glGenFramebuffers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <libyuv.h>

#include "Video/fisheye/fishEye.h"

namespace {

bool software_renderer()
{
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!r)
        return true; // no renderer to ask: nothing to gain from its shaders
    return std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe") || std::strstr(r, "Software Rasterizer") ||
           std::strstr(r, "swrast");
}

} // namespace

bool FishCpuView::Wanted()
{
    // -1 means undecided. The answer is kept, so a later change of the environment variable has no
    // effect; a value other than "gl" or "raster" falls through to the renderer test.
    if (wanted_ < 0) {
        const char* force = std::getenv("ZT_PLAY_RENDER");
        if (force && std::strcmp(force, "gl") == 0)
            wanted_ = 0;
        else if (force && std::strcmp(force, "raster") == 0)
            wanted_ = 1;
        else
            wanted_ = software_renderer() ? 1 : 0;
    }
    return wanted_ == 1;
}

bool FishCpuView::Draw(void* engine, const __ZT_DEC_FRAME_S__* picture, int w, int h)
{
    if (!engine || !picture || w <= 0 || h <= 0)
        return false;
    ztFISH_PLANES_S in{};
    in.data[0] = picture->pY;
    in.data[1] = picture->pU;
    in.data[2] = picture->pV;
    in.pitch[0] = int32_t(picture->PitchY);
    in.pitch[1] = in.pitch[2] = int32_t(picture->PitchUV);
    in.width = int32_t(picture->Width);
    in.height = int32_t(picture->Height);
    const size_t n = size_t(w) * size_t(h);
    // The output chroma planes are as large as luma (4:4:4): 640 x 480 gives 307200 bytes per
    // plane.
    y_.resize(n);
    u_.resize(n);
    v_.resize(n);
    ztFISH_PLANES_S out{};
    out.data[0] = y_.data();
    out.data[1] = u_.data();
    out.data[2] = v_.data();
    out.pitch[0] = out.pitch[1] = out.pitch[2] = w;
    out.width = w;
    out.height = h;
    if (!fishEyeCorrectPlanes(engine, &in, &out))
        return false;
    // RGBA bytes, bottom row first as GL counts rows.
    rgba_.resize(n * 4);
    // The negative height makes libyuv flip the picture. Its ABGR names a little-endian word, so
    // the bytes lie in memory as R, G, B, A, which is what GL_RGBA with GL_UNSIGNED_BYTE reads.
    libyuv::I444ToABGR(y_.data(), w, u_.data(), w, v_.data(), w, rgba_.data(), w * 4, w, -h);

    GLint draw_fbo = 0, read_fbo = 0, bound = 0, unit = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
    // Read before switching to unit 0, because the 2D texture binding saved next belongs to the
    // active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (!texture_) {
        glGenTextures(1, &texture_);
        glGenFramebuffers(1, &fbo_);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // width_ and height_ start at 0, so the first call allocates too; a later call does so when
    // the size changes.
    if (w != width_ || h != height_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(fbo_));
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        width_ = w;
        height_ = h;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(fbo_));
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fbo));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_fbo));
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glActiveTexture(GLenum(unit));
    return true;
}
