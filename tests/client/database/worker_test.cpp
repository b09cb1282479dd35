// The database worker: batched statements, job order, release and the
// transaction routines, on real SQLite files through QSQLITE.
#include "db_test_util.h"

#include "databasework.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// A worker named after the test on a scratch copy of the Alarm template.
class WorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dbtest::copyTemplate(dir, "Alarm.db", name + ".db");
        front()->setDBpath(path);
        ASSERT_TRUE(front()->isDBOpen());
        ASSERT_TRUE(front()->sendSqlexec([](ztDataBase* db) {
            db->execSql("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT NOT NULL UNIQUE)");
        }));
    }
    void TearDown() override { DataBaseWrap::releaseDB(name); }

    DataBaseWrap* front() { return DataBaseWrap::getSqlDB(name); }

    // Reads the rows through the worker's own connection.
    QStringList rows()
    {
        QStringList out;
        front()->sendSqlexec([&](ztDataBase* db) {
            if (db->execSql("SELECT v FROM t ORDER BY ID"))
                while (db->getQuery()->next())
                    out << db->getQuery()->value(0).toString();
        });
        return out;
    }

    // Reads the file with a connection of the test's own.
    QStringList rowsOnDisk()
    {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader-" + name);
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT v FROM t ORDER BY ID"));
            while (q.next())
                out << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("reader-" + name);
        return out;
    }

    QTemporaryDir dir;
    QString name;
    QString path;
};

bool waitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST_F(WorkerTest, BatchedStatementsRunInOneTransactionInOrder)
{
    struct Case {
        const char* what;
        QStringList statements;
        QStringList expected;
    };
    // The batch writes independent log records: a failing one is skipped and
    // the rest still land, in the order they were handed over.
    const std::vector<Case> cases = {
        {"all good", {"INSERT INTO t (v) VALUES ('a')", "INSERT INTO t (v) VALUES ('b')", "INSERT INTO t (v) VALUES ('c')"},
         {"a", "b", "c"}},
        {"first fails", {"INSERT INTO t (v) VALUES ('a')", "INSERT INTO t (w) VALUES ('x')", "INSERT INTO t (v) VALUES ('d')"},
         {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint32 before = dbtest::changeCounter(path);
        for (const QString& s : c.statements)
            front()->postSql(s);
        // The timer fires within about 5 s of the first statement.
        ASSERT_TRUE(waitFor([&] { return rowsOnDisk() == c.expected; }, 20000)) << rowsOnDisk().join(",").toStdString();
        EXPECT_EQ(dbtest::changeCounter(path), before + 1) << "one write transaction for the whole batch";
        front()->sqlStop(); // the next case starts with a stopped timer
    }
}

TEST_F(WorkerTest, BoundBatchedStatementsKeepTheirValues)
{
    const QString tricky = "it's \"quoted\"; DROP TABLE t; --";
    front()->postSql("INSERT INTO t (v) VALUES (?)", {tricky});
    front()->postSql("INSERT INTO t (v) VALUES (?)", {QString("second")});
    front()->sqlStop();
    EXPECT_EQ(rowsOnDisk(), QStringList({tricky, "second"}));
}

TEST_F(WorkerTest, ReleaseRightAfterABatchWritesEveryStatement)
{
    QVector<ztBatchedSql> list;
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        // Plain texts and bound statements mix in one list.
        if (i % 2)
            list << ztBatchedSql{QString("INSERT INTO t (v) VALUES ('r%1')").arg(i), {}};
        else
            list << ztBatchedSql{"INSERT INTO t (v) VALUES (?)", {QString("r%1").arg(i)}};
        expected << QString("r%1").arg(i);
    }
    front()->postSqlList(list);
    front()->postSql("INSERT INTO t (v) VALUES ('last')");
    expected << "last";
    DataBaseWrap::releaseDB(name);
    EXPECT_EQ(rowsOnDisk(), expected);
}

TEST_F(WorkerTest, EmptyBlockingJobFlushesAndALaterStatementRestartsTheTimer)
{
    front()->postSqlexec(sqlCallback()); // ignored
    front()->postSql("INSERT INTO t (v) VALUES ('a')");
    EXPECT_TRUE(front()->sendSqlexec(sqlCallback()));
    EXPECT_EQ(rowsOnDisk(), QStringList({"a"}));
    front()->postSql("INSERT INTO t (v) VALUES ('b')");
    EXPECT_TRUE(waitFor([&] { return rowsOnDisk().size() == 2; }, 20000));
}

TEST_F(WorkerTest, BlockingJobQueuedBehindALongOneReturnsAfterIt)
{
    std::vector<int> order;
    std::atomic<bool> longDone{false};
    front()->postSqlexec([&](ztDataBase*) {
        QThread::msleep(400);
        order.push_back(1);
        longDone = true;
    });
    bool sawLongDone = false;
    EXPECT_TRUE(front()->sendSqlexec([&](ztDataBase*) {
        sawLongDone = longDone;
        order.push_back(2);
    }));
    EXPECT_TRUE(sawLongDone);
    EXPECT_EQ(order, std::vector<int>({1, 2}));
}

TEST_F(WorkerTest, PartlyFailingJobRollsBack)
{
    bool commitOk = true;
    front()->sendSqlexec([&](ztDataBase* db) {
        const bool begun = ztDataBase::beginTransaction(db);
        db->execSql("INSERT INTO t (v) VALUES ('kept?')");
        QSqlQuery q(db->getDB());
        q.prepare("INSERT INTO t (v) VALUES (?)");
        q.addBindValue(QVariant(QVariant::String)); // NOT NULL: fails
        db->execQuery(q);
        if (begun)
            commitOk = ztDataBase::commitTransaction(db);
    });
    EXPECT_FALSE(commitOk);
    EXPECT_TRUE(rows().isEmpty());
    // The connection is out of the transaction: the next job commits normally.
    front()->sendSqlexec([&](ztDataBase* db) {
        ztDataBase::beginTransaction(db);
        db->execSql("INSERT INTO t (v) VALUES ('x')");
        commitOk = ztDataBase::commitTransaction(db);
    });
    EXPECT_TRUE(commitOk);
    EXPECT_EQ(rows(), QStringList({"x"}));
}

TEST_F(WorkerTest, ThrowingJobIsAFailureAndLeavesNoRows)
{
    const bool completed = front()->sendSqlexec([](ztDataBase* db) {
        ztDataBase::beginTransaction(db);
        db->execSql("INSERT INTO t (v) VALUES ('half')");
        throw std::runtime_error("boom");
    });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(rows().isEmpty());
    // A queued job that throws does not take the worker down either.
    front()->postSqlexec([](ztDataBase*) { throw 42; });
    EXPECT_TRUE(front()->sendSqlexec([](ztDataBase* db) { db->execSql("INSERT INTO t (v) VALUES ('after')"); }));
    EXPECT_EQ(rows(), QStringList({"after"}));
}

TEST_F(WorkerTest, ReleaseTwiceAndUnknownNamesDoNothing)
{
    DataBaseWrap::releaseDB("no-such-database");
    DataBaseWrap::releaseDB(name);
    DataBaseWrap::releaseDB(name);
    // A lookup after the release registers an idle front that never starts.
    DataBaseWrap* idle = DataBaseWrap::getSqlDB(name);
    EXPECT_FALSE(idle->isDataThreadWork());
    EXPECT_FALSE(idle->isDBOpen());
    QElapsedTimer t;
    t.start();
    DataBaseWrap::releaseDB(name);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_NE(DataBaseWrap::getSqlDB(name), nullptr);
}

TEST(WorkerIdle, BlockingJobOnANeverStartedWorkerFailsInsteadOfHanging)
{
    DataBaseWrap* idle = DataBaseWrap::getSqlDB("NeverStarted");
    bool ran = false;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(idle->sendSqlexec([&](ztDataBase*) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_LT(t.elapsed(), 5000);
    DataBaseWrap::releaseDB("NeverStarted");
}

TEST(WorkerOpen, NamesOtherThanBaseArePlainFilesWhateverTheFlags)
{
    QTemporaryDir dir;
    // "Base" differs from "base" by case only: it is a plain QSQLITE file.
    for (const char* n : {"Base", "AlarmKeyed"}) {
        SCOPED_TRACE(n);
        const QString path = dbtest::copyTemplate(dir, "Alarm.db", QString(n) + ".db");
        DataBaseWrap* w = DataBaseWrap::getSqlDB(n);
        w->setPwdExist(true);
        w->setDBpath(path);
        EXPECT_TRUE(w->isDBOpen());
        w->sendSqlexec([](ztDataBase* db) { db->execSql("CREATE TABLE x (a INTEGER)"); });
        DataBaseWrap::releaseDB(n);
        EXPECT_TRUE(dbtest::isPlainSqlite(path));
    }
}
