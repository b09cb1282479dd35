/*
 * Small OpenGL helpers and the drawable/program records of the player's
 * OpenGL views. The ZT_COMMON_ functions work on whatever GL context is
 * current on the calling thread; they report failures on standard error and
 * still return the object name so callers can clean up uniformly.
 * GL enums and names are passed as plain unsigned ints to keep GL headers out
 * of the users of this header.
 */
#ifndef ZT_OPENGL_COMMON_H
#define ZT_OPENGL_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

/* Drawable kinds; also select the shader program. */
enum {
    ZT_TEXTURE_YUV = 0,   /* three single-channel textures */
    ZT_TEXTURE_RGBA = 1,  /* one RGBA picture */
    ZT_TEXTURE_SOLID = 2  /* colour only */
};

/* Vertex data of one drawable: 64 lines or 32 rectangles at most. */
#define ZT_TEXTURE_MAX_FLOATS 256

typedef struct zt_texture {
    int type_;
    bool init_;
    int count_;
    unsigned textures_[3];
    float r_, g_, b_, a_;
    unsigned mode_;
    int element_count_;
    int element_loop_count_;
    int point_count_; /* bytes of point_data_ in use */
    float point_data_[ZT_TEXTURE_MAX_FLOATS];
    bool vertex_changed_;
    bool enable_blend_;
    bool texture_rgba_uploaded_;
    bool transform_changed_;
    float transform_[16]; /* column-major */
} zt_texture;

typedef struct zt_shader {
    int type_;
    unsigned vertex_buffer_;
    unsigned vertex_array_;
    unsigned program_;
    float r_, g_, b_, a_;
    float rgba_vertex_[16];
    bool reset_status_;
} zt_shader;

/* Sets a drawable and a program record to their initial state (no GL calls). */
void zt_texture_init(zt_texture* t, int type);
void zt_shader_init(zt_shader* s, int type);
/* First use of a drawable: GL state and its textures (context current). */
void zt_texture_prepare(zt_texture* t);
/* The common draw step: uploads changed vertices, builds the program on first
 * use, passes uniforms and draws. Nothing is drawn without vertices, buffer
 * or program. */
void zt_texture_draw(zt_texture* t, zt_shader* s);
/* Deletes the GL objects (context current); names become 0. */
void zt_texture_release(zt_texture* t);
void zt_shader_release(zt_shader* s);
/* Builds the program of a drawable type; 0 on failure. */
unsigned create_and_setup_program(int type);
/* The fragment shader of the YUV views (three planes, full range). */
const char* zt_yuv_fragment_source();

/* The last frame a view drew, kept only while read-back is on. */
struct zt_read_back {
    bool on = false;
    std::vector<uint8_t> frame;
    int width = 0;
    int height = 0;
    /* Switching it off drops the kept frame. */
    void enable(bool yes);
    /* False until a frame has been kept. */
    bool read(std::vector<uint8_t>& rgba, int& w, int& h) const;
};

#ifdef __cplusplus
extern "C" {
#endif

char* ZT_COMMON_LoadFile(const char* path, long offset, size_t length, const char* mode);
unsigned ZT_COMMON_CreateShader(const char* source, unsigned type);
unsigned ZT_COMMON_CreateProgram(unsigned vertex, unsigned fragment);
unsigned ZT_COMMON_CreateTexture(unsigned unit, unsigned target, int wrap, int filter);
unsigned ZT_COMMON_CreateBuffer(unsigned target, long size, const void* data);
unsigned ZT_COMMON_CreateFBO(unsigned texture, unsigned target, unsigned attachment);
void* ZT_COMMON_CreateNativeDisplay(void);
void ZT_COMMON_DestroyNativeDisplay(void);
void ZT_COMMON_DestroyNativeWindow(void* p);
void ZT_COMMON_DestroyShader(unsigned shader);
void ZT_COMMON_DestroyProgram(unsigned program);
void ZT_COMMON_DestroyTexture(unsigned texture);
void ZT_COMMON_DestroyBuffer(unsigned buffer);
void ZT_COMMON_DestroyFBO(unsigned fbo);

#ifdef __cplusplus
}
#endif

#endif
