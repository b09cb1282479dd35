// The real pointer of the X server the test runs on (DISPLAY), moved by
// xdotool: a press, a slow move and a release in one run, so that a drag's
// own event loop runs while the pointer moves on. The event loop of the
// caller spins meanwhile.
#pragma once

#include <QPoint>
#include <QStringList>

namespace zt_fake {

bool xdotool(const QStringList& args);
bool xdrag(const QPoint& from, const QPoint& to);
bool xmove(const QPoint& to);

} // namespace zt_fake
