#include "Video/fisheye/fish_render.h"

#include <algorithm>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/fisheye/fish_mesh.h"

const float g_vColor[9][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},   {1, 1, 0, 1},  {1, 0, 1, 1},
                              {0, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 1, 0, 1}, {0.5f, 0, 1, 1}};

namespace {

float lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

ztOrthoProjInfo_S lerp_box(const ztOrthoProjInfo_S& a, const ztOrthoProjInfo_S& b, float t, bool depth)
{
    ztOrthoProjInfo_S o;
    o.l = lerp(a.l, b.l, t);
    o.r = lerp(a.r, b.r, t);
    o.b = lerp(a.b, b.b, t);
    o.t = lerp(a.t, b.t, t);
    o.n = depth ? lerp(a.n, b.n, t) : -10.0f;
    o.f = depth ? lerp(a.f, b.f, t) : 100.0f;
    return o;
}

void reset_view(Pipeline* p)
{
    p->WorldPos(0, 0, 0);
    p->SetCamera(Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
}

void set_matrix(GLint loc, const Matrix4f& m)
{
    if (loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_TRUE, &m.m[0][0]);
}

// Points the mesh's vertices at a program's two attributes; every other
// array is off, so no stale pointer of another program is read.
void bind_mesh(GLuint vbo, GLuint ibo, GLint map, GLint pos)
{
    for (GLuint a = 0; a < 8; ++a)
        glDisableVertexAttribArray(a);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    if (map >= 0) {
        glEnableVertexAttribArray(GLuint(map));
        glVertexAttribPointer(GLuint(map), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    }
    if (pos >= 0) {
        glEnableVertexAttribArray(GLuint(pos));
        glVertexAttribPointer(GLuint(pos), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    }
}

void bind_planes(const FishHostInfo& host, GLint y, GLint u, GLint v)
{
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, host.textures[unit]);
    }
    if (y >= 0)
        glUniform1i(y, 0);
    if (u >= 0)
        glUniform1i(u, 1);
    if (v >= 0)
        glUniform1i(v, 2);
}

void cull_back()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void view_port(const FISHEYE_VIEW_S& v, const ztEGL_INFO_S& t)
{
    if (v.full)
        glViewport(t.x, t.y, t.width, t.height);
    else
        glViewport(int(v.x * float(t.width) + float(t.x)), int(v.y * float(t.height) + float(t.y)),
                   int(v.w * float(t.width)), int(v.h * float(t.height)));
}

// Leaves what the host set up as it was: its vertex array, texture unit 0,
// no culling and the whole render rectangle.
struct HostState {
    GLint vao = 0;
    HostState() { glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao); }
    void restore(const ztEGL_INFO_S& t)
    {
        glDisable(GL_CULL_FACE);
        glBindVertexArray(GLuint(vao));
        glActiveTexture(GL_TEXTURE0);
        glViewport(t.x, t.y, t.width, t.height);
    }
};

} // namespace

void ZT_FISH_ROTMATRIX(Pipeline* p, Matrix4f* tex, ztFISH_ROAM_PARA_S* roam, ztFISHEYE_DYNAMIC_S* dyn, uint32_t mount,
                       float initAngle)
{
    reset_view(p);
    const FISHEYE_VIEW_S& from = dyn->from;
    const FISHEYE_VIEW_S& to = dyn->to;
    ztOrthoProjInfo_S box = from.ortho;
    float rot = from.rot;
    if (dyn->active) {
        const float q = dyn->t;
        box = lerp_box(from.ortho, to.ortho, q, false);
        rot = lerp(from.rot, to.rot, q);
        roam->pan = lerp(from.pan, to.pan, q);
        roam->tilt = lerp(from.tilt, to.tilt, q);
        roam->zoom = lerp(from.zoom, to.zoom, q);
    }
    const float pan = roam->pan, tilt = roam->tilt;
    const bool wall = mount == FISH_MOUNT_WALL || mount == FISH_MOUNT_FOURTH;
    switch (from.kind) {
    case FISH_KIND_PTZ:
    case FISH_KIND_WALL_PANO:
    case FISH_KIND_CIRCLE:
        p->Rotate(rot, 0, 0);
        p->SetOrthographicProj(box);
        p->Scale(roam->zoom);
        if (!wall) {
            tex->InitRotateTransform(0, tilt, pan);
        } else if (from.kind == FISH_KIND_PTZ) {
            p->Rotate(0, 0, 0);
            tex->InitRotateTransform(pan, tilt, initAngle - 90.0f - (mount == FISH_MOUNT_FOURTH ? pan / 2.0f : 0.0f));
        } else {
            p->Rotate(180, 0, 0);
            tex->InitRotateTransform(0, tilt, initAngle);
        }
        break;
    case FISH_KIND_PANO_360:
        p->Rotate(rot, 0, 0);
        p->SetOrthographicProj(box);
        p->Scale(1.0f);
        tex->InitRotateTransform(0, tilt, -pan);
        break;
    case FISH_KIND_CYLINDER:
        if (!dyn->active) {
            const float w = tilt / -40.0f;
            dyn->t = w;
            roam->zoom = tilt * -3.0f / 40.0f + 1.0f;
            box = lerp_box(from.ortho, to.ortho, w, true);
            rot = lerp(from.rot, to.rot, w);
        }
        p->Rotate(rot, 0, 0);
        p->SetOrthographicProj(box);
        tex->InitRotateTransform(0, 0, pan);
        break;
    case FISH_KIND_VR:
        p->SetOrthographicProj(box);
        if (mount == FISH_MOUNT_FOURTH) {
            p->Rotate(rot - tilt, pan, 0);
            tex->InitRotateTransform(0, 0, initAngle - pan / 2.0f);
        } else if (mount == FISH_MOUNT_WALL) {
            p->Rotate(rot - tilt, pan, 0);
            tex->InitRotateTransform(0, 0, initAngle);
        } else {
            if (!dyn->noCull)
                cull_back();
            p->Rotate(rot - tilt, 0, 0);
            if (mount == FISH_MOUNT_DESKTOP)
                tex->InitRotateTransform(0, 0, pan);
            else
                tex->InitRotateTransform(180, 0, -pan);
        }
        break;
    default:
        break;
    }
}

void ZT_FISH_ROTMATRIX_RANGE(Pipeline* p, const ztFISH_ROAM_PARA_S* roam, uint32_t mount, int program)
{
    reset_view(p);
    p->Scale(1.0f);
    const float pan = roam->pan, tilt = roam->tilt;
    const bool wall = mount == FISH_MOUNT_WALL || mount == FISH_MOUNT_FOURTH;
    switch (program) {
    case FISH_PROG_OVER_CIRCLE:
    case FISH_PROG_FRAME:
        if (wall)
            p->Rotate(pan, -tilt, -90);
        else if (mount == FISH_MOUNT_CEILING)
            p->Rotate(0, tilt, pan);
        else
            p->Rotate(0, tilt, -pan);
        break;
    case FISH_PROG_OVER_PANO:
        if (mount == FISH_MOUNT_CEILING)
            p->Rotate(0, tilt, pan);
        else
            p->Rotate(180, tilt, pan + 180);
        break;
    case FISH_PROG_OVER_WALL:
        p->Rotate(pan, -tilt, -90);
        break;
    default:
        break;
    }
}

namespace {

void draw_grid(GLsizei count) { glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr); }

// The initial-angle frame replaces the layout with one circle view in the
// frame's rectangle (pixels from the top-left of the host window).
void draw_init_angle(ztFISH_SAHDER_S* s, const ztFISHEYE_INITANGLE_S& f, const FishHostInfo& host)
{
    FISHEYE_VIEW_S v{};
    v.kind = FISH_KIND_CIRCLE;
    v.zoom = 1;
    v.rot = 180;
    v.ortho = {-1, 1, -1, 1, -10, 100};
    ztFISHEYE_DYNAMIC_S dyn{};
    dyn.from = dyn.to = v;
    ztFISH_ROAM_PARA_S roam{0, 0, 1};
    Pipeline p;
    Matrix4f tex;
    ZT_FISH_ROTMATRIX(&p, &tex, &roam, &dyn, uint32_t(f.mount), f.angle);
    glUseProgram(s->program[FISH_PROG_DEWARP]);
    bind_planes(host, s->p0SamplerY, s->p0SamplerU, s->p0SamplerV);
    glUniform4f(s->p0Vec4Para, 5, 5, 0, 1);
    glUniform1f(s->p0CylindPara, 1);
    glUniform1f(s->p0MountMode, 1);
    bind_mesh(s->vbo[FISH_KIND_CIRCLE], s->ibo[FISH_KIND_CIRCLE], s->p0Map, s->p0Postion);
    set_matrix(s->p0RotPos, p.GetWVOrthoPTrans());
    set_matrix(s->p0RotText, tex);
    glViewport(int(f.x), int(float(host.windowHeight) - f.y - f.h), int(f.w), int(f.h));
    draw_grid(FISH_GRID_DRAWN);
}

} // namespace

void ZT_FISH_Render(ztFISH_SAHDER_S* s, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr,
                    const ztFISHEYE_INITANGLE_S* initAngle, ztIMAGE_S*, ztFISH_OUT_INFO_S*, const FishHostInfo& host,
                    const timeval& now)
{
    const ztEGL_INFO_S& t = *target;
    HostState saved;
    glBindVertexArray(s->vao);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    if (now.tv_sec - attr->lastActivity.tv_sec >= 11)
        attr->overlay = 0;
    if (initAngle->enable) {
        draw_init_angle(s, *initAngle, host);
        glFinish();
        saved.restore(t);
        return;
    }

    glUseProgram(s->program[FISH_PROG_DEWARP]);
    const int count = std::min<int>(attr->count, FISH_MAX_VIEWS);
    int sel = -1;
    for (int i = 0; i < count; ++i) {
        if (attr->views[i].full) {
            sel = i;
            break;
        }
    }
    const bool twin = attr->comb == 4 || attr->comb == 17;
    ztFISHEYE_DYNAMIC_S& dyn = attr->transition;
    for (int i = 0; i < count; ++i) {
        if (sel >= 0 && i != sel)
            continue;
        FISHEYE_VIEW_S& view = attr->views[i];
        if (dyn.active) {
            dyn.t += 0.02f;
            if (dyn.t > 1.0f) {
                attr->move.hold = 0;
                dyn.t = 0;
                dyn.noCull = dyn.active = 0;
                attr->views[0] = dyn.to;
                dyn.from = dyn.to;
            }
        } else {
            dyn.from = dyn.to = view;
            if (view.kind == FISH_KIND_CYLINDER) {
                dyn.to.rot = dyn.from.rot - 30.0f;
                dyn.to.ortho.l = -1;
                dyn.to.ortho.r = 1;
                dyn.to.ortho.b = -1;
                dyn.to.ortho.t = 1;
            }
        }
        ztFISH_ROAM_PARA_S roam{view.pan, view.tilt, view.zoom};
        ztFISHEYE_DYNAMIC_S second = dyn; // the lower half's set-up must not step the transition twice
        Pipeline p;
        Matrix4f m1, m2;
        ZT_FISH_ROTMATRIX(&p, &m1, &roam, &dyn, attr->mount, initAngle->angle);
        view.pan = roam.pan;
        view.tilt = roam.tilt;
        view.zoom = roam.zoom;
        glUniform4f(s->p0Vec4Para, float(dyn.from.kind), float(dyn.to.kind), dyn.t, view.zoom);
        if (twin) {
            ztFISH_ROAM_PARA_S other = roam;
            other.pan += 180.0f;
            Pipeline p2;
            ZT_FISH_ROTMATRIX(&p2, &m2, &other, &second, attr->mount, initAngle->angle);
            glUniform1f(s->p0CylindPara, 2);
        } else {
            glUniform1f(s->p0CylindPara, 1);
        }
        glUniform1f(s->p0MountMode, attr->mount != FISH_MOUNT_CEILING || dyn.from.kind == FISH_KIND_CIRCLE ? 1.0f : 0.0f);
        bind_planes(host, s->p0SamplerY, s->p0SamplerU, s->p0SamplerV);
        bind_mesh(s->vbo[FISH_KIND_CIRCLE], s->ibo[FISH_KIND_CIRCLE], s->p0Map, s->p0Postion);
        set_matrix(s->p0RotPos, p.GetWVOrthoPTrans());
        if (twin) {
            const int half = int(float(t.height) * 0.5f);
            set_matrix(s->p0RotText, m1);
            glViewport(t.x, t.y, t.width, half);
            draw_grid(FISH_GRID_INDICES);
            set_matrix(s->p0RotText, m2);
            glViewport(t.x, int(float(t.y) + float(t.height) * 0.5f), t.width, half);
            draw_grid(FISH_GRID_INDICES);
        } else {
            set_matrix(s->p0RotText, m1);
            if (sel < 0)
                view_port(view, t);
            else
                glViewport(t.x, t.y, t.width, t.height);
            draw_grid(FISH_GRID_DRAWN);
        }
        if (sel >= 0)
            break;
    }

    // The frame around the highlighted view.
    if (attr->highlight != attr->panoIndex && attr->highlight < count && attr->overlay && sel < 0 &&
        (attr->hasPano || count == 4)) {
        const FISHEYE_VIEW_S& hv = attr->views[attr->highlight];
        const GLuint prog = s->program[FISH_PROG_FRAME];
        glUseProgram(prog);
        bind_mesh(s->vbo[FISH_KIND_FRAME], s->ibo[FISH_KIND_FRAME], s->rMap[FISH_PROG_FRAME],
                  s->rPostion[FISH_PROG_FRAME]);
        set_matrix(s->rRotPos[FISH_PROG_FRAME], Matrix4f());
        glUniform4fv(s->rColor[FISH_PROG_FRAME], 1, g_vColor[attr->highlight]);
        glUniform1f(s->rMount[FISH_PROG_FRAME], 1);
        glUniform1f(s->rK[FISH_PROG_FRAME], hv.zoom);
        glUniform1f(s->rRangeType[FISH_PROG_FRAME], 1);
        view_port(hv, t);
        glDrawElements(GL_LINE_LOOP, 4, GL_UNSIGNED_SHORT, nullptr);
    }

    // The outlines of the PTZ views over the overview view.
    const int prog = int(attr->rangeProgram);
    if (attr->overlay && attr->hasPano && attr->panoIndex < count && prog >= FISH_PROG_OVER_CIRCLE &&
        prog <= FISH_PROG_OVER_WALL && (sel < 0 || sel == attr->panoIndex)) {
        float mount_sign = 1;
        if (prog == FISH_PROG_OVER_PANO) {
            if (attr->mount == FISH_MOUNT_CEILING) {
                cull_back();
                mount_sign = -1;
            } else if (count != 9) {
                cull_back();
            }
        }
        glUseProgram(s->program[prog]);
        bind_mesh(s->vbo[FISH_KIND_OUTLINE], s->ibo[FISH_KIND_OUTLINE], s->rMap[prog], s->rPostion[prog]);
        view_port(attr->views[attr->panoIndex], t);
        const bool markers = count == 9;
        const intptr_t ring = markers ? 2 * FISH_RING_BYTES : 0;
        const intptr_t ring_hi = markers ? 3 * FISH_RING_BYTES : FISH_RING_BYTES;
        for (int i = 0; i < count; ++i) {
            const FISHEYE_VIEW_S& v = attr->views[i];
            if (v.kind != FISH_KIND_PTZ)
                continue;
            ztFISH_ROAM_PARA_S roam{v.pan, v.tilt, v.zoom};
            Pipeline p;
            ZT_FISH_ROTMATRIX_RANGE(&p, &roam, attr->mount, prog);
            set_matrix(s->rRotPos[prog], p.GetWorldTrans());
            glUniform4fv(s->rColor[prog], 1, g_vColor[i]);
            glUniform1f(s->rMount[prog], mount_sign);
            glUniform1f(s->rK[prog], v.zoom);
            glUniform1f(s->rRangeType[prog], markers ? 1.0f : 0.0f);
            glDrawElements(GL_TRIANGLES, FISH_RING_INDICES, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(i == attr->highlight ? ring_hi : ring));
        }
    }
    glFinish();
    saved.restore(t);
}

void ZT_FISH_Flip(ztFISH_SAHDER_S* s, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr, ztIMAGE_S*,
                  ztFISH_OUT_INFO_S*, const FishHostInfo& host)
{
    const ztEGL_INFO_S& t = *target;
    HostState saved;
    glBindVertexArray(s->vao);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glUseProgram(s->program[FISH_PROG_FLAT]);
    bind_planes(host, s->p5SamplerY, s->p5SamplerU, s->p5SamplerV);
    bind_mesh(s->vbo[FISH_KIND_QUAD], s->ibo[FISH_KIND_QUAD], s->p5Map, s->p5Postion);
    const FISHEYE_VIEW_S& v = attr->views[0];
    Matrix4f tr, sc;
    tr.InitTranslationTransform(t.width > 0 ? v.pan / float(t.width) : 0.0f,
                                t.height > 0 ? -v.tilt / float(t.height) : 0.0f, 0);
    sc.InitScaleTransform(v.zoom, v.zoom, v.zoom);
    set_matrix(s->p5RotPos, tr * sc);
    glViewport(t.x, t.y, t.width, t.height);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glFinish();
    saved.restore(t);
}
