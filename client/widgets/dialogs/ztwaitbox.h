// A page's modal busy box while it waits on a device: open() shows it
// (nothing while one shows) and returns once it is closed, since the
// replies arrive inside its event loop; a watchdog of the given length,
// shortened by ZT_TIME_SCALE, closes it and reports timedOut() so the page
// can give up its request (0: no watchdog). close() ends box and watchdog.
// A box whose parent went away with it is simply gone.
// With a show delay, open() first waits that long with the user's input held
// back (as the modal box would) and shows the box only if still waiting: an
// answer within the delay shows no box at all.
#pragma once

#include <QObject>
#include <QPointer>

#include "waitingdialog.h"

class QTimer;

class ZtWaitBox : public QObject
{
    Q_OBJECT
public:
    ZtWaitBox(QObject* owner, int watchdogMs);
    ~ZtWaitBox() override;

    void open(QWidget* parent = nullptr);
    // The same with the box centred on a global point.
    void openCentred(QWidget* parent, const QPoint& centre);
    void close();
    void setShowDelay(int ms) { m_showDelayMs = ms; }
    // The delay for waits that are mostly over in milliseconds.
    static constexpr int kShortWaitMs = 300;
    // Waiting, with the box shown or not yet.
    bool isOpen() const { return m_dialog != nullptr || m_pending != nullptr; }
    WaitingDialog* dialog() const { return m_dialog.data(); }
    QTimer* watchdog() const { return m_timer; }

signals:
    void timedOut();

private:
    void run(QWidget* parent, const QPoint* centre);

    QPointer<WaitingDialog> m_dialog;
    class QEventLoop* m_pending = nullptr;
    int m_showDelayMs = 0;
    QTimer* m_timer = nullptr;
    int m_watchdogMs = 0;
};
