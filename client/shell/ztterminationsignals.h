// SIGTERM and SIGINT (a polite end: the session's log-out, a service
// manager, Ctrl-C) end the client through its normal shutdown, so the
// database workers write their pending batch. The signal handler only writes
// a byte to a pipe; the main thread reads it and runs the request.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class ZtTerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers for SIGTERM and SIGINT; onSignal runs on the
    // thread of the caller (the main thread) with the signal's number, once
    // per signal received. One instance per process.
    explicit ZtTerminationSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~ZtTerminationSignals() override;

    bool installed() const { return m_installed; }

    // The polite end of the client: open modal frames are cancelled (their
    // callers take their cancel road), then the main window, when it shows,
    // starts its shutdown without asking. Returns false when there is no
    // main window yet: the caller ends the start itself.
    static bool endClient(QWidget* mainWindow);

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
