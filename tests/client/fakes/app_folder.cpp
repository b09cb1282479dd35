/*
 * Builds a private copy of the application folder on disk and tears it down again. The constructor
 * makes the run's folder, fills it through copyTree and linkOrCopy, and sets m_ok once the copy is
 * complete, so an object that gave up early reports false. A program started with environment()
 * gets the path of a start log, which p2pStarts, p2pPids and livingP2pPids read back. The
 * destructor relies on that same log to end leftover servers before it deletes the folders.
 */
#include "app_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt_fake {

namespace {

QString buildDir()
{
    const QString b = qEnvironmentVariable("ZT_TEST_BINARY_DIR");
    return b.isEmpty() ? QDir::currentPath() : b;
}

QString sourceAppDir()
{
    const QString a = qEnvironmentVariable("ZT_APP_DIR");
    return a.isEmpty() ? buildDir() + QStringLiteral("/app") : a;
}

// Executables and libraries are linked, not copied: they are large, and the
// client never writes them. Everything else is a copy the test may change.
bool linkOrCopy(const QString& from, const QString& to)
{
    const QFileInfo fi(from);
    const bool big = fi.isExecutable() || fi.suffix() == QLatin1String("so");
    // Shell scripts are copied even when executable: a hard link shares its content with the
    // source, so changing one would change both. When linking fails, for example across file
    // systems, the copy below takes over.
    if (big && fi.suffix() != QLatin1String("sh")
        && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The rest of src keeps its leading slash: from "/b/app" and src "/b/app/x/y" give to +
        // "/x/y". So from must not end in a slash.
        const QString dst = to + src.mid(from.size());
        const QFileInfo fi(src);
        if (fi.isDir()) {
            QDir().mkpath(dst);
        } else if (!linkOrCopy(src, dst)) {
            // In-process tests leave their own files in the shared folder
            // while others copy it: one gone meanwhile is none of the
            // program's.
            if (!QFileInfo::exists(src))
                continue;
            qWarning("the application folder's %s was not copied", qPrintable(src));
            return false;
        }
    }
    return true;
}

} // namespace

quint16 freeLoopbackPort()
{
    QTcpServer s;
    // Port 0 lets the system choose. The socket closes on return, so the number is not reserved; 0
    // means that listening failed.
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // A zombie counts as gone: read its state.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    // The process name stands in parentheses and may itself hold blanks or a ')', so the last one
    // counts. In "12 (a b) S 1" it is at index 7 and the state letter at 9.
    const int close = s.lastIndexOf(')');
    return close > 0 && close + 2 < s.size() && s.at(close + 2) != 'Z';
}

AppFolder::AppFolder(const QString& label, Home home)
{
    const QString runs = buildDir() + QStringLiteral("/client-runs");
    QDir().mkpath(runs);
    QTemporaryDir dir(runs + QLatin1Char('/') + label + QStringLiteral(" XXXXXX"));
    // dir is a local object and would otherwise delete the folder when the constructor ends; the
    // destructor of AppFolder removes it instead.
    dir.setAutoRemove(false);
    if (!dir.isValid())
        return;
    m_root = dir.path();
    m_app = m_root + QStringLiteral("/app folder");
    m_home = m_root + QStringLiteral("/home");
    if (home == Home::Short) {
        QTemporaryDir shortHome(QStringLiteral("/tmp/zt home XXXXXX"));
        shortHome.setAutoRemove(false);
        if (!shortHome.isValid())
            return;
        m_home = shortHome.path();
    }
    m_tmp = m_root + QStringLiteral("/tmp");
    m_runtime = m_root + QStringLiteral("/run");
    QDir().mkpath(m_home);
    QDir().mkpath(m_tmp);
    QDir().mkpath(m_runtime);
    ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
    m_p2pPort = freeLoopbackPort();
    // A missing source folder gives the iterator nothing to visit, and copyTree still returns
    // true; looking for the program itself catches that.
    m_ok = copyTree(sourceAppDir(), m_app) && QFileInfo::exists(m_app + QStringLiteral("/zentor"));
    if (m_ok) {
        // Cheap password hashes: a test run makes and checks many.
        QSettings ini(m_app + QStringLiteral("/zentor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("security/password_iterations"), 1000);
    }
}

AppFolder::~AppFolder()
{
    if (m_root.isEmpty() || qEnvironmentVariableIsSet("ZT_KEEP_TEST_RUNS"))
        return;
    // This must come before the removal: livingP2pPids needs both the start log and the server
    // file in the folder.
    for (qint64 pid : livingP2pPids())
        ::kill(pid_t(pid), SIGKILL);
    // A Home::Short folder lies outside m_root and needs its own removal. The added slash keeps a
    // sibling whose name merely begins like the root from passing as inside it.
    if (!m_home.startsWith(m_root + QLatin1Char('/')))
        QDir(m_home).removeRecursively();
    QDir(m_root).removeRecursively();
}

QStringList AppFolder::readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream ts(&f);
    while (!ts.atEnd()) {
        const QString l = ts.readLine();
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

QStringList AppFolder::p2pStarts() const
{
    return readLines(p2pStartLog());
}

QList<qint64> AppFolder::p2pPids() const
{
    QList<qint64> pids;
    // The pid is the first field of a line. Text that is no number becomes 0, which processAlive
    // rejects.
    for (const QString& l : p2pStarts())
        pids << l.section(QLatin1Char(' '), 0, 0).toLongLong();
    return pids;
}

QList<qint64> AppFolder::livingP2pPids() const
{
    // A stand-in that ended long ago may have left its number to another
    // process, on a busy machine another test's program: only a process
    // that still runs this folder's stand-in is ours (killing the other one
    // made that program vanish without a word).
    const QString own = QFileInfo(m_app + QStringLiteral("/ZTP2PServer")).canonicalFilePath();
    QList<qint64> alive;
    for (qint64 pid : p2pPids()) {
        if (!processAlive(pid))
            continue;
        // The link shows a resolved path, hence the canonical form of own. Both strings can be
        // empty, when the link is unreadable or the server file is gone, and two empty strings
        // must not count as a match.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (!own.isEmpty() && exe == own)
            alive << pid;
    }
    return alive;
}

QProcessEnvironment AppFolder::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("TMPDIR"), m_tmp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    env.insert(QStringLiteral("ZT_P2P_SERVER_PORT"), QString::number(m_p2pPort));
    env.insert(QStringLiteral("ZT_P2P_START_LOG"), p2pStartLog());
    env.insert(QStringLiteral("ZT_TIME_SCALE"), timeScale());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

bool AppFolder::writeRecordingScript(const QString& name, const QString& recordFile) const
{
    const QString path = m_app + QLatin1Char('/') + name;
    // Removing first gives the script a file of its own, so writing cannot reach a source file
    // that linkOrCopy hard-linked under this name.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString quoted = recordFile;
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: a'b becomes a'\''b.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    QTextStream(&f) << "#!/bin/sh\n"
                       "# Recording stand-in: one line per call with the arguments.\n"
                       "(IFS='|'; printf '%s\\n' \"$*\") >> '"
                    << quoted << "'\n";
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace zt_fake
