// The six GLSL 150 programs of the dewarping and their set-up.
#include "Video/fisheye/fish_render.h"
#include "Base/zt_play_log.h"

#include <cstdio>
#include <string>

// The set-up below calls entry points such as glGenVertexArrays directly, so their prototypes have
// to be switched on before the headers are read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/opengl_common.h"

namespace {

// Program 0: every view kind's projection of the circle mesh, blended
// between two kinds for transitions; texture coordinates from a rotation of
// the fisheye circle.
const char* kDewarpVs = R"(#version 150
in vec3 Map;
in vec3 Postion;
uniform mat4 mRotPos;
uniform mat4 mRotText;
uniform mat4 mRotMod;
uniform vec4 fVec4Para;
uniform float fCylindPara;
uniform float fMountMode;
out vec2 vTexCoord;

float fMagK;
float fAlpha, fBeta, fX, fY, fZ, fAlphaSp, fBetaSp;

vec4 project(float type)
{
    if (type < 0.5)
        return mRotPos * vec4(2.0 * tan(fAlpha) * cos(fBeta), 2.0 * tan(fAlpha) * sin(fBeta), 0.0, 1.0);
    if (type < 1.5)
        return mRotPos * vec4(fX / sqrt(1.0 - fY * fY), fY, fZ, 1.0);
    if (type < 2.5)
        return mRotPos * vec4(fCylindPara * fBeta / 3.14, -(2.0 * sin(fAlpha) - 1.0), 0.0, 1.0);
    if (type < 3.5)
        return mRotPos * vec4((1.0 - fMagK) * sin(-fBeta - 3.14) + fMagK * fBeta / 3.14,
                              -(2.0 * sin(fAlpha) - 1.0), (1.0 - fMagK) * cos(-fBeta - 3.14), 1.0);
    if (type < 4.5)
        return vec4((fMagK + 1.0) * tan(fAlphaSp) * cos(fBetaSp), (fMagK + 1.0) * tan(fAlphaSp) * sin(fBetaSp),
                    cos(fAlphaSp), 1.0);
    return mRotPos * vec4(fX, fY, fZ, 1.0);
}

void main()
{
    fAlpha = Postion.x * 1.2;
    fBeta = Postion.y;
    fX = sin(fAlpha) * sin(fBeta);
    fY = sin(fAlpha) * cos(fBeta);
    fZ = cos(fAlpha);
    vec4 vMod = mRotPos * vec4(Map.x, Map.y, Map.z - 0.259, 1.0);
    float fAlphaS = asin(sqrt(vMod.x * vMod.x / 1.1 + vMod.y * vMod.y) / 1.1);
    float fAlphaT = atan(sqrt(vMod.x * vMod.x + vMod.y * vMod.y));
    fBetaSp = atan(vMod.y, vMod.x);
    fMagK = (fVec4Para.w - 1.0) / 3.0;
    fAlphaSp = fAlphaS * fMagK + fAlphaT * (1.0 - fMagK);
    gl_Position = project(fVec4Para.x) * (1.0 - fVec4Para.z) + project(fVec4Para.y) * fVec4Para.z;
    vec4 vMap = mRotText * vec4(Map, 1.0);
    if (fMountMode < 0.5)
        vTexCoord = vec2((vMap.x + 1.0) / 2.0, 1.0 - (vMap.y + 1.0) / 2.0);
    else
        vTexCoord = vec2((vMap.x + 1.0) / 2.0, (vMap.y + 1.0) / 2.0);
}
)";

// Shared by the dewarping and the flat program, so both give the same colours. Only the red
// channel is read, so each plane is a one-channel texture. Chroma is centred on 0.5 and luma is
// used as sampled: y 0.5 with v 0.75 gives red 0.5 + 1.13983 * 0.25, about 0.785.
const char* kYuvFs = R"(#version 150
in vec2 vTexCoord;
uniform sampler2D gSamplerY;
uniform sampler2D gSamplerU;
uniform sampler2D gSamplerV;
out vec4 fragColor;
void main()
{
    float y = texture(gSamplerY, vTexCoord).r;
    float u = texture(gSamplerU, vTexCoord).r - 0.5;
    float v = texture(gSamplerV, vTexCoord).r - 0.5;
    fragColor = vec4(y + 1.13983 * v, y - 0.39465 * u - 0.58060 * v, y + 2.03211 * u, 1.0);
}
)";

// Programs 1 to 4 share one body: the field of view of a PTZ view of zoom
// fK as seen over the overview view (or a marker at its centre), and the
// frame. Each program fixes its own projection.
const char* kRangeVsHead = "#version 150\n";
// Dividing by fK shrinks the outline as the view zooms in, and cos(asin(s)) lifts the point onto
// the unit sphere: length 0.6 at fK 1 gets z 0.8. This needs a length of at most 1, since asin is
// undefined beyond. The matrix then turns the point to where the view looks, and the chosen branch
// projects it like the overview underneath. A marker ignores the outline point and puts Map, at a
// quarter of its size, around the turned centre.
const char* kRangeVsBody = R"(
in vec3 Map;
in vec3 Postion;
uniform mat4 mRotPos;
uniform float fMount;
uniform float fK;
uniform float fRangeType;

vec2 pano(vec3 q)
{
    float b = atan(q.x, q.y);
    float a = acos(clamp(q.z, -1.0, 1.0));
    return vec2(b / 3.14, fMount * (1.0 - 2.0 * sin(a)));
}

void main()
{
    vec2 p = Postion.xy / fK;
    float s = length(p);
    vec4 q = mRotPos * vec4(p.x, p.y, cos(asin(s)), 1.0);
    vec4 c = mRotPos * vec4(0.0, 0.0, 1.0, 1.0);
    bool marker = fRangeType > 0.5 || fRangeType < -0.5;
#if PROGRAM == 1
    gl_Position = marker ? vec4(c.x + Map.x / 4.0, c.y + Map.y / 4.0, 0.0, 1.0) : vec4(q.xyz, 1.0);
#elif PROGRAM == 2
    gl_Position = marker ? vec4(pano(c.xyz) + vec2(Map.x / 4.0, fMount * Map.y / 4.0), 0.0, 1.0)
                         : vec4(pano(q.xyz), 0.0, 1.0);
#elif PROGRAM == 3
    if (marker) {
        vec3 u = vec3(c.x, c.y, cos(asin(length(c.xy))));
        gl_Position = vec4(u.x / sqrt(1.0 - u.y * u.y) + Map.x / 4.0, u.y + Map.y / 4.0, 0.0, 1.0);
    } else {
        gl_Position = vec4(q.x / sqrt(1.0 - q.y * q.y), q.y, 0.0, 1.0);
    }
#else
    gl_Position = marker ? vec4(Map.x * 0.998, Map.y * 0.998, 0.0, 1.0) : vec4(q.xyz, 1.0);
#endif
}
)";

// The vertex shaders of programs 1 to 4 output no varyings; the colour is the g_vColor row that
// the planned draw carries.
const char* kColorFs = R"(#version 150
uniform vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Program 5: the picture drawn flat, mirrored left to right.
const char* kFlatVs = R"(#version 150
in vec3 Map;
in vec3 Postion;
uniform mat4 mRotPos;
out vec2 vTexCoord;
void main()
{
    gl_Position = mRotPos * vec4(Map, 1.0);
    vTexCoord = vec2(1.0 - (Postion.x + 1.0) / 2.0, 1.0 - (Postion.y + 1.0) / 2.0);
}
)";

} // namespace

// Compiles the six programs and stores their attribute and uniform locations for the renderer. It
// needs a current context and overwrites the names in s, so objects from an earlier build have to
// be released first. The mesh buffers in vbo and ibo are not touched here, and the new vertex
// array is still bound on return.
void ZT_GL_Build(ztFISH_SAHDER_S* s)
{
    // Owns the assembled sources: vs keeps bare pointers into these strings, so they must outlive
    // the compile loop and not be changed after c_str is taken.
    std::string range_vs[4];
    const char* vs[6];
    const char* fs[6];
    vs[0] = kDewarpVs;
    fs[0] = kYuvFs;
    for (int p = 1; p <= 4; ++p) {
        // GLSL wants #version ahead of everything else, so the define goes between head and body.
        // For p = 2 the line reads "#define PROGRAM 2" and selects the panorama branch.
        range_vs[p - 1] = std::string(kRangeVsHead) + "#define PROGRAM " + std::to_string(p) + "\n" + kRangeVsBody;
        vs[p] = range_vs[p - 1].c_str();
        fs[p] = kColorFs;
    }
    vs[5] = kFlatVs;
    fs[5] = kYuvFs;

    glGenVertexArrays(1, &s->vao);
    glBindVertexArray(s->vao);
    for (int p = 0; p < 6; ++p) {
        // Program p owns slots 2p and 2p + 1, so program 3 has its vertex shader in 6 and its
        // fragment shader in 7; six programs fill the twelve slots.
        s->shaders[2 * p] = ZT_COMMON_CreateShader(vs[p], GL_VERTEX_SHADER);
        s->shaders[2 * p + 1] = ZT_COMMON_CreateShader(fs[p], GL_FRAGMENT_SHADER);
        s->program[p] = ZT_COMMON_CreateProgram(s->shaders[2 * p], s->shaders[2 * p + 1]);
    }
    const GLuint p0 = s->program[0];
    // Lookups work only on a linked program and return -1 for a name the linker removed as unused.
    // That is a normal result, which the drawing code tests for before it uses a matrix, sampler
    // or attribute location.
    s->p0Map = glGetAttribLocation(p0, "Map");
    s->p0Postion = glGetAttribLocation(p0, "Postion");
    s->p0RotPos = glGetUniformLocation(p0, "mRotPos");
    s->p0RotText = glGetUniformLocation(p0, "mRotText");
    s->p0Vec4Para = glGetUniformLocation(p0, "fVec4Para");
    s->p0CylindPara = glGetUniformLocation(p0, "fCylindPara");
    s->p0MountMode = glGetUniformLocation(p0, "fMountMode");
    s->p0SamplerY = glGetUniformLocation(p0, "gSamplerY");
    s->p0SamplerU = glGetUniformLocation(p0, "gSamplerU");
    s->p0SamplerV = glGetUniformLocation(p0, "gSamplerV");
    for (int p = 1; p <= 4; ++p) {
        const GLuint id = s->program[p];
        // These arrays are indexed by program number so that a draw's program field can be used as
        // it is; slot 0 stays unused.
        s->rMap[p] = glGetAttribLocation(id, "Map");
        s->rPostion[p] = glGetAttribLocation(id, "Postion");
        s->rRotPos[p] = glGetUniformLocation(id, "mRotPos");
        s->rColor[p] = glGetUniformLocation(id, "vColor");
        s->rMount[p] = glGetUniformLocation(id, "fMount");
        s->rK[p] = glGetUniformLocation(id, "fK");
        s->rRangeType[p] = glGetUniformLocation(id, "fRangeType");
    }
    // The flat program has no colour or view parameters, only the matrix, the two attributes and
    // the three planes.
    const GLuint p5 = s->program[5];
    s->p5Map = glGetAttribLocation(p5, "Map");
    s->p5Postion = glGetAttribLocation(p5, "Postion");
    s->p5RotPos = glGetUniformLocation(p5, "mRotPos");
    s->p5SamplerY = glGetUniformLocation(p5, "gSamplerY");
    s->p5SamplerU = glGetUniformLocation(p5, "gSamplerU");
    s->p5SamplerV = glGetUniformLocation(p5, "gSamplerV");
    // Map and Postion get the same locations in every program of this
    // vertex array only if the linker chose so: enable both of each.
    const int32_t locations[] = {s->p0Map, s->p0Postion, s->p5Map, s->p5Postion, s->rMap[1], s->rPostion[1]};
    // This is just the starting state: for each draw, bind_mesh switches the first eight arrays
    // off and enables the ones its program uses. The test keeps -1 from being cast to a huge
    // index.
    for (int32_t loc : locations)
        if (loc >= 0)
            glEnableVertexAttribArray(GLuint(loc));
}

// Frees what Build created and also the mesh buffers, and needs the context that owns them to be
// current. Names are zeroed as they go, but the stored locations keep their old values and mean
// nothing until the next build.
void ZT_GL_Release(ztFISH_SAHDER_S* s)
{
    for (int k = 0; k < FISH_MODEL_KINDS; ++k) {
        ZT_COMMON_DestroyBuffer(s->vbo[k]);
        ZT_COMMON_DestroyBuffer(s->ibo[k]);
        s->vbo[k] = s->ibo[k] = 0;
    }
    // Iterates by reference so that the zero lands in the record, not in a copy. Shaders may go
    // before their programs: GL keeps an attached shader alive until the program lets go of it.
    for (uint32_t& sh : s->shaders) {
        ZT_COMMON_DestroyShader(sh);
        sh = 0;
    }
    for (uint32_t& p : s->program) {
        ZT_COMMON_DestroyProgram(p);
        p = 0;
    }
    // If this vertex array is still bound, deleting it makes GL fall back to binding 0.
    if (s->vao)
        glDeleteVertexArrays(1, &s->vao);
    s->vao = 0;
    ZTPLAY_LOG_AT(zt::kLogDebug, "GL Release End!\n");
}
