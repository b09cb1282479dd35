/*
 * Passes drawing state between threads as whole copies under one mutex, and turns a copy's
 * rectangle into fractions of the widget without needing the lock.
 */
#include "ztvideodrawstate.h"

bool ZtVideoDrawState::Snapshot::fractions(float& left, float& top, float& right, float& bottom) const
{
    if (!handle || fisheye || area.width() <= 0 || area.height() <= 0)
        return false;
    // Zoom wins when both modes are on; with neither, the null rectangle ends in false below.
    const QRect r = zoom ? zoomRect : shot ? shotRect : QRect();
    if (r.isNull() || !r.isValid())
        return false;
    const float w = float(area.width()), h = float(area.height());
    left = float(r.left()) / w;
    top = float(r.top()) / h;
    // QRect::right() is left + width - 1: a rectangle at 25, 50 wide, in an area 100 wide gives
    // 0.25 and 0.74.
    right = float(r.right()) / w;
    bottom = float(r.bottom()) / h;
    return true;
}

void ZtVideoDrawState::publish(const Snapshot& s)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state = s;
}

void ZtVideoDrawState::clearHandle()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The other fields stay until the next publish; the null handle alone makes fractions() return
    // false.
    m_state.handle = nullptr;
}

ZtVideoDrawState::Snapshot ZtVideoDrawState::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}
