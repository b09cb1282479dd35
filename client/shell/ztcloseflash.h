// The close screen: covers the end of a run while the worker threads wind
// down. It polls them every 200 ms and, once none runs and more than 3000 ms
// have passed (monotonic clock; both shortened by ZT_TIME_SCALE), emits
// closeMain() and closes itself.
#pragma once

#include <QElapsedTimer>
#include <QFrame>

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
