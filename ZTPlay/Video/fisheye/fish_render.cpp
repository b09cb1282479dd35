/*
 * Turns a layout's parameter set into a list of FishDraw records and replays that list as GL
 * calls. Planning picks the views, rectangles, matrices and outlines without issuing a GL call;
 * for a dewarped layout it also writes roaming positions, transition progress and the overlay flag
 * back into the attribute record, so one frame's result feeds the next. Execution reads the list,
 * the shader object and the host's textures and leaves the attributes alone. Render and Flip plan
 * first, then execute, and need a current context and built programs.
 */
#include "Video/fisheye/fish_render.h"

#include <algorithm>
#include <cstring>

// Must stand before the GL headers: glext.h declares the newer entry points, such as glUniform4fv,
// as functions only when this is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/fisheye/fish_mesh.h"

// RGBA rows indexed directly by view number, one for each of the FISH_MAX_VIEWS views. The extern
// declaration in the header gives this const array external linkage.
const float g_vColor[9][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},   {1, 1, 0, 1},  {1, 0, 1, 1},
                              {0, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 1, 0, 1}, {0.5f, 0, 1, 1}};

namespace {

// Gives exactly a at t = 0 and b at t = 1; 10 to 30 at 0.25 is 15. Nothing clamps t, so a value
// outside 0..1 extrapolates.
float lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

ztOrthoProjInfo_S lerp_box(const ztOrthoProjInfo_S& a, const ztOrthoProjInfo_S& b, float t, bool depth)
{
    ztOrthoProjInfo_S o;
    o.l = lerp(a.l, b.l, t);
    o.r = lerp(a.r, b.r, t);
    o.b = lerp(a.b, b.b, t);
    o.t = lerp(a.t, b.t, t);
    // A transition passes depth = false and gets the fixed range -10..100 whatever the two views
    // hold; the cylinder morph passes true and keeps the depth of its own boxes.
    o.n = depth ? lerp(a.n, b.n, t) : -10.0f;
    o.f = depth ? lerp(a.f, b.f, t) : 100.0f;
    return o;
}

// Both matrix builders call this first, so each view's chain of rotations starts from the same
// position and camera.
void reset_view(Pipeline* p)
{
    p->WorldPos(0, 0, 0);
    p->SetCamera(Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
}

void set_matrix(GLint loc, const Matrix4f& m)
{
    // A location of -1 means the linker dropped the uniform. GL_TRUE transposes on upload, because
    // Matrix4f is stored row by row and GL expects columns. The program that owns loc must already
    // be in use.
    if (loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_TRUE, &m.m[0][0]);
}

// Points the mesh's vertices at a program's two attributes; every other
// array is off, so no stale pointer of another program is read.
void bind_mesh(GLuint vbo, GLuint ibo, GLint map, GLint pos)
{
    for (GLuint a = 0; a < 8; ++a)
        glDisableVertexAttribArray(a);
    // The array buffer has to be bound before glVertexAttribPointer, which records the buffer
    // bound at that moment. The index buffer binding belongs to the vertex array, so the engine's
    // own one must be bound by now.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    if (map >= 0) {
        glEnableVertexAttribArray(GLuint(map));
        // A vertex is six floats, 24 bytes: Map in the first 12, Postion in the next 12.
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
    // A sampler takes the number of the texture unit, not the texture's name. Left unset, all
    // three would stay at 0 and read the Y plane.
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

// Leaves what the host set up as it was: its vertex array, texture unit 0,
// no culling and the whole render rectangle.
struct HostState {
    GLint vao = 0;
    // Reads the host's vertex array at construction, so the object has to exist before the engine
    // binds its own. There is no destructor: restore must be called.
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

// Splits a view's orientation in two: p places the projected mesh, tex turns the fisheye picture
// under it. The branch follows from.kind, so a transition between two kinds keeps the starting
// kind's chain until it ends. *cull is set but never cleared here, which lets the caller carry it
// from view to view.
void ZT_FISH_ROTMATRIX(Pipeline* p, Matrix4f* tex, ztFISH_ROAM_PARA_S* roam, ztFISHEYE_DYNAMIC_S* dyn, uint32_t mount,
                       float initAngle, bool* cull)
{
    reset_view(p);
    const FISHEYE_VIEW_S& from = dyn->from;
    const FISHEYE_VIEW_S& to = dyn->to;
    ztOrthoProjInfo_S box = from.ortho;
    float rot = from.rot;
    if (dyn->active) {
        const float q = dyn->t;
        // While a transition runs, the caller's roaming values are replaced by the blend. Angles
        // blend as plain numbers, not by the shorter way round: 350 to 10 passes through 180.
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
        // On ceiling and desktop mounts pan and tilt turn the picture alone, and initAngle plays
        // no part; the wall mounts below do use it.
        if (!wall) {
            tex->InitRotateTransform(0, tilt, pan);
        } else if (from.kind == FISH_KIND_PTZ) {
            p->Rotate(0, 0, 0);
            // The fourth mount also turns by half the pan: initAngle 0 and pan 40 give 0 - 90 - 20
            // = -110, where the wall mount gives -90.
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
            // The tilt of an idle cylinder view drives its unrolling. Tilt 0 gives w = 0 and zoom
            // 1, tilt -20 gives 0.5 and 2.5, tilt -40 gives 1 and 4. The dewarping shader computes
            // (zoom - 1) / 3, which is w again, so box, rotation and mesh shape move together.
            // Change the two formulas only as a pair, along with the shader.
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
        // There is no Scale here: a VR view's zoom reaches the shader through para[3], and program
        // 0 applies this matrix to the sphere before it projects.
        p->SetOrthographicProj(box);
        if (mount == FISH_MOUNT_FOURTH) {
            p->Rotate(rot - tilt, pan, 0);
            tex->InitRotateTransform(0, 0, initAngle - pan / 2.0f);
        } else if (mount == FISH_MOUNT_WALL) {
            p->Rotate(rot - tilt, pan, 0);
            tex->InitRotateTransform(0, 0, initAngle);
        } else {
            // Culling starts only when the caller asked for the flag and noCull is clear; Plan
            // clears noCull when a transition ends.
            if (!dyn->noCull && cull)
                *cull = true;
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

// Sets up rotation only, without a projection box: the caller takes the world matrix, and each
// outline program does its own projection.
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

// Zeroes every byte first, padding and unused fields included, because draw lists are compared
// bytewise and leftover stack bytes would make equal frames differ. The matrices then become
// identity, so a draw that sets none still has usable ones.
FishDraw blank_draw(int kind)
{
    FishDraw d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.kind = kind;
    d.pos.InitIdentity();
    d.tex.InitIdentity();
    return d;
}

void set_viewport(FishDraw& d, int x, int y, int w, int h)
{
    d.vx = x;
    d.vy = y;
    d.vw = w;
    d.vh = h;
}

void view_port(FishDraw& d, const FISHEYE_VIEW_S& v, const ztEGL_INFO_S& t)
{
    if (v.full)
        set_viewport(d, t.x, t.y, t.width, t.height);
    else
        set_viewport(d, int(v.x * float(t.width) + float(t.x)), int(v.y * float(t.height) + float(t.y)),
                     int(v.w * float(t.width)), int(v.h * float(t.height)));
}

// The initial-angle frame replaces the layout with one circle view in the
// frame's rectangle (pixels from the top-left of the host window).
void plan_init_angle(const ztFISHEYE_INITANGLE_S& f, const FishHostInfo& host, std::vector<FishDraw>& draws)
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
    // The zeroed record has active = 0, so the roaming values set above are used as they are. The
    // angle comes from the frame itself, not from the layout.
    ZT_FISH_ROTMATRIX(&p, &tex, &roam, &dyn, uint32_t(f.mount), f.angle);
    FishDraw d = blank_draw(FISH_DRAW_VIEW);
    d.program = FISH_PROG_DEWARP;
    d.para[0] = d.para[1] = 5;
    d.para[2] = 0;
    d.para[3] = 1;
    d.cylind = 1;
    d.mountMode = 1;
    d.pos = p.GetWVOrthoPTrans();
    d.tex = tex;
    // Turns the top-left origin into GL's bottom-left one: in a window 1080 high, y 100 and h 300
    // give 1080 - 100 - 300 = 680.
    set_viewport(d, int(f.x), int(float(host.windowHeight) - f.y - f.h), int(f.w), int(f.h));
    d.count = FISH_GRID_DRAWN;
    draws.push_back(d);
}

} // namespace

void ZT_FISH_Plan(const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr, const ztFISHEYE_INITANGLE_S* initAngle,
                  const FishHostInfo& host, const timeval& now, std::vector<FishDraw>& draws)
{
    const ztEGL_INFO_S& t = *target;
    draws.clear();
    // Compares whole seconds only: activity at 100.9 s and a frame at 111.0 s already count as 11.
    // The flag is cleared in the attributes, so the overlay stays off until something sets it
    // again.
    if (now.tv_sec - attr->lastActivity.tv_sec >= 11)
        attr->overlay = 0;
    // Returns before the view loop, so a running transition does not advance while this frame is
    // shown.
    if (initAngle->enable) {
        plan_init_angle(*initAngle, host, draws);
        return;
    }
    // Culling, once on, stays on for the rest of the frame, as in GL.
    bool cull = false;
    // Keeps every later index inside views and g_vColor, which both have nine entries.
    const int count = std::min<int>(attr->count, FISH_MAX_VIEWS);
    int sel = -1;
    for (int i = 0; i < count; ++i) {
        // The first view marked full is the only one drawn, and it covers the whole target.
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
            // Steps of 0.02 take about fifty steps from 0 to 1. Past 1 the target view is stored
            // as view 0 and from becomes to, so this same frame is already drawn in the final
            // state.
            dyn.t += 0.02f;
            if (dyn.t > 1.0f) {
                attr->move.hold = 0;
                dyn.t = 0;
                dyn.noCull = dyn.active = 0;
                attr->views[0] = dyn.to;
                dyn.from = dyn.to;
            }
        } else {
            // With no transition running, both ends are rebuilt from the view each frame, so edits
            // to the view show at once. For a cylinder, to is the unrolled end of the tilt morph:
            // 30 degrees less rotation and a box of -1..1.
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
        ZT_FISH_ROTMATRIX(&p, &m1, &roam, &dyn, attr->mount, initAngle->angle, &cull);
        // Stores the blended or morphed position in the view, where the frame and outlines below
        // and the next call read it.
        view.pan = roam.pan;
        view.tilt = roam.tilt;
        view.zoom = roam.zoom;
        FishDraw d = blank_draw(FISH_DRAW_VIEW);
        d.program = FISH_PROG_DEWARP;
        d.para[0] = float(dyn.from.kind);
        d.para[1] = float(dyn.to.kind);
        d.para[2] = dyn.t;
        d.para[3] = view.zoom;
        // The value 2 doubles the 360-degree panorama's x in program 0; together with the extra
        // 180 degrees of pan, the two strips are centred half a turn apart.
        d.cylind = twin ? 2.0f : 1.0f;
        if (twin) {
            ztFISH_ROAM_PARA_S other = roam;
            other.pan += 180.0f;
            Pipeline p2;
            // Only m2 is kept from this call; both strips share the placement from p.
            ZT_FISH_ROTMATRIX(&p2, &m2, &other, &second, attr->mount, initAngle->angle);
        }
        // Below 0.5 the shader flips the texture vertically, which happens for a ceiling mount
        // unless the view is a circle.
        d.mountMode = attr->mount != FISH_MOUNT_CEILING || dyn.from.kind == FISH_KIND_CIRCLE ? 1.0f : 0.0f;
        d.pos = p.GetWVOrthoPTrans();
        d.cull = cull;
        if (twin) {
            const int half = int(float(t.height) * 0.5f);
            d.tex = m1;
            set_viewport(d, t.x, t.y, t.width, half);
            d.count = FISH_GRID_INDICES;
            draws.push_back(d);
            d.tex = m2;
            set_viewport(d, t.x, int(float(t.y) + float(t.height) * 0.5f), t.width, half);
            draws.push_back(d);
        } else {
            d.tex = m1;
            if (sel < 0)
                view_port(d, view, t);
            else
                set_viewport(d, t.x, t.y, t.width, t.height);
            d.count = FISH_GRID_DRAWN;
            draws.push_back(d);
        }
        if (sel >= 0)
            break;
    }

    // The frame around the highlighted view.
    if (attr->highlight != attr->panoIndex && attr->highlight < count && attr->overlay && sel < 0 &&
        (attr->hasPano || count == 4)) {
        const FISHEYE_VIEW_S& hv = attr->views[attr->highlight];
        FishDraw d = blank_draw(FISH_DRAW_FRAME);
        d.program = FISH_PROG_FRAME;
        std::memcpy(d.color, g_vColor[attr->highlight], sizeof d.color);
        d.mountSign = 1;
        d.k = hv.zoom;
        // Selects the marker branch, which in program 4 draws Map scaled by 0.998: the loop falls
        // just inside the view's edges, and the identity matrix and k do not affect it.
        d.rangeType = 1;
        d.cull = cull;
        d.count = 4;
        view_port(d, hv, t);
        draws.push_back(d);
    }

    // The outlines of the PTZ views over the overview view.
    const int prog = int(attr->rangeProgram);
    // The range test keeps prog a valid index for the per-program location arrays. With one view
    // full, outlines appear only if that view is the overview.
    if (attr->overlay && attr->hasPano && attr->panoIndex < count && prog >= FISH_PROG_OVER_CIRCLE &&
        prog <= FISH_PROG_OVER_WALL && (sel < 0 || sel == attr->panoIndex)) {
        float mount_sign = 1;
        if (prog == FISH_PROG_OVER_PANO) {
            if (attr->mount == FISH_MOUNT_CEILING) {
                cull = true;
                // The sign mirrors the panorama's y in the shader: a point 90 degrees off the axis
                // lands at -1 with sign 1 and at +1 with sign -1.
                mount_sign = -1;
            } else if (count != 9) {
                cull = true;
            }
        }
        const bool markers = count == 9;
        // The index buffer holds rings one after another: 0 and 1 are the normal and highlighted
        // outline, 2 and 3 the same pair for markers.
        const int ring = markers ? 2 * FISH_RING_INDICES : 0;
        const int ring_hi = markers ? 3 * FISH_RING_INDICES : FISH_RING_INDICES;
        for (int i = 0; i < count; ++i) {
            const FISHEYE_VIEW_S& v = attr->views[i];
            if (v.kind != FISH_KIND_PTZ)
                continue;
            ztFISH_ROAM_PARA_S roam{v.pan, v.tilt, v.zoom};
            Pipeline p;
            ZT_FISH_ROTMATRIX_RANGE(&p, &roam, attr->mount, prog);
            FishDraw d = blank_draw(FISH_DRAW_OUTLINE);
            d.program = prog;
            d.pos = p.GetWorldTrans();
            std::memcpy(d.color, g_vColor[i], sizeof d.color);
            d.mountSign = mount_sign;
            // The shader divides the outline by k, so a view at zoom 2 is outlined at half the
            // size.
            d.k = v.zoom;
            d.rangeType = markers ? 1.0f : 0.0f;
            d.cull = cull;
            d.first = i == attr->highlight ? ring_hi : ring;
            d.count = FISH_RING_INDICES;
            view_port(d, attr->views[attr->panoIndex], t);
            draws.push_back(d);
        }
    }
}

void ZT_FISH_PlanFlat(const ztEGL_INFO_S* target, const ztFISHEYE_ATTR_S* attr, std::vector<FishDraw>& draws)
{
    const ztEGL_INFO_S& t = *target;
    draws.clear();
    const FISHEYE_VIEW_S& v = attr->views[0];
    Matrix4f tr, sc;
    // A pan of 192 on a target 1920 wide shifts by 0.1 in clip space. Tilt is negated because GL's
    // y runs upwards, and an empty target gives no shift instead of a division by zero.
    tr.InitTranslationTransform(t.width > 0 ? v.pan / float(t.width) : 0.0f,
                                t.height > 0 ? -v.tilt / float(t.height) : 0.0f, 0);
    sc.InitScaleTransform(v.zoom, v.zoom, v.zoom);
    FishDraw d = blank_draw(FISH_DRAW_FLAT);
    d.program = FISH_PROG_FLAT;
    // Scales first and translates second, so zoom does not enlarge the shift.
    d.pos = tr * sc;
    d.count = 6;
    set_viewport(d, t.x, t.y, t.width, t.height);
    draws.push_back(d);
}

namespace {

// Issues a frame's draws with the host's context current.
void execute(ztFISH_SAHDER_S* s, const ztEGL_INFO_S& t, const std::vector<FishDraw>& draws, const FishHostInfo& host)
{
    HostState saved;
    glBindVertexArray(s->vao);
    glClearColor(0, 0, 0, 1);
    // The clear is not limited by the viewport, so areas between views turn black too.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    for (const FishDraw& d : draws) {
        if (d.cull)
            cull_back();
        else
            glDisable(GL_CULL_FACE);
        glViewport(d.vx, d.vy, d.vw, d.vh);
        switch (d.kind) {
        case FISH_DRAW_VIEW:
            glUseProgram(s->program[FISH_PROG_DEWARP]);
            glUniform4f(s->p0Vec4Para, d.para[0], d.para[1], d.para[2], d.para[3]);
            glUniform1f(s->p0CylindPara, d.cylind);
            glUniform1f(s->p0MountMode, d.mountMode);
            bind_planes(host, s->p0SamplerY, s->p0SamplerU, s->p0SamplerV);
            // All dewarped views share the circle mesh; para tells the shader which projection to
            // give it.
            bind_mesh(s->vbo[FISH_KIND_CIRCLE], s->ibo[FISH_KIND_CIRCLE], s->p0Map, s->p0Postion);
            set_matrix(s->p0RotPos, d.pos);
            set_matrix(s->p0RotText, d.tex);
            glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_SHORT, nullptr);
            break;
        case FISH_DRAW_FLAT:
            glUseProgram(s->program[FISH_PROG_FLAT]);
            bind_planes(host, s->p5SamplerY, s->p5SamplerU, s->p5SamplerV);
            bind_mesh(s->vbo[FISH_KIND_QUAD], s->ibo[FISH_KIND_QUAD], s->p5Map, s->p5Postion);
            set_matrix(s->p5RotPos, d.pos);
            glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_SHORT, nullptr);
            break;
        case FISH_DRAW_FRAME:
        case FISH_DRAW_OUTLINE: {
            const int prog = d.program;
            const bool frame = d.kind == FISH_DRAW_FRAME;
            glUseProgram(s->program[prog]);
            bind_mesh(s->vbo[frame ? FISH_KIND_FRAME : FISH_KIND_OUTLINE],
                      s->ibo[frame ? FISH_KIND_FRAME : FISH_KIND_OUTLINE], s->rMap[prog], s->rPostion[prog]);
            set_matrix(s->rRotPos[prog], d.pos);
            glUniform4fv(s->rColor[prog], 1, d.color);
            glUniform1f(s->rMount[prog], d.mountSign);
            glUniform1f(s->rK[prog], d.k);
            glUniform1f(s->rRangeType[prog], d.rangeType);
            if (frame)
                glDrawElements(GL_LINE_LOOP, d.count, GL_UNSIGNED_SHORT, nullptr);
            else
                glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(intptr_t(d.first) * 2));
            break;
        }
        default:
            break;
        }
    }
    // Waits until the GPU has finished, so on return the draws no longer read the host's plane
    // textures.
    glFinish();
    saved.restore(t);
}

} // namespace

// Call it once per displayed frame: planning advances the transition in attr even if nothing else
// changed. The image and output arguments are ignored.
void ZT_FISH_Render(ztFISH_SAHDER_S* s, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr,
                    const ztFISHEYE_INITANGLE_S* initAngle, ztIMAGE_S*, ztFISH_OUT_INFO_S*, const FishHostInfo& host,
                    const timeval& now)
{
    std::vector<FishDraw> draws;
    ZT_FISH_Plan(target, attr, initAngle, host, now, draws);
    execute(s, *target, draws, host);
}

// Unlike Render, this leaves attr unchanged, so repeating it gives the same draw.
void ZT_FISH_Flip(ztFISH_SAHDER_S* s, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr, ztIMAGE_S*,
                  ztFISH_OUT_INFO_S*, const FishHostInfo& host)
{
    std::vector<FishDraw> draws;
    ZT_FISH_PlanFlat(target, attr, draws);
    execute(s, *target, draws, host);
}
