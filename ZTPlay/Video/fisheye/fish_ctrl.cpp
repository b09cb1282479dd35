/*
 * Turns mouse, PTZ and snapshot events into changes of the engine's parameter set. A handler that
 * changes parameters holds m_lock, refreshes attr from the engine, edits it and writes it back
 * with Store. A press picks sel, the view under the pointer, and dragView, the view that turns;
 * moves apply pointer deltas to dragView. Release turns the last delta into a speed and wakes the
 * worker thread, which goes on panning until its steps run out or a new press sets dragging.
 * m_wakeMutex serves just to wake and stop that thread.
 */
#include "Video/fisheye/fish_ctrl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <pthread.h>

#include "Video/fisheye/fish_clock.h"
#include "Video/fisheye/fish_correct.h"
#include "Video/fisheye/fish_matrix.h"

namespace {

const float kPiF = 3.1415925f;

bool wall_mount(uint32_t m) { return m == FISH_MOUNT_WALL || m == FISH_MOUNT_FOURTH; }

// Turns v by angles in degrees. HitPtzView uses the default order to take a view's axis out to its
// place on the sphere, and re = true to bring a point on the sphere back into the view's frame.
Vector4f rotate(float a, float b, float c, const Vector4f& v, bool re = false)
{
    Matrix4f r;
    if (re)
        r.InitRotateTransformRE(a, b, c);
    else
        r.InitRotateTransform(a, b, c);
    return r * v;
}

// The far edges are excluded, so of two views meeting at x = 0.5 the right one gets a point at
// exactly 0.5. yn counts from the bottom of the window.
bool inside(const FISHEYE_VIEW_S& v, float xn, float yn)
{
    return xn >= v.x && xn < v.x + v.w && yn >= v.y && yn < v.y + v.h;
}

} // namespace

bool FishEye::CreateThread(std::thread& out, void (*body)(void*), void* arg, int priority)
{
    try {
        // std::thread throws when the system can't start a thread; callers get false instead.
        out = std::thread(body, arg);
    } catch (...) {
        return false;
    }
    // Linux allows 15 characters plus the terminator, and this name uses them all; a longer one
    // would be refused.
    pthread_setname_np(out.native_handle(), "zt_fish_inertia");
    if (priority > 0) {
        sched_param sp{};
        sp.sched_priority = priority;
        pthread_setschedparam(out.native_handle(), SCHED_RR, &sp);
    }
    return true;
}

// The thread starts in the constructor body, when the mutexes and the condition variable declared
// after m_thread already exist.
CFishEyeCtrl::CFishEyeCtrl(CFishCorrect* engine) : m_engine(engine) { MouseReleaseThreadInit(); }

CFishEyeCtrl::~CFishEyeCtrl() { MouseReleaseThreadDeInit(); }

void CFishEyeCtrl::MouseReleaseThreadInit()
{
    if (threadRun)
        return;
    // Set before the thread starts, because Body leaves its loop as soon as it reads 0.
    threadRun = 1;
    if (!FishEye::CreateThread(m_thread, &CFishEyeCtrl::MouseReleaseThreadBody, this))
        threadRun = 0;
}

// Must not be called with m_lock held: the worker may be waiting for that lock, and the join would
// then not return.
void CFishEyeCtrl::MouseReleaseThreadDeInit()
{
    if (!threadRun)
        return;
    {
        // Clearing the flag under the wake mutex keeps the worker from testing it, finding it set
        // and going to sleep just after the notification.
        std::lock_guard<std::mutex> lk(m_wakeMutex);
        threadRun = 0;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CFishEyeCtrl::MouseReleaseThreadBody(void* self) { static_cast<CFishEyeCtrl*>(self)->Body(); }

void CFishEyeCtrl::Body()
{
    while (threadRun) {
        {
            std::unique_lock<std::mutex> lk(m_wakeMutex);
            m_wake.wait_for(lk, std::chrono::milliseconds(100), [this] { return inertia || !threadRun; });
        }
        if (!threadRun)
            break;
        if (!inertia)
            continue;
        float sign;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_engine->fishGetParam(&attr);
            // The sign matches mouseMoveEvent, where dragging right raises pan in a PTZ view but
            // lowers it in a 360 degree panorama.
            sign = dx > 0 ? 1.0f : -1.0f;
            const uint32_t s = sel;
            if (s < FISH_MAX_VIEWS && attr.views[s].kind == FISH_KIND_PANO_360)
                sign = -sign;
        }
        // Speed falls in a straight line over the 100 steps set at release. A last delta of 20
        // pixels gives speed 2.0 and step 0.02, so pan changes by 1.98, 1.96 and so on, about 99
        // degrees in roughly a second.
        const float step = speed / 100.0f;
        while (steps > 0 && !dragging && threadRun) {
            steps -= 1;
            float sp = speed - step;
            speed = sp > 0 ? sp : 0.0f;
            // Rounding can leave speed just below one step here; the last turn would add nothing,
            // so it is dropped.
            if (steps == 1 && speed - step < 0)
                steps = 0;
            {
                // The lock is held for one step at a time, and attr is read again, so that mouse
                // events get in between and their changes are kept.
                std::lock_guard<std::mutex> lock(m_lock);
                m_engine->fishGetParam(&attr);
                const uint32_t v = dragView;
                if (v < FISH_MAX_VIEWS) {
                    attr.views[v].pan += speed * sign;
                    Store();
                }
            }
            // A timed wait instead of a sleep, so that shutdown cuts the pause short.
            std::unique_lock<std::mutex> lk(m_wakeMutex);
            m_wake.wait_for(lk, std::chrono::milliseconds(10), [this] { return !threadRun; });
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // mousePressEvent doesn't reset dx, so without this a plain click later on would find
            // the old delta at release and start the view turning again.
            dx = dy = 0;
        }
        steps = 0;
        speed = 0;
        inertia = 0;
    }
}

// Writes back the whole of attr. Call it with m_lock held and after a fishGetParam under the same
// lock, or older values overwrite newer ones.
bool CFishEyeCtrl::Store() { return m_engine->fishSetParam(&attr) == 1; }

// With steps at 0 the worker leaves its turning loop and disarms inertia itself.
void CFishEyeCtrl::mouseSpeedClear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    absDx = 0;
    steps = 0;
    speed = 0;
}

void CFishEyeCtrl::ptzEvent(ztFISH_MOVE_S m)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_engine->fishGetParam(&attr);
    attr.current = uint8_t(sel.load());
    // 9 stands for the selected view, and moveView counts from 1: with sel = 2 it becomes 3. This
    // comes before the test for 0, which ends a cruise; other moves keep a cruise that is already
    // running.
    if (m.moveView == 9)
        m.moveView = int8_t(sel + 1);
    if (m.moveView == 0)
        m.cruiseView = 0;
    else if (attr.move.cruiseView > 0)
        m.cruiseView = attr.move.cruiseView;
    m.hold = inertia;
    attr.move = m;
    Store();
}

// Tells whether the point lies on view j as marked on the panorama. Needs m_lock, a fresh attr and
// a valid panoIndex. With nine views it compares the point with a square around the projected view
// centre; otherwise it lifts the point onto the unit sphere and tests it against the view's own
// frame.
bool CFishEyeCtrl::HitPtzView(int j, float xn, float yn) const
{
    const FISHEYE_VIEW_S& o = attr.views[attr.panoIndex];
    const FISHEYE_VIEW_S& p = attr.views[j];
    // u and v run from -1 to 1 across the panorama, q from 0 at its bottom to 1 at its top.
    const float u = 2.0f * (xn - o.x) / o.w - 1.0f, v = 2.0f * (yn - o.y) / o.h - 1.0f, q = (yn - o.y) / o.h;
    const uint32_t mount = attr.mount;
    const float pan = p.pan, tilt = p.tilt;
    const Vector4f axis{0, 0, 1, 1};
    // Angle from the z axis in radians: 0 at the bottom row and a quarter turn at the top, the
    // other way round for a desktop mount.
    auto pano_elevation = [&] { return mount == FISH_MOUNT_DESKTOP ? std::asin(1.0f - q) : std::asin(q); };
    if (attr.count == 9) {
        switch (attr.panoKind) {
        case FISH_KIND_CIRCLE: {
            Vector4f d = wall_mount(mount)               ? rotate(pan, tilt, -90, axis)
                         : mount == FISH_MOUNT_DESKTOP ? rotate(0, tilt, pan, axis)
                                                       : rotate(0, -tilt, 180 - pan, axis);
            return std::fabs(u - d.x) <= 0.125f && std::fabs(-v - d.y) <= 0.125f;
        }
        case FISH_KIND_WALL_PANO: {
            Vector4f d = rotate(pan, tilt, -90, axis);
            // A row of the sphere at height d.y reaches sqrt(1 - d.y * d.y) to either side; the
            // division stretches it to the panorama's full width.
            return std::fabs(d.x / std::sqrt(1.0f - d.y * d.y) - u) <= 0.125f && std::fabs(d.y + v) <= 0.125f;
        }
        case FISH_KIND_PANO_360: {
            // The square the marker program draws: the view's centre turned
            // as for its outline and put onto the panorama the same way.
            // (Comparing the azimuth with atan2(y, x) of the unturned centre
            // looked half a turn away from the drawn marker.)
            const Vector4f d = mount == FISH_MOUNT_CEILING ? rotate(0, tilt, pan, axis)
                                                           : rotate(180, tilt, pan + 180, axis);
            const float sign = mount == FISH_MOUNT_CEILING ? -1.0f : 1.0f;
            const float mu = std::atan2(d.x, d.y) / 3.14f;
            // The clamp guards acos against a d.z that rounding has pushed past 1, which would
            // give NaN. On the axis the sine is 0 and mv is sign, at the rim it is 1 and mv is
            // -sign.
            const float mv = sign * (1.0f - 2.0f * std::sin(std::acos(std::max(-1.0f, std::min(1.0f, d.z)))));
            return std::fabs(u - mu) <= 0.125f && std::fabs(v - mv) <= 0.125f;
        }
        default:
            return false;
        }
    }
    Vector4f c{0, 0, 1, 1};
    float ra = 0, rb = 0, rc = 0;
    switch (attr.panoKind) {
    case FISH_KIND_CIRCLE: {
        const float rho = std::sqrt(u * u + v * v);
        // z completes a unit vector: rho = 0.6 gives 0.8. Outside the circle rho exceeds 1, asin
        // gives NaN and the comparisons at the end fail, so the point counts as a miss.
        c = {u, -v, std::cos(std::asin(rho)), 1};
        if (wall_mount(mount))
            ra = -pan, rb = -tilt, rc = 90;
        else if (mount == FISH_MOUNT_DESKTOP)
            ra = 0, rb = -tilt, rc = -pan;
        else
            ra = 0, rb = 180 - tilt, rc = pan;
        break;
    }
    case FISH_KIND_WALL_PANO: {
        const float s = float(std::asin(double(-v) * 0.8414709848078965));
        // Rows narrow with their height: at v = 0 u2 equals u, at v = -0.5 s is about 0.43 and u2
        // about 0.91 u.
        const float u2 = u * std::cos(s);
        const float rho = std::sqrt(u2 * u2 + s * s), phi = std::atan2(s, u2);
        c = {rho * std::cos(phi), rho * std::sin(phi), std::cos(std::asin(rho)), 1};
        ra = -pan, rb = -tilt, rc = 90;
        break;
    }
    case FISH_KIND_PANO_360: {
        // u from -1 to 1 covers one full turn, with u = 0 at three quarters of a turn.
        const float a = -kPiF * u + 3.0f * kPiF / 2.0f;
        const float s = pano_elevation();
        c = {std::cos(a) * std::sin(s), std::sin(a) * std::sin(s), std::cos(s), 1};
        ra = 0, rb = -tilt, rc = -pan;
        break;
    }
    default:
        return false;
    }
    const Vector4f t = rotate(ra, rb, rc, c, true);
    // tan(asin(r)) projects the point onto a plane at distance 1 from the centre. The half width
    // accepted there shrinks with zoom: 0.5 at zoom 1, 0.25 at zoom 2.
    const float rho = std::tan(std::asin(std::sqrt(t.x * t.x + t.y * t.y)));
    const float phi = std::atan2(t.y, t.x);
    const double bound = 0.5 / double(p.zoom);
    return std::fabs(double(rho * std::cos(phi))) <= bound && std::fabs(double(rho * std::sin(phi))) <= bound;
}

void CFishEyeCtrl::mousePressEvent(const ztFISHEYE_CTRL_INFO_S* e)
{
    if (!e)
        return;
    if (e->press != 1) {
        dragging = 0;
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    lastX = e->x;
    lastY = e->y;
    const float xn = e->winW > 0 ? e->x / e->winW : 0.0f;
    // Mouse y counts from the top while view rectangles count from the bottom, so y = 0 becomes 1.
    const float yn = e->winH > 0 ? 1.0f - e->y / e->winH : 0.0f;
    dragging = 1;
    m_engine->fishGetParam(&attr);
    const int count = std::min<int>(attr.count, FISH_MAX_VIEWS);
    for (int i = 0; i < count; ++i) {
        // A full view takes the press wherever it lands, so the rectangles aren't consulted.
        if (attr.views[i].full) {
            sel = uint32_t(i);
            dragView = uint32_t(i);
            return;
        }
    }
    m_engine->fishGetInitAngle(&initFrame);
    if (initFrame.enable) {
        // While the initial-angle frame is enabled, a press outside it cancels the drag and later
        // moves are ignored. The frame is compared in window pixels, not in normalized units.
        const bool in = e->x >= initFrame.x && e->x < initFrame.x + initFrame.w && e->y >= initFrame.y &&
                        e->y < initFrame.y + initFrame.h;
        dragging = in ? 1 : 0;
    } else {
        // The first view that contains the point wins; a press outside them all keeps the earlier
        // selection.
        for (int i = 0; i < count; ++i) {
            if (inside(attr.views[i], xn, yn)) {
                sel = uint32_t(i);
                break;
            }
        }
        dragView = sel.load();
        // A press on a PTZ view's marker redirects the drag to that view while sel stays on the
        // panorama. mouseMoveEvent then reads the motion in panorama geometry and turns the PTZ
        // view.
        if (sel == attr.panoIndex && attr.panoKind != 11 && attr.panoIndex < count) {
            for (int j = 0; j < count; ++j) {
                if (j == attr.panoIndex || attr.views[j].kind != FISH_KIND_PTZ)
                    continue;
                if (HitPtzView(j, xn, yn)) {
                    dragView = uint32_t(j);
                    break;
                }
            }
        }
    }
    if (dragging) {
        attr.overlay = 1;
        attr.highlight = uint8_t(dragView.load());
        fish_now(&attr.lastActivity);
        Store();
    }
}

void CFishEyeCtrl::mouseMoveEvent(const ztFISHEYE_CTRL_INFO_S* e)
{
    if (!e || !dragging)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_engine->fishGetParam(&attr);
    dx = e->x - lastX;
    dy = e->y - lastY;
    m_engine->fishGetInitAngle(&initFrame);
    if (initFrame.enable) {
        const float cx = initFrame.x + initFrame.w / 2, cy = initFrame.y + initFrame.h / 2, fw = initFrame.w;
        // Angle of the pointer about the frame's centre, y negated because the window counts
        // downwards. Moving from right of the centre to straight above it adds 90 degrees.
        const float a0 = std::atan2(-2.0f * (lastY - cy) / fw, 2.0f * (lastX - cx) / fw);
        const float a1 = std::atan2(-2.0f * (e->y - cy) / fw, 2.0f * (e->x - cx) / fw);
        initFrame.angle += (a1 - a0) / kPiF * 180.0f;
        m_engine->fishSetInitAngle(&initFrame);
        // Keeps the release that follows from starting inertia.
        dx = 0;
        lastX = e->x;
        lastY = e->y;
        return;
    }
    const uint32_t s = sel, d = dragView;
    if (s < attr.count && d < attr.count && e->winW > 0 && e->winH > 0) {
        const FISHEYE_VIEW_S& sv = attr.views[s];
        FISHEYE_VIEW_S& tv = attr.views[d];
        // U and V run from -1 to 1 across the selected view, V growing downwards. For a view with
        // x = 0.5 and w = 0.5 in an 800 pixel window, pixel 600 gives U = 0.
        const float U0 = 2.0f * (lastX / e->winW - sv.x) / sv.w - 1.0f;
        const float V0 = 1.0f - 2.0f * ((1.0f - lastY / e->winH) - sv.y) / sv.h;
        const float U1 = 2.0f * (e->x / e->winW - sv.x) / sv.w - 1.0f;
        const float V1 = 1.0f - 2.0f * ((1.0f - e->y / e->winH) - sv.y) / sv.h;
        const bool wall = wall_mount(attr.mount);
        switch (sv.kind) {
        case FISH_KIND_PTZ:
        case FISH_KIND_CYLINDER:
        case FISH_KIND_VR:
            // 0.2 degrees per pixel, so 50 pixels turn the view by 10 degrees. Off the wall, a
            // cylinder ignores the vertical part of a move of more than 20 pixels sideways.
            tv.pan += dx * 0.2f;
            if (wall)
                tv.tilt += dy * (sv.kind == FISH_KIND_VR ? 0.2f : -0.2f);
            else if (sv.kind != FISH_KIND_CYLINDER || std::fabs(dx) * 0.2f <= 4.0f)
                tv.tilt += dy * 0.2f;
            break;
        case FISH_KIND_WALL_PANO:
            tv.pan -= (U1 - U0) * 90.0f;
            tv.tilt += (V1 - V0) * 90.0f;
            break;
        case FISH_KIND_CIRCLE:
            if (wall) {
                tv.pan -= (U1 - U0) * 90.0f;
                tv.tilt += (V1 - V0) * 90.0f;
            } else {
                // On a circle seen along its axis, distance from the centre drives tilt and the
                // angle around it drives pan: going from radius 0.5 to 1 adds 45 degrees of tilt.
                tv.tilt += (std::sqrt(U1 * U1 + V1 * V1) - std::sqrt(U0 * U0 + V0 * V0)) * 90.0f;
                const float delta = (std::atan2(V1, U1) - std::atan2(V0, U0)) / kPiF * 180.0f;
                if (attr.mount == FISH_MOUNT_DESKTOP)
                    tv.pan += delta;
                else
                    tv.pan -= delta;
            }
            break;
        case FISH_KIND_PANO_360:
            // Dragging across the view's whole width is one full turn: in a view 400 pixels wide,
            // 100 pixels make 90 degrees.
            tv.pan -= 360.0f * dx / (e->winW * sv.w);
            if (attr.mount == FISH_MOUNT_DESKTOP)
                tv.tilt += 90.0f * dy / (e->winH * sv.h);
            else
                tv.tilt -= 90.0f * dy / (e->winH * sv.h);
            break;
        default:
            break;
        }
    }
    lastX = e->x;
    lastY = e->y;
    attr.overlay = 1;
    attr.highlight = uint8_t(d);
    fish_now(&attr.lastActivity);
    Store();
}

void CFishEyeCtrl::mouseReleaseEvent(const ztFISHEYE_CTRL_INFO_S*)
{
    std::lock_guard<std::mutex> lock(m_lock);
    dragging = 0;
    absDx = std::fabs(dx);
    absDy = std::fabs(dy);
    // dx is the delta of the last move, not of the whole drag. speed and steps must be set before
    // inertia, since the worker uses them as soon as it wakes.
    speed = std::fabs(dx) * 0.1f;
    steps = 100;
    m_engine->fishGetParam(&attr);
    const uint32_t s = sel;
    if (std::fabs(dx) >= 2.0f && s < attr.count && attr.views[s].kind <= FISH_KIND_VR &&
        attr.views[s].kind != FISH_KIND_WALL_PANO) {
        {
            // Taken inside m_lock. Body releases the wake mutex before it takes m_lock, which
            // keeps the two from deadlocking; keep it so.
            std::lock_guard<std::mutex> lk(m_wakeMutex);
            inertia = 1;
        }
        m_wake.notify_all();
    }
}

void CFishEyeCtrl::wheelEvent(const ztFISHEYE_CTRL_INFO_S* e)
{
    if (!e)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_engine->fishGetParam(&attr);
    // A full view takes the wheel; otherwise the view last dragged zooms, wherever the pointer is.
    // delta is a factor: 1.1 turns zoom 2 into 2.2.
    for (int i = 0; i < attr.count && i < FISH_MAX_VIEWS; ++i)
        if (attr.views[i].full) {
            dragView = uint32_t(i);
            break;
        }
    const uint32_t d = dragView;
    if (d >= attr.count)
        return;
    attr.views[d].zoom *= e->delta;
    Store();
}

void CFishEyeCtrl::mouseDoubleClickEvent(const ztFISHEYE_CTRL_INFO_S* e)
{
    if (!e || e->dblClick != 1 || e->winW <= 0 || e->winH <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_engine->fishGetParam(&attr);
    const float u = 2.0f * e->x / e->winW - 1.0f, w = 2.0f * (1.0f - e->y / e->winH) - 1.0f;
    // With the arguments in this order the angle is 0 straight up and grows to the right. a1 is
    // taken about the window's centre, a2 about the middle of its bottom edge.
    const float a1 = std::atan2(u, w), a2 = std::atan2(u, w + 1.0f);
    const int count = std::min<int>(attr.count, FISH_MAX_VIEWS);
    if (count > 0 && attr.views[0].kind == FISH_KIND_VR) {
        // Set before the copy, so both ends of the transition are full.
        attr.views[0].full = 1;
        ztFISHEYE_DYNAMIC_S& d = attr.transition;
        d.from = d.to = attr.views[0];
        const FISHEYE_VIEW_S& f = d.from;
        FISHEYE_VIEW_S& to = d.to;
        auto reset_to = [&] { to.pan = 0, to.tilt = 0, to.zoom = 1; };
        auto unwind = [&] {
            // Goes back to the nearest whole turn towards zero instead of to 0, which spares the
            // view from unwinding several turns: 770 becomes 720.
            to.pan = f.pan - float(int(f.pan) % 360);
            to.tilt = 0;
            to.zoom = 1;
        };
        switch (attr.mount) {
        case FISH_MOUNT_FOURTH:
            if (f.zoom == 1) {
                to.zoom = 4;
                to.tilt = f.tilt + std::sqrt((w + 1) * (w + 1) + u * u) * 10.0f;
                to.pan = float(int(f.pan + a2 / -kPiF * 180.0f) % 360);
            } else {
                reset_to();
            }
            break;
        case FISH_MOUNT_WALL:
            // From the rest position a double click zooms in on the point, where u = 1 pans by -55
            // degrees; from elsewhere it returns to rest.
            if (f.pan == 0 && f.tilt == 0 && f.zoom == 1) {
                to.zoom = 4;
                to.pan = f.pan - u * 55.0f;
                to.tilt = f.tilt + w * 55.0f;
            } else {
                reset_to();
            }
            break;
        case FISH_MOUNT_DESKTOP:
            if (f.zoom == 1 && f.tilt == 0) {
                to.zoom = 4;
                to.tilt = f.tilt - std::sqrt(u * u + w * w) * 55.0f;
                to.pan = float(int(f.pan + (kPiF - a1) / kPiF * -180.0f) % 360);
            } else {
                unwind();
            }
            break;
        default:
            if (f.zoom == 1 && f.tilt == 0) {
                to.zoom = 4;
                to.tilt = f.tilt + std::sqrt(u * u + w * w) * 55.0f;
                to.pan = float(int(f.pan + a1 / -kPiF * 180.0f) % 360);
            } else {
                unwind();
            }
            break;
        }
        Store();
        return;
    }
    // Comes before the hit test, so a double click anywhere leaves the full view.
    for (int i = 0; i < count; ++i) {
        if (attr.views[i].full && attr.views[i].kind != FISH_KIND_VR) {
            attr.views[i].full = 0;
            Store();
            return;
        }
    }
    const float xn = e->x / e->winW, yn = 1.0f - e->y / e->winH;
    for (int i = 0; i < count; ++i) {
        if (inside(attr.views[i], xn, yn)) {
            attr.views[i].full = 1;
            Store();
            return;
        }
    }
}

// Records the request in the parameter set. A null path is stored as an empty one, and a path
// longer than the field is cut but stays terminated.
void CFishEyeCtrl::SnapShot(int view, const char* path, ztFISH_SNAPSHOT_E type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_engine->fishGetParam(&attr);
    if (view < 0 || view >= FISH_MAX_VIEWS)
        return;
    attr.current = uint8_t(view);
    FISH_SNAP_ENTRY_S& s = attr.snaps[view];
    s.requested = 1;
    s.type = type;
    std::memset(s.path, 0, sizeof s.path);
    if (path)
        std::strncpy(s.path, path, sizeof s.path - 1);
    Store();
}

void CFishEyeCtrl::TogglePreview()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_engine->fishGetParam(&attr);
    // Acts on the view that SnapShot or ptzEvent last made current.
    if (attr.current < FISH_MAX_VIEWS)
        attr.snaps[attr.current].toggled ^= 1;
    Store();
}
