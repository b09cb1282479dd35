// Owner of the P2P server process "ZTP2PServer" beside the executable for the
// whole run: starts it, starts it again at once whenever it ends, tells the
// device objects each time it has (re)started so that P2P devices register
// again, and stops it when the client ends. Main thread only.
#pragma once

#include "ztsingleton.h"

#include <QObject>
#include <QProcess>

class ztDoublecheckPross : public QObject, public ztSingleton<ztDoublecheckPross>
{
    Q_OBJECT
public:
    explicit ztDoublecheckPross(token);
    ~ztDoublecheckPross() override;

    // Starts the process unless it is starting or running.
    void StartPross();
    // Stops supervising and ends the process.
    void ExitCurP2pPross();

    // The program that is started: "ZTP2PServer" in the application folder.
    static QString programPath();
    QProcess::ProcessState state() const { return m_press.state(); }
    // The owner once it exists, else null (never creates it).
    static ztDoublecheckPross* existing() { return s_existing; }
    qint64 processId() const { return m_press.processId(); }

signals:
    // Each time the process has started; device objects log in again.
    void sendResetLoginP2PSig();

private slots:
    void ResetLoginP2pDev();
    void ExitP2pProcess(int exitCode, QProcess::ExitStatus status);
    void ProcessStatusChange(QProcess::ProcessState state);

private:
    void connectProcess();

    QProcess m_press;
    static ztDoublecheckPross* s_existing;
};
