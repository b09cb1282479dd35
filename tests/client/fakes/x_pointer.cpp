#include "x_pointer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

namespace zt_fake {

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    // The events meanwhile (the drag's own reach the widgets under it),
    // asleep in the event loop between them rather than polling.
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(5);
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {
QStringList xy(const QPoint& p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}
} // namespace

bool xdrag(const QPoint& from, const QPoint& to)
{
    QStringList args = QStringList{"mousemove"} + xy(from) + QStringList{"mousedown", "1"};
    for (int i = 1; i <= 10; ++i)
        args += QStringList{"sleep", "0.05", "mousemove"} + xy(from + (to - from) * i / 10);
    args += QStringList{"sleep", "0.2", "mouseup", "1"};
    return xdotool(args);
}

bool xmove(const QPoint& to)
{
    return xdotool(QStringList{"mousemove"} + xy(to));
}

} // namespace zt_fake
