/*
 * Turns an opaque handle back into its engine and forwards the call, translating the host's
 * conventions on the way. Negative layout numbers become one just past FISH_COMB_NONE, and null
 * planes are stopped here because the engine takes them by reference. User input goes through
 * fishEyeUIControl, which turns fractions of the render rectangle into pixels and hands them to
 * the engine's controller; PTZ moves then take effect when the engine prepares its next frame. No
 * lock is taken at this level, as the engine's methods lock for themselves.
 */
#include "Video/fisheye/fishEye.h"
#include "Base/zt_play_log.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "Video/fisheye/fish_clock.h"
#include "Video/fisheye/fish_correct.h"
#include "Video/fisheye/fish_ctrl.h"

namespace {
// The cast is unchecked, so h must be a pointer that fishEyeCreate returned and fishEyeRealese has
// not yet deleted.
CFishCorrect* engine(void* h) { return static_cast<CFishCorrect*>(h); }
} // namespace

void* fishEyeCreate() { return new (std::nothrow) CFishCorrect; }

void fishEyeRealese(void** handle)
{
    if (handle && *handle)
        delete engine(*handle);
}

bool fishEyeInit(void* h, ztFISH_INTRIC_PARA_S* para, int comb)
{
    // A negative layout lands above FISH_COMB_NONE, which fishCorrectInit turns into no layout at
    // all, while fishSetMode refuses the same value and keeps the current layout.
    return h && engine(h)->fishCorrectInit(para, uint32_t(comb < 0 ? FISH_COMB_NONE + 1 : comb));
}

bool fishEyeInitPlanes(void* h, ztFISH_INTRIC_PARA_S* para, int comb)
{
    return h && engine(h)->fishCorrectInit(para, uint32_t(comb < 0 ? FISH_COMB_NONE + 1 : comb), false);
}

bool fishEyeSetMode(void* h, int comb)
{
    if (!h)
        return false;
    engine(h)->Control()->mouseSpeedClear();
    return engine(h)->fishSetMode(uint32_t(comb < 0 ? FISH_COMB_NONE + 1 : comb));
}

bool fishEyeGetParam(void* h, ztFISHEYE_ATTR_S* attr)
{
    if (!h)
        return false;
    engine(h)->fishGetParam(attr);
    return true;
}

bool fishEyeSetParam(void* h, ztFISHEYE_ATTR_S* attr)
{
    if (!h)
        return false;
    // True says only that the handle was not null; a set the engine refuses is logged there, and
    // fishEyeGetParam shows what is really stored.
    engine(h)->fishSetParam(attr);
    return true;
}

bool fishEyeCorrect(void* h, ztIMAGE_S* image, ztFISH_OUT_INFO_S* out, ztFISH_RENDER_RANGE_S* range)
{
    return h && engine(h)->fishCorrect(image, out, range);
}

bool fishEyeCorrectPlanes(void* h, const ztFISH_PLANES_S* in, const ztFISH_PLANES_S* out)
{
    return h && in && out && engine(h)->fishCorrectPlanes(*in, *out);
}

bool fishSetInitAngle(void* h, ztFISHEYE_INITANGLE_S* frame)
{
    if (!h)
        return false;
    engine(h)->fishSetInitAngle(frame);
    return true;
}

bool fishGetInitAngle(void* h, ztFISHEYE_INITANGLE_S* frame)
{
    if (!h)
        return false;
    engine(h)->fishGetInitAngle(frame);
    return true;
}

bool fishEyeUIControl(void* h, _FISH_CONTROL_REQ_S_& req)
{
    if (!h)
        return false;
    CFishCorrect* e = engine(h);
    CFishEyeCtrl* c = e->Control();
    // Both variants keep their two floats at the same place.
    req.u.mouse.x = std::min(req.u.mouse.x, 1.0f);
    req.u.mouse.y = std::min(req.u.mouse.y, 1.0f);
    // This is the rectangle of the last frame. Before the first frame it is all zeros, so the
    // warning is logged and the request still goes on, with pixel position 0, 0.
    ztEGL_INFO_S r{};
    e->fishGetEglInfo(&r);
    req.width = r.width;
    req.height = r.height;
    if (r.width < 1 || r.height < 1)
        ZTPLAY_LOG_AT(zt::kLogWarning, "Render Windows (width,height)->(%f,%f),Error!\n", double(r.width), double(r.height));
    ztFISHEYE_CTRL_INFO_S m{};
    m.winW = float(r.width);
    m.winH = float(r.height);
    // With a width of 800, an x of 100 and a request of 0.5, the position is 800 * 0.5 - 100 =
    // 300.
    m.x = float(r.width) * req.u.mouse.x - float(r.x);
    m.y = float(r.height) * req.u.mouse.y - float(r.y);
    switch (req.kind) {
    case ZT_FISH_REQ_PTZ: {
        ztFISH_MOVE_S move{};
        move.type = req.u.ptz.operation;
        move.k = req.u.ptz.k;
        move.speed = req.u.ptz.speed * 0.1f;
        move.cruiseView = 0;
        // Zero means stop: fishControlMove takes a moveView of 0 as nothing to do.
        move.moveView = req.u.ptz.start ? 9 : 0;
        c->ptzEvent(move);
        return true;
    }
    case ZT_FISH_REQ_MOUSE:
        switch (req.u.mouse.event) {
        case ZT_FISH_MOUSE_MOVE:
            c->mouseMoveEvent(&m);
            return true;
        case ZT_FISH_MOUSE_WHEEL:
            // Restarts the one-second pause during which fishControlMove does not scan the view in
            // use; plain moves and releases leave that pause alone.
            e->TouchLastAction();
            m.delta = req.u.mouse.delta;
            c->wheelEvent(&m);
            return true;
        case ZT_FISH_MOUSE_DOWN:
            e->TouchLastAction();
            m.press = 1;
            c->mousePressEvent(&m);
            return true;
        case ZT_FISH_MOUSE_UP:
            c->mouseReleaseEvent(&m);
            return true;
        case ZT_FISH_MOUSE_DBLCLICK:
            m.dblClick = 1;
            c->mouseDoubleClickEvent(&m);
            return true;
        case ZT_FISH_MOUSE_RIGHT_DBLCLICK:
            e->TouchLastAction();
            return true;
        default:
            return false;
        }
    case ZT_FISH_REQ_EVENT:
        switch (req.u.event.event) {
        case ZT_FISH_EVENT_SNAPSHOT:
            c->SnapShot(req.view, req.u.event.path, req.u.event.snapType);
            break;
        case ZT_FISH_EVENT_PREVIEW:
            c->TogglePreview();
            break;
        case ZT_FISH_EVENT_CURRENT_VIEW:
            req.u.event.viewOut = uint8_t(c->Selected());
            break;
        default:
            break;
        }
        // Snapshot, preview and current-view requests all end here, so the caller reads the
        // current view from viewOut and not from the result.
        return false;
    default:
        return false;
    }
}

int fishEyeGetChn(int comb) { return comb < 0 ? 0 : fishGetChn(uint32_t(comb)); }

bool fishGetImage(void* h, ztIMAGE_S*) { return h != nullptr; }

bool ChnSelectEvent(void* h, uint8_t& view)
{
    if (!h)
        return false;
    view = uint8_t(engine(h)->Control()->Selected());
    return true;
}

bool SnapShotEvent(void* h, int view, char* path, ztFISH_SNAPSHOT_E type)
{
    if (!h)
        return false;
    engine(h)->Control()->SnapShot(view, path, type);
    return true;
}

bool PreivewControlEvent(void* h, int, bool)
{
    if (!h)
        return false;
    engine(h)->Control()->TogglePreview();
    return true;
}

bool fishEyeSetTextures(void* h, const unsigned textures[3])
{
    if (!h)
        return false;
    // A null array puts these default names back.
    uint32_t t[3] = {1, 2, 3};
    if (textures)
        for (int i = 0; i < 3; ++i)
            t[i] = textures[i];
    engine(h)->SetTextures(t);
    return true;
}

bool fishEyeSetWindowHeight(void* h, int height)
{
    if (!h)
        return false;
    engine(h)->SetWindowHeight(height);
    return true;
}
