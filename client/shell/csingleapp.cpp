#include "csingleapp.h"

#include <QScreen>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtDebug>
#include <QWidget>

#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A folder only this user can enter: ours, not a symbolic link, no access for
// group or others. Our own fallback folder is tightened if it has to be; the
// session's runtime folder is never changed.
bool isPrivateFolder(const QString& path, bool tighten)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return tighten && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

QString runtimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && isPrivateFolder(xdg, false))
        return xdg;
    const QString own = QDir::tempPath() + QStringLiteral("/zentor-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own, true))
        return own;
    return QString();
}

bool fitsSocketAddress(const QString& path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// A socket address holds about a hundred bytes. A longer folder is reached
// through a descriptor of it kept open for the process's life, so the socket
// still lies in the folder itself; a long executable name gives way to a
// digest of itself.
QString reachableFolder(const QString& folder)
{
    if (fitsSocketAddress(folder + QStringLiteral("/zentor-0123456789abcdef")))
        return folder;
    static QString openedFolder;
    static int fd = -1;
    if (fd < 0 || openedFolder != folder) {
        if (fd >= 0)
            ::close(fd);
        fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        openedFolder = fd >= 0 ? folder : QString();
    }
    return fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(fd) : QString();
}

QString shortName(const QString& name)
{
    if (QFile::encodeName(name).size() <= 32)
        return name;
    return QStringLiteral("zentor-") +
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

QString CSingleApp::socketPath(const QString& name)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    const QString reach = reachableFolder(folder);
    return reach.isEmpty() ? QString() : reach + QLatin1Char('/') + shortName(name);
}

CSingleApp::CSingleApp(int& argc, char** argv) : QApplication(argc, argv)
{
    const QString file = applicationFilePath();
    const QString serverName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const QString path = socketPath(serverName);
    if (path.isEmpty()) {
        qWarning() << "single instance: no private runtime folder, running without the guard";
        return;
    }

    {
        QLocalSocket probe;
        probe.connectToServer(path, QIODevice::ReadWrite);
        if (probe.waitForConnected(500)) {
            m_bRunning = true;
            return;
        }
    }

    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleApp::newLocalSocketConnection);
    if (!m_pServer->listen(path) && m_pServer->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by an instance that ended abnormally: nobody answered.
        QLocalServer::removeServer(path);
        m_pServer->listen(path);
    }
    m_bRunning = false;
}

CSingleApp::~CSingleApp()
{
    delete m_pServer;
    m_pServer = nullptr;
}

void CSingleApp::newLocalSocketConnection()
{
    if (QLocalSocket* s = m_pServer->nextPendingConnection())
        s->deleteLater();
    if (!m_pMainWindow)
        return;
    // The whole virtual desktop, as the desktop widget measures it.
    const QRect desk = primaryScreen()->virtualGeometry();
    const QRect g = m_pMainWindow->geometry();
    m_pMainWindow->move((desk.width() - g.width()) / 2, (desk.height() - g.height()) / 2);
    m_pMainWindow->activateWindow();
    m_pMainWindow->showNormal();
}
