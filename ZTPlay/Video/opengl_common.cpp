/*
 * Draws the player's GL views from two records: a drawable holds vertices, colour, transform and
 * textures, while a program record holds the linked program, its vertex array and its buffer. A
 * drawable is initialised without GL, prepared once with a context current, then drawn repeatedly.
 * The draw step creates GL objects when they are first needed and resends vertices or uniforms
 * when a flag or a comparison shows a change. Releasing a record resets its names, so it can be
 * used with GL again. The C wrappers at the end load files and create or delete single GL objects,
 * and share no state with the records.
 */
#include "Video/opengl_common.h"
#include "Base/zt_play_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Four vertices {x, y, s, t} covering the viewport as one fan.
const float kFullQuad[16] = {-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 1.0f, 1.0f,
                             1.0f,  1.0f,  1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f};

const char* const kVertexYuv = "#version 150\n"
                               "in vec2 position;\n"
                               "in vec2 texcoord;\n"
                               "uniform mat4 transform;\n"
                               "out vec2 v_texcoord;\n"
                               "void main() {\n"
                               "    gl_Position = transform * vec4(position, 0.0, 1.0);\n"
                               "    v_texcoord = texcoord;\n"
                               "}\n";

// Chroma is centred by taking off 0.5, so u = v = 0.5 in the textures gives a grey equal to y.
// With y = 0.5 and v = 1.0, red becomes 0.5 + 1.403 * 0.5 = 1.2015, which a normalised colour
// buffer clamps to 1.
const char* const kFragmentYuv = "#version 150\n"
                                 "in vec2 v_texcoord;\n"
                                 "uniform sampler2D s_textureY;\n"
                                 "uniform sampler2D s_textureU;\n"
                                 "uniform sampler2D s_textureV;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() {\n"
                                 "    float y = texture(s_textureY, v_texcoord).r;\n"
                                 "    float u = texture(s_textureU, v_texcoord).r - 0.5;\n"
                                 "    float v = texture(s_textureV, v_texcoord).r - 0.5;\n"
                                 "    fragColor = vec4(y + 1.403 * v, y - 0.344 * u - 0.714 * v, y + 1.770 * u, 1.0);\n"
                                 "}\n";

// Overlays are given in view fractions with y growing downwards.
const char* const kVertexRgba = "#version 150\n"
                                "in vec2 position;\n"
                                "in vec2 texcoord;\n"
                                "out vec2 v_texcoord;\n"
                                "void main() {\n"
                                "    gl_Position = vec4(2.0 * position.x - 1.0, 1.0 - 2.0 * position.y, 0.0, 1.0);\n"
                                "    v_texcoord = texcoord;\n"
                                "}\n";

const char* const kFragmentRgba = "#version 150\n"
                                  "in vec2 v_texcoord;\n"
                                  "uniform sampler2D s_textureY;\n"
                                  "out vec4 fragColor;\n"
                                  "void main() {\n"
                                  "    fragColor = texture(s_textureY, v_texcoord);\n"
                                  "}\n";

// Position (0, 0) lands on (-1, 1), the top left, and (1, 1) on (1, -1), the bottom right. Without
// texcoord a vertex is two floats.
const char* const kVertexSolid = "#version 150\n"
                                 "in vec2 position;\n"
                                 "void main() {\n"
                                 "    gl_Position = vec4(2.0 * position.x - 1.0, 1.0 - 2.0 * position.y, 0.0, 1.0);\n"
                                 "}\n";

// Here s_textureY is a colour, not a sampler. Sharing the name with the RGBA program lets
// setup_program do one lookup for both and then choose the uniform call by type.
const char* const kFragmentSolid = "#version 150\n"
                                   "uniform vec4 s_textureY;\n"
                                   "out vec4 fragColor;\n"
                                   "void main() {\n"
                                   "    fragColor = s_textureY;\n"
                                   "}\n";

void set_identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Returns 0 on failure with nothing left to delete, so the caller can test the name alone.
// Messages longer than the buffer are cut.
GLuint compile(const char* source, GLenum type)
{
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[256] = {0};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        ZTPLAY_LOG_AT(zt::kLogError, "%s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// The memset wipes the texture names too, so a drawable that still owns textures must go through
// zt_texture_release first or they can no longer be deleted.
void zt_texture_init(zt_texture* t, int type)
{
    std::memset(t, 0, sizeof *t);
    t->type_ = type;
    t->count_ = type == ZT_TEXTURE_YUV ? 3 : type == ZT_TEXTURE_RGBA ? 1 : 0;
    t->a_ = 1.0f;
    set_identity(t->transform_);
    // A solid drawable starts without vertices, and zt_texture_draw returns at once until its
    // counts are filled in. The others get the full quad: 16 floats, so point_count_ is 64 bytes,
    // drawn as one fan of 4 vertices.
    if (type != ZT_TEXTURE_SOLID) {
        t->mode_ = GL_TRIANGLE_FAN;
        t->element_count_ = 4;
        t->element_loop_count_ = 1;
        t->point_count_ = sizeof kFullQuad;
        std::memcpy(t->point_data_, kFullQuad, sizeof kFullQuad);
        t->vertex_changed_ = true;
    }
    t->enable_blend_ = type == ZT_TEXTURE_RGBA;
}

void zt_shader_init(zt_shader* s, int type)
{
    std::memset(s, 0, sizeof *s);
    s->type_ = type;
    s->a_ = 1.0f;
    s->reset_status_ = true;
}

void zt_texture_prepare(zt_texture* t)
{
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    if (!t->enable_blend_)
        glDisable(GL_BLEND);
    // Lets rows have any byte length. With GL's default alignment of 4, a single-channel row 5
    // texels wide would be read as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t->count_ > 0) {
        glGenTextures(t->count_, t->textures_);
        for (int i = 0; i < t->count_; ++i) {
            glBindTexture(GL_TEXTURE_2D, t->textures_[i]);
            // The default minifying filter needs mipmaps, and a texture without them is
            // incomplete. Clamping keeps linear filtering from mixing in the opposite edge.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    t->init_ = true;
}

const char* zt_yuv_fragment_source() { return kFragmentYuv; }

void zt_read_back::enable(bool yes)
{
    on = yes;
    if (!yes) {
        frame.clear();
        width = height = 0;
    }
}

// The size, not the flag, marks a kept frame as valid. On false the outputs stay untouched; on
// true the caller gets its own copy of the pixels.
bool zt_read_back::read(std::vector<uint8_t>& rgba, int& w, int& h) const
{
    if (width <= 0 || height <= 0)
        return false;
    rgba = frame;
    w = width;
    h = height;
    return true;
}

unsigned create_and_setup_program(int type)
{
    const char* vs = kVertexSolid;
    const char* fs = kFragmentSolid;
    if (type == ZT_TEXTURE_YUV) {
        vs = kVertexYuv;
        fs = kFragmentYuv;
    } else if (type == ZT_TEXTURE_RGBA) {
        vs = kVertexRgba;
        fs = kFragmentRgba;
    }
    GLuint v = compile(vs, GL_VERTEX_SHADER);
    GLuint f = compile(fs, GL_FRAGMENT_SHADER);
    GLuint program = 0;
    if (v && f) {
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting a shader that is still attached merely marks it, and GL frees it together with the
    // program. The same cleanup therefore serves success and failure.
    if (v)
        glDeleteShader(v);
    if (f)
        glDeleteShader(f);
    return program;
}

namespace {

void drop_program(zt_shader* s)
{
    glDeleteProgram(s->program_);
    s->program_ = 0;
}

// Binds attributes and uniforms of a fresh program; false drops the program.
bool setup_program(zt_texture* t, zt_shader* s)
{
    // Relies on the vertex array, buffer and program already being bound by zt_texture_draw:
    // glVertexAttribPointer records the bound buffer in the bound array, and glUniform writes to
    // the program in use.
    GLuint p = s->program_;
    const GLsizei stride = s->type_ == ZT_TEXTURE_SOLID ? 8 : 16;
    GLint pos = glGetAttribLocation(p, "position");
    if (pos < 0)
        return false;
    glEnableVertexAttribArray(GLuint(pos));
    glVertexAttribPointer(GLuint(pos), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    if (s->type_ != ZT_TEXTURE_SOLID) {
        GLint tc = glGetAttribLocation(p, "texcoord");
        if (tc < 0)
            return false;
        glEnableVertexAttribArray(GLuint(tc));
        glVertexAttribPointer(GLuint(tc), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    }
    if (s->type_ == ZT_TEXTURE_YUV) {
        // Sampler i reads texture unit i, matching the loop in zt_texture_draw that binds
        // textures_[i] to unit i. Changing one order without the other would swap planes.
        static const char* const samplers[3] = {"s_textureY", "s_textureU", "s_textureV"};
        for (int i = 0; i < 3; ++i) {
            GLint loc = glGetUniformLocation(p, samplers[i]);
            if (loc < 0)
                return false;
            glUniform1i(loc, i);
        }
        GLint loc = glGetUniformLocation(p, "transform");
        if (loc < 0)
            return false;
        glUniformMatrix4fv(loc, 1, GL_FALSE, t->transform_);
    } else {
        GLint loc = glGetUniformLocation(p, "s_textureY");
        if (loc < 0)
            return false;
        if (s->type_ == ZT_TEXTURE_RGBA)
            glUniform1i(loc, 0);
        else
            glUniform4f(loc, s->r_, s->g_, s->b_, s->a_);
    }
    return true;
}

} // namespace

void zt_texture_draw(zt_texture* t, zt_shader* s)
{
    if (t->point_count_ <= 0 || t->element_count_ <= 0 || t->element_loop_count_ <= 0)
        return;
    if (!s->vertex_array_)
        glGenVertexArrays(1, &s->vertex_array_);
    if (!s->vertex_buffer_)
        glGenBuffers(1, &s->vertex_buffer_);
    if (!s->vertex_array_ || !s->vertex_buffer_)
        return;
    glBindVertexArray(s->vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, s->vertex_buffer_);

    // A pending reset forces an upload, because after zt_shader_release the new buffer is empty
    // even when the vertices equal the remembered ones.
    bool upload = s->reset_status_;
    if (t->type_ == ZT_TEXTURE_RGBA) {
        // One program serves every picture: upload only when the rectangle moved.
        if (std::memcmp(t->point_data_, s->rgba_vertex_, sizeof s->rgba_vertex_) != 0) {
            std::memcpy(s->rgba_vertex_, t->point_data_, sizeof s->rgba_vertex_);
            upload = true;
        }
    } else if (t->vertex_changed_) {
        // Cleared before the program is known to work. If building or setup fails, reset_status_
        // stays true and the next draw uploads again, so the change is not lost.
        t->vertex_changed_ = false;
        upload = true;
    }
    if (upload)
        glBufferData(GL_ARRAY_BUFFER, t->point_count_, t->point_data_, GL_DYNAMIC_DRAW);

    if (!s->program_) {
        s->program_ = create_and_setup_program(s->type_);
        s->reset_status_ = true;
    }
    if (!s->program_)
        return;
    glUseProgram(s->program_);
    if (s->reset_status_) {
        if (!setup_program(t, s)) {
            drop_program(s);
            return;
        }
        s->reset_status_ = false;
        t->transform_changed_ = false;
    }
    // In a program without a transform uniform the lookup gives -1, which GL ignores silently, so
    // a set flag does no harm there.
    if (t->transform_changed_) {
        glUniformMatrix4fv(glGetUniformLocation(s->program_, "transform"), 1, GL_FALSE, t->transform_);
        t->transform_changed_ = false;
    }

    if (t->type_ == ZT_TEXTURE_SOLID) {
        // The program record remembers the colour last sent. It starts as 0, 0, 0, 1, so a first
        // drawable in 1, 0, 0, 1 sends the uniform and a second draw in that colour skips it.
        if (t->r_ != s->r_ || t->g_ != s->g_ || t->b_ != s->b_ || t->a_ != s->a_) {
            glUniform4f(glGetUniformLocation(s->program_, "s_textureY"), t->r_, t->g_, t->b_, t->a_);
            s->r_ = t->r_;
            s->g_ = t->g_;
            s->b_ = t->b_;
            s->a_ = t->a_;
        }
    } else {
        for (int i = 0; i < t->count_; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, t->textures_[i]);
        }
    }

    if (t->enable_blend_) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Shapes of equal length lie back to back in the buffer: with element_count_ 4 and
    // element_loop_count_ 3, the draws start at vertices 0, 4 and 8.
    for (int i = 0; i < t->element_loop_count_; ++i)
        glDrawArrays(t->mode_, i * t->element_count_, t->element_count_);
    if (t->enable_blend_)
        glDisable(GL_BLEND);
}

void zt_texture_release(zt_texture* t)
{
    for (int i = 0; i < t->count_; ++i) {
        if (t->textures_[i])
            glDeleteTextures(1, &t->textures_[i]);
        t->textures_[i] = 0;
    }
    t->init_ = false;
    t->texture_rgba_uploaded_ = false;
}

void zt_shader_release(zt_shader* s)
{
    if (s->program_)
        glDeleteProgram(s->program_);
    if (s->vertex_buffer_)
        glDeleteBuffers(1, &s->vertex_buffer_);
    if (s->vertex_array_)
        glDeleteVertexArrays(1, &s->vertex_array_);
    // With the names at 0 and a reset pending, the next zt_texture_draw builds everything anew.
    // The colour kept in the record is sent again by setup_program.
    s->program_ = s->vertex_buffer_ = s->vertex_array_ = 0;
    s->reset_status_ = true;
}

extern "C" {

// Returns a buffer the caller must release with free, or null on failure. The number of bytes read
// is not reported, so binary data needs a length known beforehand.
char* ZT_COMMON_LoadFile(const char* path, long offset, size_t length, const char* mode)
{
    FILE* f = std::fopen(path, mode);
    if (!f) {
        ZTPLAY_LOG_AT(zt::kLogError, "Can not open file: %s\n", path);
        return nullptr;
    }
    // A length of 0 means up to the end of the file: for 100 bytes and offset 40 it becomes 60. An
    // offset equal to the file size gives an empty string, not null.
    if (length == 0) {
        if (std::fseek(f, 0, SEEK_END) != 0) {
            std::fclose(f);
            return nullptr;
        }
        long end = std::ftell(f);
        if (end < offset) {
            std::fclose(f);
            return nullptr;
        }
        length = size_t(end - offset);
    }
    // The extra zeroed byte terminates the data, so text such as a shader source can be used
    // directly as a C string.
    char* buf = static_cast<char*>(std::calloc(length + 1, 1));
    if (!buf || std::fseek(f, offset, SEEK_SET) != 0 || std::fread(buf, 1, length, f) != length) {
        std::free(buf);
        std::fclose(f);
        return nullptr;
    }
    std::fclose(f);
    return buf;
}

unsigned ZT_COMMON_CreateShader(const char* source, unsigned type)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 1)
        ZTPLAY_LOG_AT(zt::kLogError, "func = %s, line = %d, value = %d\n", "ZT_COMMON_CreateShader", 465, status);
    return shader;
}

// The shaders stay attached and are not deleted here; the caller still has to destroy both.
unsigned ZT_COMMON_CreateProgram(unsigned vertex, unsigned fragment)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 1)
        ZTPLAY_LOG_AT(zt::kLogError, "func = %s, line = %d, value = %d\n", "ZT_COMMON_CreateProgram", 483, status);
    ZTPLAY_LOG_AT(zt::kLogDebug, "program_id is %d\n", int(program));
    return program;
}

// Leaves the unit active and the texture bound. No storage is allocated yet, so the caller must
// still upload or reserve an image.
unsigned ZT_COMMON_CreateTexture(unsigned unit, unsigned target, int wrap, int filter)
{
    GLuint texture = 0;
    glActiveTexture(unit);
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    return texture;
}

// The buffer stays bound to the target. Null data reserves the size with undefined contents.
unsigned ZT_COMMON_CreateBuffer(unsigned target, long size, const void* data)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, GL_STATIC_DRAW);
    return buffer;
}

// The new framebuffer remains bound, so later drawing goes into the texture until the caller binds
// another one.
unsigned ZT_COMMON_CreateFBO(unsigned texture, unsigned target, unsigned attachment)
{
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ZTPLAY_LOG_AT(zt::kLogError, "func = %s, line = %d, value = %d\n", "ZT_COMMON_CreateFBO", 527, int(status));
    return fbo;
}

void* ZT_COMMON_CreateNativeDisplay(void) { return nullptr; }

void ZT_COMMON_DestroyNativeDisplay(void) {}

void ZT_COMMON_DestroyNativeWindow(void* p) { std::free(p); }

// Here and in the destroy functions below, a name of 0 returns without any GL call.
void ZT_COMMON_DestroyShader(unsigned shader)
{
    if (shader)
        glDeleteShader(shader);
}

void ZT_COMMON_DestroyProgram(unsigned program)
{
    if (program)
        glDeleteProgram(program);
}

void ZT_COMMON_DestroyTexture(unsigned texture)
{
    if (texture)
        glDeleteTextures(1, &texture);
}

void ZT_COMMON_DestroyBuffer(unsigned buffer)
{
    if (buffer)
        glDeleteBuffers(1, &buffer);
}

void ZT_COMMON_DestroyFBO(unsigned fbo)
{
    if (fbo)
        glDeleteFramebuffers(1, &fbo);
}

} // extern "C"
