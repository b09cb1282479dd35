// The decisions of start-up: the scale-factor argument, the language table,
// twin files, private files and abandoned settings locks.
#include "shell_test_env.h"

#include "ztstartup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Each row gives the arguments after the program name. The accepted text is the part between the
// first colon and the next one, so "a:1.5:b" yields "1.5" and the word before the colon may be
// empty. A bare "1.5" or a second argument is refused.
TEST(Startup, ScaleFactorArgument)
{
    struct Row {
        std::vector<const char*> args;
        bool accepted;
        const char* text;
    };
    // Values close to 1 are refused along with those that are too small: 0.9 and 1.0 fail while
    // 0.5 and 1.5 pass, and 0.05 fails while 0.1 passes.
    const Row rows[] = {
        {{"x:1.5"}, true, "1.5"},
        {{"x:0.5"}, true, "0.5"},
        {{"x:1.0"}, false, ""},
        {{"x:0.9"}, false, ""},
        {{"x:0.05"}, false, ""},
        {{"x:abc"}, false, ""},
        {{"1.5"}, false, ""},
        {{"x:1.5", "y"}, false, ""},
        {{"a:1.5:b"}, true, "1.5"},
        // Single precision against double constants: 1.1f lies above 1.1,
        // 0.8f above 0.8, 0.1f above 0.1.
        {{"x:1.1"}, true, "1.1"},
        {{"x:0.8"}, false, ""},
        {{"x:0.1"}, true, "0.1"},
        {{":2"}, true, "2"},
        {{"x:"}, false, ""},
    };
    for (const Row& r : rows) {
        // Unlike the argv a program receives, this vector ends without a null pointer, so the
        // count passed in is the only bound the parser has. The casts only satisfy the char**
        // parameter.
        std::vector<char*> argv{const_cast<char*>("zentor")};
        for (const char* a : r.args)
            argv.push_back(const_cast<char*>(a));
        QString text;
        double value = 0;
        const bool ok = ZtStartup::scaleFactorArgument(int(argv.size()), argv.data(), &text, &value);
        EXPECT_EQ(ok, r.accepted) << r.args[0];
        if (ok) {
            EXPECT_EQ(text, QString::fromLatin1(r.text)) << r.args[0];
            // The expected value is parsed as float and then widened, because that is the
            // precision being tested. For "1.1" it is about 1.10000002, which a comparison with
            // the double constant 1.1 would reject.
            EXPECT_DOUBLE_EQ(value, double(QString::fromLatin1(r.text).toFloat()));
        }
    }
    // With only the program name counted, the call has to return false before it touches argv or
    // either output pointer, since all three are null here.
    EXPECT_FALSE(ZtStartup::scaleFactorArgument(1, nullptr, nullptr, nullptr));
}

TEST(Startup, LanguageIdsPickCodeFileAndTranslation)
{
    struct Row {
        unsigned int id;
        const char* code;
        const char* file;
        const char* qm;
    };
    // The columns do not follow from one another, so a value cannot be built from the code alone:
    // 0x200 has code ESN but file SPA.xml, 0x10000 has a code and no file at all, and 0x80000 has
    // a file but no translation. 0x3 is 0x1 and 0x2 together and falls back to English instead of
    // picking one of them.
    const Row rows[] = {
        {0x1, "ENU", "/Language/ENU.xml", ""},         {0x2, "CHS", "/Language/CHS.xml", "/qt_zh_CN.qm"},
        {0x10, "UKA", "/Language/UKA.xml", "/qt_ru.qm"}, {0x40, "ELL", "/Language/ELL.xml", "/qt_lt.qm"},
        {0x200, "ESN", "/Language/SPA.xml", "/qt_sp.qm"}, {0x1000, "TUR", "/Language/TUR.xml", ""},
        {0x10000, "CHT", "", ""},                        {0x80000, "HUN", "/Language/HUN.xml", ""},
        // Unknown, none, or several bits: English.
        {0x400, "ENU", "/Language/ENU.xml", ""},         {0, "ENU", "/Language/ENU.xml", ""},
        {0x3, "ENU", "/Language/ENU.xml", ""},
    };
    for (const Row& r : rows) {
        const ZtStartup::Language l = ZtStartup::languageForId(r.id);
        EXPECT_EQ(l.code, QLatin1String(r.code)) << r.id;
        EXPECT_EQ(l.file, QLatin1String(r.file)) << r.id;
        EXPECT_EQ(l.qm, QLatin1String(r.qm)) << r.id;
    }
}

TEST(Startup, AMissingTwinIsRestoredFromTheOther)
{
    struct Row {
        const char* name;
        const char* file;
        const char* twin;
        const char* fileAfter;
        const char* twinAfter;
    };
    // A null pointer stands for a file that does not exist, both before and after the call. In the
    // "both" row the contents differ, so a copy in either direction would show up.
    const Row rows[] = {
        {"only the file", "current", nullptr, "current", "current"},
        {"only the twin", nullptr, "saved", "saved", "saved"},
        {"both", "current", "old", "current", "old"},
        {"neither", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        // The rows rely on an empty directory. The first one ends with both files present, which
        // would otherwise turn "only the twin" into the "both" case.
        const QString dir = shelltest::freshDir(QStringLiteral("twin"));
        const QString file = dir + QStringLiteral("/zentor.ini");
        const QString twin = dir + QStringLiteral("/zentorEx.ini");
        auto write = [](const QString& p, const char* content) {
            QFile f(p);
            // The file object closes when the lambda returns, so the content is on disk before
            // restoreTwin looks at it.
            f.open(QIODevice::WriteOnly);
            f.write(content);
        };
        // A missing file reads as the marker "<missing>", which keeps it apart from a file that
        // exists but is empty.
        auto read = [](const QString& p) -> QByteArray {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        if (r.file)
            write(file, r.file);
        if (r.twin)
            write(twin, r.twin);
        ZtStartup::restoreTwin(file, twin);
        EXPECT_EQ(read(file), r.fileAfter ? QByteArray(r.fileAfter) : QByteArray("<missing>")) << r.name;
        EXPECT_EQ(read(twin), r.twinAfter ? QByteArray(r.twinAfter) : QByteArray("<missing>")) << r.name;
    }
}

TEST(Startup, SecretHoldingFilesAreOwnerOnly)
{
    const QString dir = shelltest::freshDir(QStringLiteral("private"));
    const QString made = dir + QStringLiteral("/new.ini");
    // With true as second argument an absent file is created, empty and already owner-only. With
    // false, used further down, only the mode of an existing file changes.
    ZtStartup::makePrivate(made, true);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    // The mask 0777 drops the file type bits that st_mode also carries, leaving just the
    // permissions to compare with 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);

    const QString open = dir + QStringLiteral("/open.ini");
    QFile f(open);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[a]\nb=1\n");
    // Closing flushes the 8 bytes ("[a]" and "b=1", each with its newline) before the size is
    // checked. The mode is then set to 0644 explicitly, because a strict umask could have created
    // the file as 0600 already and the later check would prove nothing.
    f.close();
    ::chmod(QFile::encodeName(open).constData(), 0644);
    ZtStartup::makePrivate(open, false);
    ASSERT_EQ(::stat(QFile::encodeName(open).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 8) << "the content stays";

    ZtStartup::makePrivate(dir + QStringLiteral("/absent.ini"), false);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/absent.ini")));
}

// A settings lock nobody holds (a start killed between Qt making the lock
// file and writing its owner, or an owner gone) is cleared, so the first
// settings write does not wait Qt's 30 s stale time; a lock a process still
// holds, or one naming a live owner or another host, is left alone.
TEST(Startup, AnAbandonedSettingsLockIsClearedAndAHeldOneStays)
{
    // A process id that existed but no longer does. It has to be read between waitForStarted and
    // waitForFinished, as QProcess reports 0 once the process has ended.
    qint64 gonePid = 0;
    {
        QProcess p;
        p.start(QStringLiteral("true"), QStringList());
        ASSERT_TRUE(p.waitForStarted());
        gonePid = p.processId();
        ASSERT_TRUE(p.waitForFinished());
    }
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    // Plain leaves a file that nobody has locked, NativeLock holds flock on it through a
    // descriptor of this test, and QtLock lets QLockFile create and hold it.
    enum Hold { Plain, NativeLock, QtLock };
    struct Row {
        const char* name;
        QByteArray content; // null: no lock file
        Hold hold;
        bool cleared;
    };
    // QByteArray() is null while QByteArray("") is empty but not null, and the setup below tells
    // them apart with isNull: the first writes no file, the second an empty one. The contents
    // follow Qt's lock format, with process id, program name and host name on separate lines.
    const Row rows[] = {
        {"no lock file", QByteArray(), Plain, false},
        {"empty", QByteArray(""), Plain, true},
        {"unreadable owner", QByteArray("\x01\x02\n"), Plain, true},
        {"owner gone", QByteArray::number(gonePid) + "\nzentor\n" + here + "\n", Plain, true},
        {"owner gone, no host", QByteArray::number(gonePid) + "\nzentor\n\n", Plain, true},
        {"owner alive", self + "\nzentor\n" + here + "\n", Plain, false},
        {"owner on another host", QByteArray::number(gonePid) + "\nzentor\nelsewhere.invalid\n", Plain, false},
        {"empty but held", QByteArray(""), NativeLock, false},
        {"held by Qt", QByteArray(), QtLock, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString dir = shelltest::freshDir(QStringLiteral("lock"));
        const QString ini = dir + QStringLiteral("/zentor.ini");
        const QString lockPath = ini + QStringLiteral(".lock");
        // Constructing the object creates nothing on disk; the lock file appears only with
        // tryLock, so the other rows are not disturbed by it.
        QLockFile qtLock(lockPath);
        int holder = -1;
        if (r.hold == QtLock) {
            ASSERT_TRUE(qtLock.tryLock(0));
        } else if (!r.content.isNull()) {
            QFile f(lockPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.content);
        }
        if (r.hold == NativeLock) {
            // flock belongs to the open file description, not to the process. A second open of the
            // same path therefore conflicts with this one even inside one process, which lets the
            // test play both holder and checker.
            holder = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        // Recorded before the call, because in the "no lock file" row the function also returns
        // false and the path must then still be absent afterwards.
        const bool existed = QFileInfo::exists(lockPath);
        QFile before(lockPath);
        const QByteArray contentBefore = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();

        EXPECT_EQ(ZtStartup::clearAbandonedLock(lockPath), r.cleared);
        if (r.cleared) {
            EXPECT_FALSE(QFileInfo::exists(lockPath));
            // The write Qt would have held for its stale time goes through now.
            QElapsedTimer t;
            t.start();
            {
                QSettings s(ini, QSettings::IniFormat);
                s.setValue(QStringLiteral("a/b"), 1);
                s.sync();
                EXPECT_EQ(s.status(), QSettings::NoError);
            }
            // The limit is half of Qt's 30 s stale time: far above a normal write, yet low enough
            // that a write which had to wait for the lock would fail here.
            EXPECT_LT(t.elapsed(), 15000);
            EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("a/b")).toInt(), 1);
        } else {
            EXPECT_EQ(QFileInfo::exists(lockPath), existed);
            QFile after(lockPath);
            // Opening fails in the row without a lock file, and then the existence check above is
            // all there is to compare.
            if (after.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(after.readAll(), contentBefore);
            }
        }
        if (holder >= 0)
            ::close(holder);
        if (r.hold == QtLock) {
            EXPECT_TRUE(qtLock.isLocked());
            qtLock.unlock();
        }
    }
}

namespace {

// Doubles each single quote, as an SQL string literal needs: k3y'with becomes k3y''with.
QString quotedKey(const QString& key)
{
    return QString(key).replace(QLatin1Char('\''), QLatin1String("''"));
}

// Runs SQL on a keyed file with the command-line tool.
QString keyedSql(const QString& file, const QString& key, const QString& sql, int* rc)
{
    return shelltest::run(QStringLiteral("sqlcipher"),
                          {file, QStringLiteral("PRAGMA key='%1'; %2").arg(quotedKey(key), sql)}, rc);
}

} // namespace

// Whatever an interrupted first start left where the keyed "base" belongs,
// the next start ends with the keyed database there, and keeps what a
// usable file held.
TEST(Startup, TheKeyedBaseIsMadeInOneStepAndAnUnkeyedOneIsKeyed)
{
    // The apostrophe and the spaces are there on purpose: a key pasted into SQL without quoting
    // would break the statement.
    const QString key = QStringLiteral("k3y'with quote");
    const QString templ = shelltest::appDir() + QStringLiteral("/base.db");
    struct Row {
        const char* name;
        // Puts the directory into the state to start from. It may be empty, and is then skipped.
        std::function<void(const QString& dir, const QString& base)> leave;
        bool keepsMark; // a row written before is still there
    };
    auto plainCopy = [&](const QString& to) { ASSERT_TRUE(QFile::copy(templ, to)); };
    auto mark = [](const QString& file, const QString& prefix) {
        int rc = -1;
        const QString tool = prefix.isEmpty() ? QStringLiteral("sqlite3") : QStringLiteral("sqlcipher");
        shelltest::run(tool, {file, prefix + QStringLiteral("CREATE TABLE Mark(v TEXT); INSERT INTO Mark VALUES('kept');")},
                       &rc);
        ASSERT_EQ(rc, 0);
    };
    const std::vector<Row> rows = {
        {"nothing there", nullptr, false},
        {"the plain template, killed before keying",
         [&](const QString&, const QString& base) {
             plainCopy(base);
             mark(base, QString());
         },
         true},
        {"a plain copy cut short",
         [&](const QString&, const QString& base) {
             // The first 1024 bytes include the whole 100-byte SQLite header, so the start of the
             // file looks like a database although the rest is missing.
             QFile in(templ);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly));
             QFile out(base);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(in.read(1024));
         },
         false},
        {"an empty file",
         [&](const QString&, const QString& base) {
             QFile out(base);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
         },
         false},
        {"half-made files of a killed start beside it",
         [&](const QString& dir, const QString&) {
             plainCopy(dir + QStringLiteral("/.base.db.new"));
             QFile out(dir + QStringLiteral("/.base.db.keying"));
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write("partial");
         },
         false},
        {"the keyed file of an earlier start",
         [&](const QString& dir, const QString& base) {
             // The keyed file is made first and marked through its key. The call in the loop below
             // then meets a finished database, and losing the mark would mean it had been made
             // anew.
             ASSERT_TRUE(ZtStartup::ensureKeyedBase(templ, base, QString(), key));
             mark(base, QStringLiteral("PRAGMA key='%1'; ").arg(quotedKey(key)));
             (void)dir;
         },
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString dir = shelltest::freshDir(QStringLiteral("keyed-base"));
        const QString base = dir + QStringLiteral("/base.db");
        if (r.leave)
            r.leave(dir, base);
        ASSERT_TRUE(ZtStartup::ensureKeyedBase(templ, base, QString(), key));
        EXPECT_FALSE(ZtStartup::isPlainDatabase(base)) << "keyed";
        int rc = -1;
        // A count of 0 with exit code 0 shows more than an empty result: the table exists and the
        // key fits, as a missing table or a wrong key would make the tool fail.
        const QString tables = keyedSql(base, key, QStringLiteral("SELECT count(*) FROM TUser;"), &rc);
        EXPECT_EQ(rc, 0) << tables.toStdString();
        EXPECT_EQ(tables.trimmed(), QStringLiteral("0")) << "the template's tables, opened with the key";
        const QString check = keyedSql(base, key, QStringLiteral("PRAGMA integrity_check;"), &rc);
        EXPECT_EQ(check.trimmed(), QStringLiteral("ok")) << check.toStdString();
        // The exit code is not checked here, because in rows without a mark the table does not
        // exist and the query is expected to fail. Its output then differs from "kept".
        const QString marked = keyedSql(base, key, QStringLiteral("SELECT v FROM Mark;"), &rc);
        EXPECT_EQ(marked.trimmed() == QStringLiteral("kept"), r.keepsMark) << marked.toStdString();
        const QString wrong = keyedSql(base, QStringLiteral("another key"), QStringLiteral("SELECT count(*) FROM TUser;"), &rc);
        EXPECT_NE(rc, 0) << "only the configured key opens it";
        // The hidden filter is needed because the temporary names begin with a dot and would
        // otherwise not be listed.
        for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_EQ(f, QStringLiteral("base.db")) << "left behind";
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/.base.db.new"))) << "the temporary name is gone";
    }
}

namespace {
// The calling thread's slice and nice value as the kernel reports them.
struct Turns {
    bool known = false;
    uint64_t sliceNs = 0;
    int nice = 0;
};
Turns turnsOfThisThread()
{
    // Field order and widths mirror the kernel's sched_attr in its 48-byte form. The kernel fills
    // it by position, so moving or resizing a field would silently shift the values read below.
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } a{};
    Turns t;
    // Process id 0 means the calling thread, so this has to run on the thread being measured. If
    // the call fails, known stays false and the other values mean nothing.
    t.known = syscall(SYS_sched_getattr, 0, &a, unsigned(sizeof a), 0u) == 0;
    t.sliceNs = a.runtime;
    t.nice = a.nice;
    return t;
}
} // namespace

TEST(Startup, TheInterfaceThreadTakesShortTurnsKeepingItsNiceValueAndItsNewThreadsDoNot)
{
    // On a thread of its own, started nice as a user may start the program.
    Turns before, after, child;
    bool taken = false;
    std::thread ui([&] {
        // On Linux the nice value belongs to a thread, and passing the thread id changes this one
        // alone. The rest of the test program keeps its own.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 3);
        before = turnsOfThisThread();
        taken = ZtStartup::takeShortTurns();
        after = turnsOfThisThread();
        // Started after the short turns are taken, since a new thread would normally inherit them.
        // The join makes sure child is filled in before the outer thread ends.
        std::thread([&] { child = turnsOfThisThread(); }).join();
    });
    // The results are written on the other thread without a lock; they may be read only after this
    // join.
    ui.join();
    if (!taken || !after.known || after.sliceNs == before.sliceNs)
        GTEST_SKIP() << "this kernel sets no slice of its own for a thread";
    // 100000 ns is 0.1 ms.
    EXPECT_EQ(after.sliceNs, 100000u) << "the shortest slice the kernel allows";
    EXPECT_EQ(after.nice, 3) << "the nice value it was started with";
    EXPECT_EQ(child.sliceNs, before.sliceNs) << "a thread it starts gets the default slice";
    EXPECT_EQ(child.nice, 3);
}
