// The application object, which is also the single-instance guard: the first
// instance listens on a local socket named after the executable's file name;
// a later start connects within 500 ms, learns that it is not alone and ends.
// The connection itself is the signal: the first instance brings its main
// window back (centred, shown normal).
//
// The socket lies in the user's runtime folder (XDG_RUNTIME_DIR, or a
// user-only folder in the temporary folder), never in a folder others can
// write, and is accessible to the user only. A folder whose path is too long
// for a socket address is reached through a descriptor of it, so the guard
// holds whatever the folder.
#pragma once

#include <QApplication>
#include <QPointer>

class QLocalServer;

class CSingleApp : public QApplication
{
    Q_OBJECT
public:
    CSingleApp(int& argc, char** argv);
    ~CSingleApp() override;

    // True when another instance answered at construction.
    bool isRunning() const { return m_bRunning; }
    // The window to bring back when another start knocks; not owned.
    void setMainWindow(QWidget* w) { m_pMainWindow = w; }
    QWidget* mainWindow() const { return m_pMainWindow; }

    // The full socket path for a server name; empty when no private folder
    // can be had (the guard then runs without a server).
    static QString socketPath(const QString& name);

private slots:
    void newLocalSocketConnection();

private:
    bool m_bRunning = false;
    QPointer<QWidget> m_pMainWindow;
    QLocalServer* m_pServer = nullptr;
};
