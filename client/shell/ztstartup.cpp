/*
 * Prepares what the program needs before it runs and winds it down afterwards. At the start it
 * reads the scale argument and language, repairs paired files and stale locks, and puts an
 * encrypted base database in place; at the end it waits for database workers and devices. New
 * database files are prepared under hidden names in the target's own folder and reach their final
 * name only by rename, which replaces the target in one step. Each wait at the end runs its own
 * clock against shutdownBoundMs.
 */
#include "ztstartup.h"

#include "cmergercfganddatabase.h"
#include "databasework.h"
#include "ztdevbase.h"
#include "zttimescale.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QtDebug>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZtStartup {

bool scaleFactorArgument(int argc, char** argv, QString* text, double* value)
{
    if (argc != 2 || !argv || !argv[1])
        return false;
    const QStringList parts = QString::fromLatin1(argv[1]).split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    bool ok = false;
    float f = parts.at(1).toFloat(&ok);
    if (!ok)
        f = 0.0f;
    // Widening keeps the single-precision rounding: the text 1.1 becomes about 1.10000002 and
    // passes the first test below, while 0.8 becomes about 0.80000001 and does not pass the
    // second.
    const double d = f;
    // Written as a negated acceptance so that NaN, for which every comparison is false, is refused
    // too. The outputs stay untouched on a refusal.
    if (!(d > 1.1 || (d >= 0.1 && d <= 0.8)))
        return false;
    if (text)
        *text = parts.at(1);
    if (value)
        *value = d;
    return true;
}

Language languageForId(unsigned int id)
{
    struct Row {
        unsigned int id;
        const char* code;
        const char* file;
        const char* qm;
    };
    static const Row rows[] = {
        {0x1, "ENU", "/Language/ENU.xml", ""},
        {0x2, "CHS", "/Language/CHS.xml", "/qt_zh_CN.qm"},
        {0x4, "RUS", "/Language/RUS.xml", "/qt_ru.qm"},
        {0x8, "DEU", "/Language/DEU.xml", "/qt_de.qm"},
        {0x10, "UKA", "/Language/UKA.xml", "/qt_ru.qm"},
        {0x20, "ITA", "/Language/ITA.xml", "/qt_lt.qm"},
        {0x40, "ELL", "/Language/ELL.xml", "/qt_lt.qm"},
        {0x80, "PLK", "/Language/PLK.xml", "/qt_pl.qm"},
        {0x100, "FRA", "/Language/FRA.xml", "/qt_fr.qm"},
        {0x200, "ESN", "/Language/SPA.xml", "/qt_sp.qm"},
        {0x800, "KOR", "/Language/KOR.xml", "/qt_ko.qm"},
        {0x1000, "TUR", "/Language/TUR.xml", ""},
        {0x2000, "PTB", "/Language/PTB.xml", ""},
        {0x4000, "PTG", "/Language/PTG.xml", ""},
        {0x8000, "HOL", "/Language/HOL.xml", ""},
        // Only editions ship these languages: no generic file.
        {0x10000, "CHT", "", ""},
        {0x20000, "JPN", "", ""},
        {0x40000, "BRG", "/Language/BRG.xml", ""},
        {0x80000, "HUN", "/Language/HUN.xml", ""},
        {0x100000, "ARA", "", ""},
    };
    // Ids are compared whole, not as bit masks: 0x3 or the unlisted 0x400 matches no row and gets
    // the English entry below. CHT, JPN and ARA come back with an empty file.
    for (const Row& r : rows) {
        if (r.id == id)
            return Language{QString::fromLatin1(r.code), QString::fromLatin1(r.file), QString::fromLatin1(r.qm)};
    }
    return Language{QStringLiteral("ENU"), QStringLiteral("/Language/ENU.xml"), QString()};
}

void restoreTwin(const QString& file, const QString& twin)
{
    const bool haveFile = QFileInfo::exists(file);
    const bool haveTwin = QFileInfo::exists(twin);
    if (haveFile && !haveTwin)
        QFile::copy(file, twin);
    else if (!haveFile && haveTwin)
        QFile::copy(twin, file);
}

bool clearAbandonedLock(const QString& lockPath)
{
    const QByteArray native = QFile::encodeName(lockPath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The owner keeps an advisory lock on its open lock file: taken here
    // means no live process holds it.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    bool abandoned = false;
    if (!held) {
        qint64 pid = 0;
        QString host, app;
        if (!QLockFile(lockPath).getLockInfo(&pid, &host, &app)) {
            abandoned = true;
        } else if (host.isEmpty() || host == QSysInfo::machineHostName()) {
            // Signal 0 delivers nothing and only tests for the process: ESRCH means it is gone,
            // while EPERM means it lives under another user, so the lock stays.
            abandoned = pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        }
    }
    // Unlinked while fd still holds the advisory lock, so no process that honours the lock can
    // take this file over between the test and the removal.
    const bool removed = abandoned && ::unlink(native.constData()) == 0;
    ::close(fd);
    if (removed)
        qInfo() << "removed an abandoned lock file:" << lockPath;
    return removed;
}

void makePrivate(const QString& path, bool create)
{
    const QByteArray native = QFile::encodeName(path);
    if (create) {
        // The mode applies from creation on, so a new file is at no moment readable by others;
        // without O_TRUNC an existing file keeps its contents.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    struct stat st;
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 0777) != 0600)
        ::chmod(native.constData(), 0600);
}

namespace {

// The rollback journal goes with its file: SQLite could otherwise play a leftover journal back
// into the next database made under that name.
void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Opens the plain file with the cipher driver's keying option: the driver
// writes the encrypted copy beside it and renames it over the plain file.
bool keyInPlace(const QString& path, const QString& key)
{
    static int serial = 0;
    const QString conn = QStringLiteral("zt-keying-%1").arg(++serial);
    bool ok = false;
    {
        // The inner block ends the handle's life before removeDatabase, which must not be called
        // while the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), conn);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("admin"));
        db.setPassword(key);
        db.setConnectOptions(QStringLiteral("QSQLITE_CREATE_KEY;QSQLITE_USE_CIPHER=sqlcipher"));
        ok = db.open();
        if (!ok)
            qWarning() << "base database cannot be keyed:" << db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    // A successful open is not enough: the plain header must also be gone from the file.
    return ok && !isPlainDatabase(path);
}

} // namespace

bool copyTemplate(const QString& from, const QString& to)
{
    const QFileInfo target(to);
    // In the target's folder, since rename cannot cross file systems. For base.db the copy is
    // .base.db.part; for .base.db.new it is ..base.db.new.part, one of the leftovers
    // ensureKeyedBase clears.
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    removeWithJournal(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        return false;
    }
    // QFile::copy passes on the source's permissions, which for a template may be read-only or
    // open to others.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                    | QFileDevice::WriteUser);
    const QByteArray nativePart = QFile::encodeName(part);
    const int fd = ::open(nativePart.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(nativePart.constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool isPlainDatabase(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The magic is 15 characters and a NUL, and the explicit length keeps the NUL in the
    // comparison. An unreadable or shorter file gives false as well, so false alone does not prove
    // that a file is keyed.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool ensureKeyedBase(const QString& templ, const QString& basePath, const QString& backupBase, const QString& key)
{
    const QFileInfo target(basePath);
    const QString hidden = target.absolutePath() + QStringLiteral("/.") + target.fileName();
    // What a start killed while making or keying the file left beside it.
    const auto removeLeftovers = [&] {
        const QString inner = target.absolutePath() + QStringLiteral("/..") + target.fileName();
        for (const QString& f : {hidden + QStringLiteral(".new"), hidden + QStringLiteral(".keying"),
                                 hidden + QStringLiteral(".part"), inner + QStringLiteral(".new.keying"),
                                 inner + QStringLiteral(".new.part")})
            removeWithJournal(f);
    };
    if (QFileInfo::exists(basePath) && QFileInfo(basePath).size() == 0) {
        // An empty file opens under any key as a database without tables.
        qWarning() << "base database found empty, made again:" << basePath;
        removeWithJournal(basePath);
    }
    if (QFileInfo::exists(basePath)) {
        if (!isPlainDatabase(basePath)) {
            removeLeftovers();
            return true; // keyed (or damaged: the keyed open decides)
        }
        qWarning() << "base database found unkeyed, keying it:" << basePath;
        // When keying fails, the file's contents are given up and the path for a missing file
        // takes over.
        if (keyInPlace(basePath, key))
            return true;
        qWarning() << "base database made again from the template:" << basePath;
        removeWithJournal(basePath);
    }
    const QString making = hidden + QStringLiteral(".new");
    removeWithJournal(making);
    if (!copyTemplate(templ, making))
        return false;
    // A failed merge may have left part of the backup in the copy, so a fresh template replaces it
    // and the start goes on without the backup's data.
    if (!backupBase.isEmpty() && !CMergerCfgAndDatabase::MergerDatabase(making, backupBase, true)) {
        removeWithJournal(making);
        if (!copyTemplate(templ, making))
            return false;
    }
    if (!keyInPlace(making, key)) {
        removeWithJournal(making);
        return false;
    }
    const QByteArray nativeMaking = QFile::encodeName(making);
    // Flushed before the rename, or a power loss could leave the final name on an incomplete file.
    // A failed open only skips the flush.
    const int fd = ::open(nativeMaking.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(nativeMaking.constData(), QFile::encodeName(basePath).constData()) != 0) {
        removeWithJournal(making);
        return false;
    }
    removeLeftovers();
    return true;
}

qint64 shutdownBoundMs()
{
    // A flush takes real time whatever the scale, and seconds on a loaded
    // two-core machine: never less than five.
    return qMax<qint64>(5000, ZtTimeScale::ms(30000));
}

bool releaseDatabases()
{
    static const char* const names[] = {"base", "Alarm", "Local"};
    // All are asked before the first wait so that they flush side by side; asking and waiting in
    // turn would add up their times.
    for (const char* name : names)
        DataBaseWrap::requestStop(QString::fromLatin1(name));
    QElapsedTimer waited;
    waited.start();
    bool all = true;
    for (const char* name : names) {
        // One clock serves all three: with a bound of 30000 ms and 12000 ms spent on base, Alarm
        // gets 18000 ms. Once the bound is used up the rest get 0, not a negative wait.
        const qint64 left = qMax<qint64>(0, shutdownBoundMs() - waited.elapsed());
        if (!DataBaseWrap::releaseDB(QString::fromLatin1(name), left)) {
            qWarning() << "shutdown: worker did not stop:" << QStringLiteral("database ") + QLatin1String(name);
            all = false;
        }
    }
    return all;
}

bool awaitFreedDevices()
{
    QElapsedTimer waited;
    waited.start();
    // The last held call frees its facade through the event loop.
    while (devBase::heldAfterDestroy() > 0 && waited.elapsed() < shutdownBoundMs()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        // Runs until the 20 ms timer quits it; user input stays queued, so no click is handled in
        // the middle of the shutdown.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const int left = devBase::heldAfterDestroy();
    if (left > 0)
        qWarning() << "shutdown: device calls still running:" << left;
    return left == 0;
}

bool takeShortTurns()
{
#if defined(__linux__) && defined(SYS_sched_setattr) && defined(SYS_sched_getattr)
    // The kernel's struct sched_attr in its first form (48 bytes): glibc
    // has no wrapper for it.
    struct Attr {
        uint32_t size;
        uint32_t policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    };
    static_assert(sizeof(Attr) == 48, "sched_attr, first form");
    constexpr uint32_t kOther = 0, kBatch = 3;
    constexpr uint64_t kResetOnFork = 0x01;
    constexpr uint64_t kShortestNs = 100000; // the kernel clamps below 0.1 ms
    Attr a{};
    // Pid 0 means the calling thread, so this has to run on the very thread that is to get the
    // short slice.
    if (syscall(SYS_sched_getattr, 0, &a, unsigned(sizeof a), 0u) != 0)
        return false;
    if (a.policy != kOther && a.policy != kBatch)
        return false; // a real-time or idle thread is left as it was
    // Its nice value and policy stay: only the slice changes.
    Attr set{};
    set.size = sizeof set;
    set.policy = a.policy;
    set.flags = kResetOnFork;
    // The call sets the nice value along with the policy, so the one just read is passed back;
    // leaving 0 here would reset it.
    set.nice = a.nice;
    set.runtime = kShortestNs;
    return syscall(SYS_sched_setattr, 0, &set, 0u) == 0;
#else
    return false;
#endif
}

} // namespace ZtStartup
