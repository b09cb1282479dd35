/*
 * Moves the pointer by running xdotool as a child process while the caller's Qt events go on being
 * handled. The drag and move helpers only build argument lists; the run, its 20 second limit and
 * the check for exit code 0 are in one place.
 */
#include "x_pointer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "zt_spawn.h"

#include <csignal>
#include <string>
#include <vector>

namespace zt_fake {

bool xdotool(const QStringList& args)
{
    std::vector<std::string> a;
    for (const QString& s : args)
        a.push_back(s.toStdString());
    const pid_t pid = zt_test::spawn_start("xdotool", a);
    if (pid <= 0)
        return false;
    // The events meanwhile (the drag's own reach the widgets under it),
    // asleep in the event loop between them rather than polling.
    QElapsedTimer t;
    t.start();
    QTimer wake;
    // WaitForMoreEvents sleeps until an event comes; without this tick a quiet program would
    // notice neither the child's end nor the time limit.
    wake.start(5);
    int code = -1;
    bool ended = false;
    while (!(ended = zt_test::spawn_ended(pid, &code)) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!ended) {
        ::kill(pid, SIGKILL);
        while (!zt_test::spawn_ended(pid, nullptr))
            QThread::msleep(1);
        return false;
    }
    return code == 0;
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
    // Multiplying before dividing makes the tenth step land exactly on the target: from 0,0 to
    // 100,50 the third step is 30,15.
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
