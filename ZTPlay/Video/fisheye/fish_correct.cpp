/*
 * Keeps one parameter set per layout and turns the current one into a frame, through OpenGL or on
 * the CPU. The constructor fills the table of view kinds and derives each layout's defaults from
 * it; fishCorrectInit or fishSetMode then picks the layout. Each frame records the render
 * rectangle and the time, applies pending PTZ moves and scans, and only then draws or remaps.
 * Parameter changes, from the host or from a move, pass through StoreLocked, which clamps them.
 * One non-recursive mutex guards this state and is held for the whole frame.
 */
#include "Video/fisheye/fish_correct.h"
#include "Base/zt_play_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Must be defined before GL/gl.h is read, or the prototype of glBindVertexArray may not be
// declared.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "Video/fisheye/fish_clock.h"
#include "Video/fisheye/fish_ctrl.h"
#include "Video/fisheye/fish_mesh.h"
#include "Video/fisheye/fish_raster.h"

namespace {

const float kPiF = 3.1415925f;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// On these two mounts pan and tilt are limited together, by a disk; on the others tilt has a range
// of its own.
bool wall_mount(uint32_t m) { return m == FISH_MOUNT_WALL || m == FISH_MOUNT_FOURTH; }

// Pulls (x, y) back onto the circle of radius r when it lies outside.
void pull_into_disk(float& x, float& y, float r)
{
    if (x * x + y * y > r * r) {
        // Going through the angle keeps the direction and shortens only the length: (60, 80) with
        // r = 55 becomes (33, 44).
        const float a = std::atan2(y, x);
        x = r * std::cos(a);
        y = r * std::sin(a);
    }
}

void set_rect(FISHEYE_VIEW_S& v, double x, double y, double w, double h)
{
    v.x = float(x);
    v.y = float(y);
    v.w = float(w);
    v.h = float(h);
}

void swap_rects(FISHEYE_VIEW_S& a, FISHEYE_VIEW_S& b)
{
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
    std::swap(a.w, b.w);
    std::swap(a.h, b.h);
}

} // namespace

uint32_t fishCombType2MountMode(uint32_t comb)
{
    // The tests rely on their order: layouts 0 to 12 are ceiling, 13 to 24 desktop, 25 to 32 wall
    // and 33 to 40 the fourth mount.
    if (comb <= 12)
        return FISH_MOUNT_CEILING;
    if (comb <= 24)
        return FISH_MOUNT_DESKTOP;
    if (comb <= 32)
        return FISH_MOUNT_WALL;
    if (comb <= 40)
        return FISH_MOUNT_FOURTH;
    ZTPLAY_LOG_AT(zt::kLogWarning, "Fish Mount Mode is incorrect!\n");
    return FISH_MOUNT_INVALID;
}

void fishCreateModelTable(int8_t t[FISH_COMB_COUNT][FISH_MODEL_KINDS])
{
    std::memset(t, 0, FISH_COMB_COUNT * FISH_MODEL_KINDS);
    // Ceiling and desktop share their rows, desktop without the two-PTZ layout.
    struct Row {
        // Number of PTZ views, then the column of one other kind (-1 for none) and how many views
        // of it. {3, 2, 1} is three PTZ views and one of kind 2, four in all.
        int ptz, kind, n;
    };
    const Row ceiling[13] = {{0, 5, 1}, {0, 4, 1}, {0, 3, 1}, {0, 2, 1}, {0, 2, 1}, {2, -1, 0}, {4, -1, 0},
                             {1, 2, 1}, {3, 2, 1}, {6, 2, 1}, {8, 2, 1}, {3, 5, 1}, {8, 5, 1}};
    // Index 5 is left out, so layouts 13 to 17 copy ceiling 0 to 4 and layouts 18 to 24 copy
    // ceiling 6 to 12.
    const int desktop_from[12] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
    const Row wall[8] = {{0, 5, 1}, {0, 4, 1}, {0, 1, 1}, {4, -1, 0}, {3, 1, 1}, {8, 1, 1}, {3, 5, 1}, {8, 5, 1}};
    auto put = [&](int comb, const Row& r) {
        t[comb][FISH_KIND_PTZ] = int8_t(r.ptz);
        if (r.kind >= 0)
            t[comb][r.kind] = int8_t(t[comb][r.kind] + r.n);
    };
    for (int c = 0; c <= 12; ++c)
        put(c, ceiling[c]);
    for (int c = 0; c < 12; ++c)
        put(13 + c, ceiling[desktop_from[c]]);
    for (int c = 0; c < 8; ++c) {
        put(25 + c, wall[c]);
        put(33 + c, wall[c]);
    }
}

int fishGetChn(uint32_t comb)
{
    if (comb >= FISH_COMB_NONE)
        return 0;
    static int8_t table[FISH_COMB_COUNT][FISH_MODEL_KINDS];
    // The static initialiser runs once even when several threads arrive together, so the table is
    // complete before it is read, and no engine is needed to count views.
    static const bool made = (fishCreateModelTable(table), true);
    (void)made;
    int n = 0;
    for (int k = 0; k < FISH_MODEL_KINDS; ++k)
        n += table[comb][k];
    return n;
}

bool fishIsFlat(uint32_t comb) { return comb == 0 || comb == 13 || comb == 25 || comb == 33; }

CFishCorrect::CFishCorrect()
{
    std::memset(m_attrs, 0, sizeof m_attrs);
    // fishParamDefault reads this table, so it has to be filled before the loop below.
    fishCreateModelTable(m_table);
    m_ctrl = new CFishEyeCtrl(this);
    for (uint32_t c = 0; c < FISH_COMB_COUNT; ++c)
        fishParamDefault(c);
}

CFishCorrect::~CFishCorrect()
{
    delete m_ctrl; // joins the inertia thread before the GL objects go
    // An engine prepared for the CPU alone built no GL objects and must make no GL calls here, as
    // it may have no context.
    if (m_glBuilt)
        ZT_GL_Release(&m_shader);
}

// Rebuilds one layout's set from the model table: the kinds of its views, their rectangles as
// fractions of the render rectangle, then angles, rotation and projection box.
void CFishCorrect::fishParamDefault(uint32_t comb)
{
    ztFISHEYE_ATTR_S& a = m_attrs[comb];
    std::memset(&a, 0, sizeof a);
    a.comb = comb;
    a.mount = fishCombType2MountMode(comb);
    int n = 0;
    bool has_ptz = m_table[comb][FISH_KIND_PTZ] > 0;
    // Views are laid down in ascending order of kind number. The rectangle swaps and the panorama
    // index below depend on that order.
    for (int k = 0; k < FISH_MODEL_KINDS; ++k)
        for (int i = 0; i < m_table[comb][k] && n < FISH_MAX_VIEWS; ++i)
            a.views[n++].kind = uint32_t(k);
    a.count = uint8_t(n);

    switch (n) {
    case 2: {
        // Layout 5 puts its two views side by side; the other two-view layouts stack them. The
        // extra 0.002 makes neighbouring cells overlap, so rounding leaves no gap between them.
        const int cols = comb == 5 ? 2 : 1, rows = comb == 5 ? 1 : 2;
        for (int i = 0; i < 2; ++i) {
            const int col = i % cols, row = i / cols;
            set_rect(a.views[i], double(col) / cols, double(row) / rows, 1.0 / cols + 0.002, 1.0 / rows + 0.002);
        }
        break;
    }
    case 4:
        for (int i = 0; i < 4; ++i)
            set_rect(a.views[i], (i % 2) * 0.5, (i / 2) * 0.5, 0.502, 0.502);
        break;
    case 7:
        set_rect(a.views[0], 0, 0, 1, 0.34);
        for (int i = 1; i < 7; ++i) {
            const int k = i - 1;
            set_rect(a.views[i], (k % 3) / 3.0, (k / 3) * 0.66 * 0.5 + 0.34, 0.3353333, 0.332);
        }
        // Gives the last view the full-width strip at the top, and view 0 the last small cell, at
        // x = 2/3 and y = 0.33 + 0.34 = 0.67.
        swap_rects(a.views[0], a.views[6]);
        break;
    case 9:
        for (int i = 0; i < 9; ++i)
            set_rect(a.views[i], (i % 3) / 3.0, (i / 3) / 3.0, 0.3353333, 0.3353333);
        // The last view takes the centre cell and view 4 moves to the bottom right corner.
        swap_rects(a.views[4], a.views[8]);
        break;
    default:
        for (int i = 0; i < n; ++i)
            set_rect(a.views[i], 0, 0, 1.002, 1.002);
        break;
    }

    // Spacing of the PTZ views in degrees. With four views, the kind of the last one tells four
    // PTZ views (90 apart) from three beside another view (120 apart).
    float step = 0;
    if (n == 2)
        step = 180;
    else if (n == 4)
        step = a.views[3].kind == FISH_KIND_PTZ ? 90.0f : 120.0f;
    else if (n == 7)
        step = 60;
    else if (n == 9)
        step = 45;

    int h = 0;
    for (int i = 0; i < n; ++i) {
        FISHEYE_VIEW_S& v = a.views[i];
        v.zoom = 1;
        if (v.kind == FISH_KIND_PTZ) {
            // h counts PTZ views only. Four of them get -45, 45, 135 and 225 degrees; three get
            // -60, 60 and 180. On wall mounts the angle becomes a point on a circle of radius 30
            // instead.
            const float ang = float(h) * step - step / 2.0f;
            if (wall_mount(a.mount)) {
                v.pan = std::sin(ang * kPiF / 180.0f) * 30.0f;
                v.tilt = std::cos(ang * kPiF / 180.0f) * 30.0f;
            } else {
                v.pan = ang;
                v.tilt = 30;
            }
            ++h;
        }
        // The last view to pass through decides panoIndex and panoKind, so a panorama must come
        // after the PTZ views to keep its values. A layout of PTZ views alone ends with 9 and 11
        // and hasPano at 0.
        if (has_ptz) {
            switch (v.kind) {
            case FISH_KIND_WALL_PANO:
                a.hasPano = 1, a.panoIndex = uint8_t(i), a.rangeProgram = FISH_PROG_OVER_WALL, a.panoKind = 1;
                break;
            case FISH_KIND_PANO_360:
                a.hasPano = 1, a.panoIndex = uint8_t(i), a.rangeProgram = FISH_PROG_OVER_PANO, a.panoKind = 2;
                break;
            case FISH_KIND_CIRCLE:
                a.hasPano = 1, a.panoIndex = uint8_t(i), a.rangeProgram = FISH_PROG_OVER_CIRCLE, a.panoKind = 5;
                break;
            default:
                a.panoIndex = 9;
                a.panoKind = 11;
                break;
            }
        }
        switch (v.kind) {
        case FISH_KIND_WALL_PANO:
        case FISH_KIND_VR:
        case FISH_KIND_CIRCLE:
            v.rot = 180;
            break;
        case FISH_KIND_PTZ:
        case FISH_KIND_PANO_360:
            v.rot = a.mount == FISH_MOUNT_DESKTOP ? 0.0f : 180.0f;
            break;
        case FISH_KIND_CYLINDER:
            v.rot = a.mount == FISH_MOUNT_DESKTOP ? 30.0f : 210.0f;
            break;
        default:
            v.rot = 0;
            break;
        }
        // The cylinder gets a wider box than the other kinds; a kind beyond FISH_KIND_CIRCLE keeps
        // the zeros from the memset.
        if (v.kind == FISH_KIND_CYLINDER)
            v.ortho = {-1.5f, 1.5f, -1.4f, 1.4f, -10, 100};
        else if (v.kind <= FISH_KIND_CIRCLE)
            v.ortho = {-1, 1, -1, 1, -10, 100};
    }
}

// May be called again: a null para keeps the earlier parameters, and an engine first prepared for
// the CPU can have its GL objects built by a later call.
bool CFishCorrect::fishCorrectInit(const ztFISH_INTRIC_PARA_S* para, uint32_t comb, bool gl)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (para)
        m_para = *para;
    // An unknown layout is taken as no layout here, where fishSetMode would leave the current one
    // in place.
    if (comb > FISH_COMB_NONE)
        comb = FISH_COMB_NONE;
    m_comb = comb;
    m_flat = fishIsFlat(comb);
    m_mount = fishCombType2MountMode(comb);
    m_initAngle.angle = m_para.initAngle;
    m_ready = true;
    // The GL objects are made once per engine, from the parameters held at that moment; later
    // calls leave them as they are.
    if (gl && !m_glBuilt) {
        ZT_GL_Build(&m_shader);
        for (int k = 0; k < FISH_MODEL_KINDS; ++k)
            ZT_FISHMODE_SET(k, m_shader.vbo[k], m_shader.ibo[k], &m_para);
        // Leaves no vertex array bound, so vertex set-up done later by the host does not land in
        // one of the engine's.
        glBindVertexArray(0);
        m_glBuilt = true;
    }
    return true;
}

void CFishCorrect::TouchLastAction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    fish_now(&m_lastAction);
}

bool CFishCorrect::fishSetMode(uint32_t comb)
{
    // FISH_COMB_NONE itself passes: it is the way to switch correction off.
    if (comb > FISH_COMB_NONE) {
        ZTPLAY_LOG_AT(zt::kLogWarning, "Fish Mount Mode is incorrect!\n");
        return true; // no such layout: the current one stays
    }
    const uint32_t mount = fishCombType2MountMode(comb);
    std::lock_guard<std::mutex> lock(m_mutex);
    fish_now(&m_now);
    // A switch counts as user action, so scanning of the view in use waits a second after it.
    m_lastAction = m_now;
    m_prevMount = m_mount;
    m_prevComb = m_comb;
    m_comb = comb;
    m_mount = mount;
    if (m_comb != m_prevComb) {
        // Called with the mutex held, so the controller must not call back into a method that
        // locks, such as fishGetParam; that would deadlock.
        m_ctrl->ResetCurrentView();
        // Stops moves and scans in both sets, so neither the new layout nor the old one, when it
        // comes back, starts out moving. The range test keeps FISH_COMB_NONE from being used as an
        // index.
        for (uint32_t c : {m_prevComb, m_comb}) {
            if (c < FISH_COMB_NONE) {
                m_attrs[c].move.cruiseView = 0;
                m_attrs[c].move.moveView = 0;
            }
        }
        // An animated change needs two single-view layouts of the same mount with different kinds,
        // neither of them 4 or 17. Going from 1 to 2 qualifies; going from 1 to 14 does not, as
        // the mount changes.
        if (m_prevComb < FISH_COMB_NONE && m_comb < FISH_COMB_NONE && m_mount == m_prevMount) {
            ztFISHEYE_ATTR_S& from = m_attrs[m_prevComb];
            ztFISHEYE_ATTR_S& to = m_attrs[m_comb];
            auto panorama180 = [](uint32_t c) { return c == 4 || c == 17; };
            if (from.count == 1 && to.count == 1 && !panorama180(m_prevComb) && !panorama180(m_comb) &&
                from.views[0].kind != to.views[0].kind) {
                // The transition is kept in the new layout's set. It starts from the old view as
                // it was left and aims at pan 0, tilt 0 and zoom 1.
                ztFISHEYE_DYNAMIC_S& d = to.transition;
                d.from = from.views[0];
                d.to = to.views[0];
                d.to.pan = d.to.tilt = 0;
                d.to.zoom = 1;
                d.t = 0;
                d.noCull = 1;
                d.active = 1;
            }
        }
    }
    m_flat = fishIsFlat(comb);
    return true;
}

void CFishCorrect::fishGetParam(ztFISHEYE_ATTR_S* attr) const
{
    if (!attr)
        return;
    // Under the mutex: a frame being drawn writes the live set.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_comb < FISH_COMB_NONE)
        *attr = m_attrs[m_comb];
    else
        std::memset(attr, 0, sizeof *attr), attr->comb = m_comb, attr->mount = FISH_MOUNT_INVALID;
}

int CFishCorrect::fishSetParam(const ztFISHEYE_ATTR_S* p)
{
    if (!p)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first test must come first, as the later ones index m_attrs with m_comb. A set read
    // before a layout switch no longer matches and is refused.
    if (m_comb >= FISH_COMB_NONE || p->comb != m_comb || p->mount != m_attrs[m_comb].mount ||
        p->count != m_attrs[m_comb].count) {
        ZTPLAY_LOG_AT(zt::kLogWarning, "fishSetParam Illegal Parameter Set!\n");
        return 0;
    }
    // StoreLocked clamps in place; the copy keeps the caller's set unchanged.
    ztFISHEYE_ATTR_S copy = *p;
    StoreLocked(copy);
    return 1;
}

// Needs the mutex held and a current layout, since the set is written to m_attrs[m_comb]. The
// limits depend on each view's kind and on the mount.
void CFishCorrect::StoreLocked(ztFISHEYE_ATTR_S& p)
{
    const float W = float(m_egl.width), H = float(m_egl.height);
    const bool wall = wall_mount(p.mount);
    const int count = std::min<int>(p.count, FISH_MAX_VIEWS);
    for (int i = 0; i < count; ++i) {
        FISHEYE_VIEW_S& v = p.views[i];
        switch (v.kind) {
        case FISH_KIND_PTZ:
            if (wall)
                pull_into_disk(v.pan, v.tilt, 55.0f);
            else
                v.tilt = clampf(v.tilt, 1, 55);
            v.zoom = clampf(v.zoom, 1, 4);
            break;
        case FISH_KIND_WALL_PANO:
            v.pan = v.tilt = 0;
            v.zoom = 1;
            break;
        case FISH_KIND_PANO_360:
            v.tilt = 0;
            v.zoom = 1;
            // Only these four layouts, each a single panorama, keep their pan; elsewhere the
            // panorama stays at 0.
            if (!(p.comb == 3 || p.comb == 4 || p.comb == 16 || p.comb == 17))
                v.pan = 0;
            v.zoom = clampf(v.zoom, 1, 4);
            break;
        case FISH_KIND_CYLINDER:
            v.tilt = clampf(v.tilt, -40, 0);
            v.zoom = clampf(v.zoom, 1, 4);
            break;
        case FISH_KIND_VR: {
            // The reach grows with zoom: 30 degrees at zoom 1, 42.5 at 2.5 and 55 at 4.
            const float r = (v.zoom - 1.0f) / 3.0f * 25.0f + 30.0f;
            // full is a one-time request. It starts a transition from the present view and is then
            // cleared, so the next store does not start it again; d.from was copied while it was
            // still set and needs its own clearing.
            if (v.full) {
                ztFISHEYE_DYNAMIC_S& d = p.transition;
                d.t = 0;
                d.noCull = 0;
                d.active = 1;
                d.from = p.views[0];
                v.full = 0;
                d.from.full = 0;
                d.to.full = 0;
            }
            if (wall)
                pull_into_disk(v.pan, v.tilt, r);
            else if (p.mount == FISH_MOUNT_DESKTOP)
                v.tilt = clampf(v.tilt, -r, 0);
            else
                v.tilt = clampf(v.tilt, 0, r);
            v.zoom = clampf(v.zoom, 1, 4);
            break;
        }
        case FISH_KIND_CIRCLE: {
            // Zoom is clamped first, because the limits below come from it. Pan and tilt are
            // pixels here: a width of 800 allows 400 either way at zoom 1.5 and nothing at zoom 1.
            v.zoom = clampf(v.zoom, 1, 4);
            const double px = double(W) * (v.zoom - 1.0), py = double(H) * (v.zoom - 1.0);
            v.pan = float(std::min(std::max(double(v.pan), -px), px));
            v.tilt = float(std::min(std::max(double(v.tilt), -py), py));
            break;
        }
        default:
            v.zoom = 1;
            break;
        }
    }
    m_attrs[m_comb] = p;
}

void CFishCorrect::fishSetInitAngle(const ztFISHEYE_INITANGLE_S* f)
{
    if (!f)
        return;
    if (f->x < 0 || f->y < 0 || f->w < 0 || f->h < 0) {
        ZTPLAY_LOG_AT(zt::kLogWarning, "Set InitAngle Illegal Para!(x,y,w,h)->(%f,%f,%f,%f)\n", f->x, f->y, f->w, f->h);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const float angle = m_initAngle.angle;
    m_initAngle = *f;
    // On the other mounts the frame's position and size are taken, but the angle set earlier
    // stays.
    if (!(f->mount == FISH_MOUNT_WALL || f->mount == FISH_MOUNT_FOURTH))
        m_initAngle.angle = angle;
}

void CFishCorrect::fishGetInitAngle(ztFISHEYE_INITANGLE_S* f) const
{
    if (!f)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    *f = m_initAngle;
}

void CFishCorrect::fishGetEglInfo(ztEGL_INFO_S* info) const
{
    if (!info)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    *info = m_egl;
}

void CFishCorrect::SetTextures(const uint32_t textures[3])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < 3; ++i)
        m_host.textures[i] = textures ? textures[i] : uint32_t(i + 1);
}

void CFishCorrect::SetWindowHeight(int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_host.windowHeight = height;
    // From now on BeginFrameLocked no longer derives the height from the render rectangle.
    m_hostHeightSet = true;
}

void CFishCorrect::BeginFrameLocked(int x, int y, int width, int height)
{
    m_egl.width = width;
    m_egl.height = height;
    m_egl.x = x;
    m_egl.y = y;
    if (!m_hostHeightSet)
        m_host.windowHeight = m_egl.y + m_egl.height;
    fish_now(&m_now);
}

bool CFishCorrect::fishCorrect(ztIMAGE_S* image, ztFISH_OUT_INFO_S* out, const ztFISH_RENDER_RANGE_S* range)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a range the last rectangle is used again. It has to be recorded before
    // fishControlMove, whose clamping of circle views uses its size.
    if (range)
        BeginFrameLocked(int32_t(range->x), int32_t(range->y), int32_t(range->w), int32_t(range->h));
    else
        fish_now(&m_now);
    // Seconds since the last press, wheel or layout switch, which decide whether the view in use
    // may scan.
    const double dt = fish_seconds(m_lastAction, m_now);
    if (m_comb >= FISH_COMB_NONE || !m_glBuilt)
        return true; // no layout: nothing to correct
    fishControlMove(&m_attrs[m_comb], dt);
    if (m_flat)
        ZT_FISH_Flip(&m_shader, &m_egl, &m_attrs[m_comb], image, out, m_host);
    else
        ZT_FISH_Render(&m_shader, &m_egl, &m_attrs[m_comb], &m_initAngle, image, out, m_host, m_now);
    return true;
}

bool CFishCorrect::fishCorrectPlanes(const ztFISH_PLANES_S& in, const ztFISH_PLANES_S& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    BeginFrameLocked(0, 0, out.width, out.height);
    const double dt = fish_seconds(m_lastAction, m_now);
    if (m_comb >= FISH_COMB_NONE || !m_ready || out.width <= 0 || out.height <= 0 || in.width <= 0 || in.height <= 0)
        return false;
    // Moves come before planning, so this frame already shows them.
    fishControlMove(&m_attrs[m_comb], dt);
    if (m_flat)
        ZT_FISH_PlanFlat(&m_egl, &m_attrs[m_comb], m_draws);
    else
        ZT_FISH_Plan(&m_egl, &m_attrs[m_comb], &m_initAngle, m_host, m_now, m_draws);
    // Made on first use, so an engine that draws only with GL never holds a table.
    if (!m_remap)
        m_remap.reset(new FishRemapTable);
    // Building the table is the costly step; while nothing moves, frames go straight to the
    // remapping with the table at hand.
    if (!m_remap->Matches(m_draws, out.width, out.height, in)) {
        m_remap->Build(m_draws, out.width, out.height, in);
        ++m_tableBuilds;
    }
    return fishRemapPlanes(in, out, *m_remap, m_uvScratch);
}

int CFishCorrect::TableBuilds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tableBuilds;
}

void CFishCorrect::ScanStep(ztFISHEYE_ATTR_S& a, int view, float vrDivisor)
{
    FISHEYE_VIEW_S& v = a.views[view];
    // A reference, so a reversal at the edge is stored with the set and the scan keeps its new
    // direction in later frames.
    float& speed = a.move.speed;
    const bool wall = wall_mount(a.mount);
    if (a.views[0].kind == FISH_KIND_VR) {
        if (wall) {
            const float r = (v.zoom - 1.0f) / vrDivisor * 25.0f + 30.0f;
            // Half the width of the disk at the current tilt: with r = 30 and tilt 18 the scan
            // turns at pan -24 and 24.
            const float rho = std::sqrt(std::max(0.0f, r * r - v.tilt * v.tilt));
            // The sign is forced, not flipped, so a view still beyond the edge on the next frame
            // does not turn back again.
            if (v.pan <= -rho)
                speed = std::fabs(speed);
            else if (v.pan >= rho)
                speed = -std::fabs(speed);
        }
        v.pan += speed;
    } else if (v.kind != FISH_KIND_PTZ) {
        // A panorama that sits beside PTZ views is left still; the first view's kind tells the two
        // cases apart.
        if (a.views[0].kind == FISH_KIND_PANO_360 || a.views[0].kind == FISH_KIND_CYLINDER)
            v.pan += speed;
    } else {
        if (wall) {
            if (v.pan <= -55.0f)
                speed = std::fabs(speed);
            else if (v.pan >= 55.0f)
                speed = -std::fabs(speed);
        }
        v.pan += speed;
    }
}

void CFishCorrect::fishControlMove(ztFISHEYE_ATTR_S* attr, double dt)
{
    // Steps are made on a copy and reach the live set only through StoreLocked, which writes to
    // m_attrs[m_comb]; attr must therefore be that same element.
    ztFISHEYE_ATTR_S a = *attr;
    const bool inertia = m_ctrl->InertiaArmed();
    a.move.hold = inertia;
    const int count = std::min<int>(a.count, FISH_MAX_VIEWS);
    // A scan of the view the last request addressed pauses until a second
    // after the last press, wheel or layout switch.
    auto may_scan = [&](int view) { return !inertia && (dt > 1.0 || view != a.current); };
    // cruiseView and moveView count from 1, with 0 for none, hence the - 1 on each index.
    const int c = a.move.cruiseView;
    if (c > 0 && c <= count && may_scan(c - 1)) {
        ScanStep(a, c - 1, 3.0f);
        StoreLocked(a);
    }
    const int n = a.move.moveView;
    if (n <= 0 || n > count) {
        // The copy is not stored on this path, so the stale number is cleared in the live set
        // itself.
        if (a.move.moveView != 0)
            attr->move.moveView = 0;
        return;
    }
    FISHEYE_VIEW_S& v = a.views[n - 1];
    // The step is per frame and not scaled by time: a speed of 0.5 at 25 frames a second moves
    // 12.5 a second.
    const float s = a.move.speed;
    switch (a.move.type) {
    case ZT_FISH_PTZ_LEFT: v.pan -= s; break;
    case ZT_FISH_PTZ_RIGHT: v.pan += s; break;
    case ZT_FISH_PTZ_UP: v.tilt -= s; break;
    case ZT_FISH_PTZ_DOWN: v.tilt += s; break;
    case ZT_FISH_PTZ_UP_LEFT: v.pan -= s, v.tilt -= s; break;
    case ZT_FISH_PTZ_UP_RIGHT: v.pan += s, v.tilt -= s; break;
    case ZT_FISH_PTZ_DOWN_LEFT: v.pan -= s, v.tilt += s; break;
    case ZT_FISH_PTZ_DOWN_RIGHT: v.pan += s, v.tilt += s; break;
    case ZT_FISH_PTZ_ZOOM_IN:
        if (a.move.k <= 0)
            ZTPLAY_LOG_AT(zt::kLogWarning, "THIS Case The k must larger than 0!\n");
        // k carries the sign, so zooming in and out both add: 0.2 raises zoom by 0.1 and -0.2
        // lowers it by 0.1.
        v.zoom += a.move.k * 0.5f;
        break;
    case ZT_FISH_PTZ_ZOOM_OUT:
        if (a.move.k >= 0)
            ZTPLAY_LOG_AT(zt::kLogWarning, "THIS Case The k must smaller than 0!\n");
        v.zoom += a.move.k * 0.5f;
        break;
    case ZT_FISH_PTZ_SCAN:
        // Recording the view here lets the cruise step above carry the scan on after moveView goes
        // back to 0.
        a.move.cruiseView = int8_t(n);
        if (may_scan(n - 1))
            ScanStep(a, n - 1, 2.5f);
        break;
    default:
        // Cleared so that an unknown type is reported once and not on every frame.
        a.move.moveView = 0;
        ZTPLAY_LOG_AT(zt::kLogWarning, "This PTZ Type is not exist!\n");
        break;
    }
    // The clamping here is what stops a held move at its limit: on a ceiling mount, tilt 54.8 plus
    // 0.5 is stored as 55.
    StoreLocked(a);
}
