// Closing the main window: the question, the close screen and what stops
// behind it, in account-login and in device-login mode.
#include "shell_test_env.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "dialog_base.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "localrecoperatmodel.h"
#include "widget_confirmbox.h"
#include "ztcloseflash.h"
#include "ztdbsettings.h"
#include "ztstartup.h"
#include "ztterminationsignals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// Working copies of the three templates, each with its worker running.
struct Databases {
    QString dir;
    // Sets the databases up in a fixed order: copy the files, add the test table, then give each
    // database its path. The tests write to the copies, so the templates in the application folder
    // stay unchanged.
    Databases()
    {
        dir = shelltest::freshDir(QStringLiteral("dbs"));
        for (const char* db : {"base.db", "Alarm.db", "Local.db"})
            QFile::copy(shelltest::appDir() + QLatin1Char('/') + db, dir + QLatin1Char('/') + db);
        int rc = -1;
        // The table is made by the sqlite3 tool before the Alarm database gets its path, so no
        // worker has the file open yet. The other two files get no table here.
        shelltest::run(QStringLiteral("sqlite3"), {alarm(), QStringLiteral("CREATE TABLE TestLog(text TEXT);")}, &rc);
        EXPECT_EQ(rc, 0);
        // base is the keyed database, read further down with sqlcipher; the other two are plain
        // files. This is set before base gets its path.
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->setPwdExist(true);
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->setDBpath(dir + QStringLiteral("/base.db"));
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(alarm());
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->setDBpath(dir + QStringLiteral("/Local.db"));
        EXPECT_TRUE(DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->isDBOpen());
    }
    QString alarm() const { return dir + QStringLiteral("/Alarm.db"); }
    // Asks the process-wide wrappers and not this object, so the answer covers workers left over
    // from an earlier Databases as well.
    static bool anyRunning()
    {
        for (const char* n : {"base", "Alarm", "Local"})
            if (DataBaseWrap::isWorkerRunning(QString::fromLatin1(n)))
                return true;
        return false;
    }
};

// The open confirmation frame, or null.
Widget_ConfirmBox* openQuestion()
{
    // Top-level widgets include hidden ones, so a frame counts only while visible, and only if its
    // content is a confirmation box; other frames are passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<Dialog_Base*>(w);
        if (frame && frame->isVisible())
            if (auto* box = qobject_cast<Widget_ConfirmBox*>(frame->getMainWidget()))
                return box;
    }
    return nullptr;
}

// Answers the question the next close() asks.
void answerWith(bool yes, bool* asked, QElapsedTimer* answered = nullptr, int waitMs = 5000)
{
    // Has to be called before close(), which does not return while the question is open. The zero
    // timer fires in the event loop that the question runs. The lambda copies the pointers, so
    // what they point to has to live until the timer is done.
    QTimer::singleShot(0, [=] {
        // If no question appears in time, asked stays false and nothing is clicked; the caller
        // decides whether that is a failure.
        if (!QTest::qWaitFor([] { return openQuestion() != nullptr; }, waitMs))
            return;
        *asked = true;
        // The clock starts before the click, because the click itself sets the shutdown going.
        if (answered)
            answered->start();
        (yes ? openQuestion()->yesButton() : openQuestion()->cancelButton())->click();
    });
}

} // namespace

TEST(Shutdown, AccountLoginAsksAndClosesBehindTheCloseScreenAfterItsMinimum)
{
    // The login type is static, so each test sets the one it needs and does not rely on what ran
    // before.
    Model_ServiceLocator::zt_nLoginType = 0;
    Databases dbs;
    auto* w = new MainWindow;
    w->show();

    bool asked = false;
    answerWith(false, &asked);
    w->close();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(w->isVisible()) << "cancelled: nothing stops";
    EXPECT_EQ(w->closeFlash(), nullptr);
    // Lets queued events run, so that a shutdown started in spite of the cancel would show in the
    // next check.
    QTest::qWait(100);
    EXPECT_TRUE(Databases::anyRunning());

    // A statement batched just before the close reaches the file.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->postSql(QStringLiteral("INSERT INTO TestLog VALUES('last words')"));

    // Still true from the cancelled round, and would otherwise hide a second question that never
    // came.
    asked = false;
    QElapsedTimer answered;
    answerWith(true, &asked, &answered);
    // Returns with the window still open: the answer brings up the close screen, and the window
    // closes later, from the event loop.
    w->close();
    ASSERT_TRUE(asked);
    ASSERT_NE(w->closeFlash(), nullptr);
    ZtCloseFlash* flash = w->closeFlash();
    EXPECT_TRUE(flash->isVisible());
    // The same size as the splash picture in the resources test.
    EXPECT_EQ(flash->size(), QSize(598, 366));
    EXPECT_FALSE(flash->m_LabText->text().isEmpty());
    EXPECT_TRUE(w->isVisible()) << "the window stays until the close screen is done";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Databases::anyRunning(); }, 5000)) << "workers released";
    EXPECT_TRUE(w->isVisible()) << "the minimum holds even with every worker stopped";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
    // ZT_TIME_SCALE=20: the 3000 ms minimum is 150 ms.
    EXPECT_GE(answered.elapsed(), 150);
    EXPECT_EQ(w->closeFlash(), nullptr) << "the close screen closed itself";
    delete w;

    // Another process reads the file, so the row has to have been written to it and cannot come
    // from the client's own connection.
    const QString rows = shelltest::run(QStringLiteral("sqlite3"), {dbs.alarm(), QStringLiteral("SELECT text FROM TestLog")});
    EXPECT_EQ(rows.trimmed(), QStringLiteral("last words"));
}

TEST(Shutdown, DeviceLoginClosesAtOnceWithoutQuestionOrCloseScreen)
{
    Model_ServiceLocator::zt_nLoginType = 1;
    Databases dbs;
    auto* w = new MainWindow;
    w->show();
    bool asked = false;
    // Were a question asked, it would be refused, so the test cannot hang.
    answerWith(false, &asked, nullptr, 300);
    w->close();
    // No event loop has run since close(), so window and databases have to be finished when it
    // returns.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->closeFlash(), nullptr);
    EXPECT_FALSE(Databases::anyRunning()) << "databases released at once";
    // Longer than the 300 ms for which the answer timer looks for a question, so asked is final,
    // and the timer no longer uses it when the test ends.
    QTest::qWait(400);
    EXPECT_FALSE(asked);
    delete w;
    Model_ServiceLocator::zt_nLoginType = 0;
}

TEST(Shutdown, TheCloseScreenWaitsForEveryWorker)
{
    Databases dbs;
    ZtCloseFlash flash;
    bool closed = false;
    QObject::connect(&flash, &ZtCloseFlash::closeMain, [&] { closed = true; });
    flash.show();
    // More than the scaled minimum of 150 ms, so from here on only the running workers hold the
    // screen open.
    QTest::qWait(400);
    EXPECT_FALSE(closed) << "the databases still run";
    for (const char* n : {"base", "Alarm", "Local"})
        DataBaseWrap::releaseDB(QString::fromLatin1(n));
    // The 400 ms and these 2 s together stay below the 5 s bound, so the close has to come from
    // the released workers and not from the bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000)) << ZtCloseFlash::runningWorkers().join(", ").toStdString();
    EXPECT_FALSE(flash.isVisible());
}

namespace {

// The warnings the process logs while it lives.
struct WarningLog {
    // A message handler is a plain function without an object, so the lines, the lock and the
    // previous handler are static. Two logs may not live at once: the second would store this very
    // handler as the previous one, and it would then call itself without end.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static QMutex& lock()
    {
        static QMutex m;
        return m;
    }
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        if (type == QtWarningMsg) {
            // Workers may log from their own threads, hence the lock. It is released at the end of
            // this block, before the previous handler runs.
            QMutexLocker l(&lock());
            lines() << msg;
        }
        if (previous())
            previous()(type, ctx, msg);
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    WarningLog()
    {
        // Starts empty for each case, as the static list keeps the warnings of the case before.
        // The handler is not installed yet, so nothing is being added.
        lines().clear();
        previous() = qInstallMessageHandler(&WarningLog::handler);
    }
    ~WarningLog() { qInstallMessageHandler(previous()); }
    static QString text()
    {
        QMutexLocker l(&lock());
        return lines().join(QLatin1Char('\n'));
    }
};

// Prepares the key for an SQL literal in single quotes, where a quote is written twice: a'b
// becomes a''b.
QString sqlKey()
{
    return ZTDbSettings::baseKey().replace(QLatin1Char('\''), QLatin1String("''"));
}

} // namespace

// One worker that does not stop: after the bound the close goes on without
// it, the worker is logged by name, what the other workers held is in their
// files, and every file passes the integrity check.
TEST(Shutdown, AStuckWorkerIsLoggedAndTheCloseEndsAfterTheBound)
{
    struct Case {
        const char* name;
        const char* stuck;   // the database whose worker a job holds, or none
        bool recorderAnswers; // the recording worker reports its stop
        QStringList logged;  // the names the bound logs
    } cases[] = {
        {"a database worker inside a job that does not return", "Alarm", true, {"database Alarm"}},
        {"the recording worker never reports its stop", nullptr, false,
         {"database base", "database Alarm", "database Local"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model_ServiceLocator::zt_nLoginType = 0;
        Databases dbs;
        const QString base = dbs.dir + QStringLiteral("/base.db");
        const QString local = dbs.dir + QStringLiteral("/Local.db");
        // Databases made the table in Alarm only. These two get theirs through their own workers,
        // which also suits base, a file the plain sqlite3 tool cannot read.
        for (const char* n : {"base", "Local"}) {
            EXPECT_TRUE(DataBaseWrap::getSqlDB(QString::fromLatin1(n))->sendSqlexec(
                [](ztDataBase* db) { db->execSql(QStringLiteral("CREATE TABLE TestLog(text TEXT)")); }));
        }
        // Starts at 0, so the job blocks in acquire() until the test releases it. The job holds a
        // reference to it, so it has to end before this round of the loop does.
        QSemaphore release;
        if (c.stuck) {
            DataBaseWrap::getSqlDB(QString::fromLatin1(c.stuck))->postSqlexec([&release](ztDataBase*) { release.acquire(); });
        }
        // Batched rows of every database, pending when the close begins.
        for (const char* n : {"base", "Alarm", "Local"})
            DataBaseWrap::getSqlDB(QString::fromLatin1(n))->postSql(QStringLiteral("INSERT INTO TestLog VALUES('last words')"));

        auto* w = new MainWindow;
        // Cuts the one signal between the recorder and this window, so the window never learns of
        // the stop. The databases are then still running when the bound comes, which is why all
        // three are logged.
        if (!c.recorderAnswers)
            QObject::disconnect(LocalRecOperatModel::getLocalReModel(), &LocalRecOperatModel::recThreadStop, w, nullptr);
        w->show();
        // Installed before the close, so that the warnings written at the bound are caught.
        WarningLog log;
        bool asked = false;
        QElapsedTimer t;
        answerWith(true, &asked, &t);
        w->close();
        ASSERT_TRUE(asked);
        // ZT_TIME_SCALE=20: the 30 s bound is its floor of 5 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 20000)) << "the close did not end";
        // The close may not give up early. 100 ms are allowed for timer precision: with a bound of
        // 5000 ms, at least 4900 have to have passed.
        EXPECT_GE(t.elapsed(), ZtStartup::shutdownBoundMs() - 100);
        EXPECT_TRUE(ZtCloseFlash::endedWithWorkersRunning());
        for (const QString& name : c.logged)
            EXPECT_TRUE(log.text().contains(QStringLiteral("shutdown: worker did not stop: \"%1\"").arg(name)))
                << name.toStdString() << " not logged in:\n" << log.text().toStdString();
        // At this point the held job still blocks Alarm, so that name remains. In the recorder's
        // case the list is empty: the databases did stop once the close went on.
        EXPECT_EQ(ZtCloseFlash::runningWorkers(), c.stuck ? QStringList{QStringLiteral("database ") + c.stuck} : QStringList())
            << "the others flushed and ended";
        delete w;

        // The stuck job ends at last; its worker then flushes and ends too.
        release.release();
        if (c.stuck) {
            // This wait also makes sure that the job is done with the semaphore before it goes out
            // of scope.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Databases::anyRunning(); }, 10000));
            // The close went on without this database, so the test releases it itself before the
            // next case sets a new path.
            DataBaseWrap::releaseDB(QString::fromLatin1(c.stuck));
        }

        int rc = -1;
        const QString keyed = QStringLiteral("PRAGMA key='%1'; ").arg(sqlKey());
        const struct {
            QString tool;
            QString file;
            QString prefix;
        } files[] = {{QStringLiteral("sqlcipher"), base, keyed},
                     {QStringLiteral("sqlite3"), dbs.alarm(), QString()},
                     {QStringLiteral("sqlite3"), local, QString()}};
        for (const auto& f : files) {
            // Chooses the failure text only. With Alarm stuck, the path ending in "Alarm.db" gives
            // false: its row was written after the job ended, but it has to be there all the same.
            const bool flushedBeforeTheEnd = !c.stuck || !f.file.endsWith(QLatin1String(c.stuck) + QStringLiteral(".db"));
            const QString rows =
                shelltest::run(f.tool, {f.file, f.prefix + QStringLiteral("SELECT text FROM TestLog;")}, &rc);
            EXPECT_EQ(rc, 0) << f.file.toStdString() << rows.toStdString();
            EXPECT_TRUE(rows.contains(QStringLiteral("last words")))
                << f.file.toStdString() << (flushedBeforeTheEnd ? " lost its batch" : " lost its batch after the job ended");
            const QString check = shelltest::run(f.tool, {f.file, f.prefix + QStringLiteral("PRAGMA integrity_check;")}, &rc);
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(check.trimmed().endsWith(QStringLiteral("ok"))) << f.file.toStdString() << ": " << check.toStdString();
        }
    }
}

// SIGTERM and SIGINT take the normal way out: an open frame is cancelled,
// the main window shuts down without asking, and the batched statements
// reach the file.
TEST(Shutdown, TerminationSignalsEndThroughTheNormalShutdown)
{
    struct Case {
        const char* name;
        int signal;
        bool frameOpen; // a modal frame runs when the signal comes
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT while a frame asks", SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model_ServiceLocator::zt_nLoginType = 0;
        Databases dbs;
        auto* w = new MainWindow;
        w->show();
        int received = 0;
        QList<bool> ended;
        // The lambda refers to the locals above. They are declared before the object and so
        // destroyed after it, and no late signal can reach a variable that is gone.
        ZtTerminationSignals termination([&](int sig) {
            EXPECT_EQ(sig, c.signal);
            ++received;
            ended << ZtTerminationSignals::endClient(w);
        });
        // Without a handler in place the raise() below would end the test program itself, so the
        // test stops here.
        ASSERT_TRUE(termination.installed());
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->postSql(QStringLiteral("INSERT INTO TestLog VALUES('polite end')"));
        int frameResult = 1;
        if (c.frameOpen) {
            auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
            Dialog_Base frame(box, LoadStringFromID(108), nullptr, true, 0);
            // Fires inside frame.exec(), so the signals arrive while the modal loop is running.
            QTimer::singleShot(0, &frame, [&] {
                ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isVisible(); }, 5000));
                std::raise(c.signal);
                // The repeat comes straight away, like a user pressing Ctrl+C twice, before the
                // shutdown can have finished.
                std::raise(c.signal);
            });
            // A way out should the signals not close the frame: after 10 s exec() returns -99 and
            // the test does not hang.
            QTimer::singleShot(10000, &frame, [&] { frame.done(-99); });
            frameResult = frame.exec();
        } else {
            std::raise(c.signal);
            std::raise(c.signal);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 10000)) << "the window did not close";
        // The second signal finds the shutdown under way: nothing more starts.
        EXPECT_EQ(received, 2);
        // first() may not be called on an empty list, so this one has to stop the test.
        ASSERT_FALSE(ended.isEmpty());
        EXPECT_TRUE(ended.first()) << "the main window took the request";
        if (c.frameOpen) {
            EXPECT_EQ(frameResult, ResultType_Cancel) << "the frame took its cancel road";
        }
        EXPECT_EQ(openQuestion(), nullptr) << "nothing was asked";
        EXPECT_FALSE(Databases::anyRunning());
        delete w;
        const QString rows = shelltest::run(QStringLiteral("sqlite3"), {dbs.alarm(), QStringLiteral("SELECT text FROM TestLog")});
        // The comparison is exact: one row, so the second signal has not written the batch twice.
        EXPECT_EQ(rows.trimmed(), QStringLiteral("polite end"));
    }
}
