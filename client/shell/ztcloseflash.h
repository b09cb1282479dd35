// The close screen: covers the end of a run while the worker threads wind
// down. It polls them every 200 ms and, once none runs and more than 3000 ms
// have passed (monotonic clock; both shortened by ZT_TIME_SCALE), emits
// closeMain() and closes itself. A worker still running after the shutdown
// bound (ZtStartup::shutdownBoundMs) is logged by name and the close goes on
// without it, so one stuck thread cannot keep the program open.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QStringList>

class QLabel;
class QMovie;
class QTimer;

class ZtCloseFlash : public QFrame
{
    Q_OBJECT
public:
    explicit ZtCloseFlash(QWidget* parent = nullptr);

    // Whether one of the polled workers still runs.
    static bool anyWorkerRunning();
    // The names of the polled workers that still run.
    static QStringList runningWorkers();
    // Whether a close screen of this process ended with workers still running.
    static bool endedWithWorkersRunning();

    QLabel* m_LabText = nullptr;
    QLabel* m_LabGif = nullptr;

signals:
    void closeMain();

public slots:
    void checkThreadexit();

private:
    QTimer* m_pTimer = nullptr;
    QMovie* m_pMovie = nullptr;
    QElapsedTimer m_created;
    bool m_done = false;
};
