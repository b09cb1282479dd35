// The face-picture disk cache: a read delivers and deletes, missing, empty,
// unreadable and invalid files as the cache's rules say, no callback without
// records, a write over a longer file leaves valid JSON, one wrap for
// concurrent first calls, and a folder removal that stops the thread (each
// stop in a suite of its own: the cache is one per process). And the file
// worker it is built on, on workers of their own.
#include "inprocess_test.h"

#include "diskthreadwrap.h"
#include "ztfileworker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The callback's deliveries, taken on the cache thread.
struct Deliveries {
    QMutex lock;
    QList<QList<QJsonObject>> calls;
    facePicCallback callback()
    {
        return [this](QList<QJsonObject> records) {
            QMutexLocker l(&lock);
            calls << records;
        };
    }
    int count()
    {
        QMutexLocker l(&lock);
        return calls.size();
    }
};

// Everything queued before it has run once a later empty read has run.
void drain(DiskThreadWrap* w)
{
    std::atomic<bool> done{false};
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("probe"));
    QFile f(probe);
    f.open(QIODevice::WriteOnly);
    f.write("{}");
    f.close();
    w->getData({probe}, [&](QList<QJsonObject>) { done = true; });
    ASSERT_TRUE(clienttest::waitFor([&] { return done.load(); }, 10000));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(DiskCacheFirst, ConcurrentFirstCallsMakeOneWrap)
{
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    DiskThreadWrap* got[8] = {};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < 8)
                std::this_thread::yield();
            got[i] = DiskThreadWrap::getDkWrap();
        });
    for (auto& t : threads)
        t.join();
    ASSERT_NE(got[0], nullptr);
    for (DiskThreadWrap* w : got)
        EXPECT_EQ(w, got[0]);
    EXPECT_TRUE(got[0]->isThreadWork());
    EXPECT_EQ(DiskThreadWrap::getDkWrap(), got[0]);
}

TEST(DiskCache, AReadDeliversInOrderAndDeletes)
{
    DiskThreadWrap* w = DiskThreadWrap::getDkWrap();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    QSignalSpy written(w, &DiskThreadWrap::WriteFinishSig);
    const QString a = dir.filePath("a.face"), b = dir.filePath("b.face");
    w->saveData(QJsonObject{{"n", 1}, {"Image2", QString(5000, 'x')}}, a);
    w->saveData(QJsonObject{{"n", 2}}, b);
    ASSERT_TRUE(clienttest::waitFor([&] { return written.count() == 2; }, 10000));
    EXPECT_EQ(written.at(0).at(0).toString(), a);
    EXPECT_TRUE(written.at(0).at(1).toBool());
    // Written as indented JSON, ending with a newline.
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    const QByteArray text = fa.readAll();
    fa.close();
    EXPECT_EQ(text, QJsonDocument(QJsonObject{{"n", 1}, {"Image2", QString(5000, 'x')}}).toJson());

    Deliveries got;
    // The same path twice: the first read deletes it, the second skips it.
    w->getData({b, a, b}, got.callback());
    ASSERT_TRUE(clienttest::waitFor([&] { return got.count() == 1; }, 10000));
    drain(w);
    ASSERT_EQ(got.count(), 1);
    ASSERT_EQ(got.calls.at(0).size(), 2);
    EXPECT_EQ(got.calls.at(0).at(0).value("n").toInt(), 2);
    EXPECT_EQ(got.calls.at(0).at(1).value("n").toInt(), 1);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
}

TEST(DiskCache, FilesThatCannotBeShown)
{
    DiskThreadWrap* w = DiskThreadWrap::getDkWrap();
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.face"), invalid = dir.filePath("invalid.face"),
                  missing = dir.filePath("missing.face"), folder = dir.filePath("folder.face");
    writeFile(empty, QByteArray());
    writeFile(invalid, "{\"cut\": ");
    ASSERT_TRUE(QDir().mkpath(folder)); // cannot be opened as a file
    struct Row {
        const char* what;
        QStringList paths;
        int calls;         // callbacks
        int records;       // delivered in the one call
        bool emptyRecord;  // what was delivered is an empty object
    } rows[] = {
        {"no paths", {}, 0, 0, false},
        {"only missing", {missing}, 0, 0, false},
        {"empty file", {empty}, 0, 0, false},
        {"unreadable", {folder}, 0, 0, false},
        {"invalid JSON", {invalid}, 1, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Deliveries got;
        w->getData(r.paths, got.callback());
        drain(w);
        ASSERT_EQ(got.count(), r.calls);
        if (r.calls) {
            EXPECT_EQ(got.calls.at(0).size(), r.records);
        }
        if (r.emptyRecord) {
            EXPECT_TRUE(got.calls.at(0).at(0).isEmpty());
        }
    }
    EXPECT_FALSE(QFile::exists(empty)) << "an empty file goes, delivering nothing";
    EXPECT_FALSE(QFile::exists(invalid));
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "what cannot be opened stays";
    // A write that cannot open its file reports failure.
    QSignalSpy written(w, &DiskThreadWrap::WriteFinishSig);
    w->saveData(QJsonObject{{"n", 1}}, dir.filePath("no/such/folder/x.face"));
    ASSERT_TRUE(clienttest::waitFor([&] { return written.count() == 1; }, 10000));
    EXPECT_FALSE(written.at(0).at(1).toBool());
}

TEST(DiskCache, AShorterWriteOverALongerFileLeavesValidJson)
{
    DiskThreadWrap* w = DiskThreadWrap::getDkWrap();
    QTemporaryDir dir;
    const QString path = dir.filePath("again.face");
    writeFile(path, QJsonDocument(QJsonObject{{"long", QString(4000, 'y')}}).toJson());
    QSignalSpy written(w, &DiskThreadWrap::WriteFinishSig);
    w->saveData(QJsonObject{{"short", 1}}, path);
    ASSERT_TRUE(clienttest::waitFor([&] { return written.count() == 1; }, 10000));
    Deliveries got;
    w->getData({path}, got.callback());
    ASSERT_TRUE(clienttest::waitFor([&] { return got.count() == 1; }, 10000));
    EXPECT_EQ(got.calls.at(0).at(0), (QJsonObject{{"short", 1}}));
}

TEST(DiskCacheStop, AFolderRemovalKeepsSubFoldersAndStopsTheThread)
{
    DiskThreadWrap* w = DiskThreadWrap::getDkWrap();
    ASSERT_TRUE(w->isThreadWork());
    QTemporaryDir dir;
    const QString folder = dir.filePath("facePicChche");
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    writeFile(folder + "/one.face", "{}");
    writeFile(folder + "/two.face", "{}");
    w->delDisk(folder);
    ASSERT_TRUE(clienttest::waitFor([&] { return !w->isThreadWork(); }, 10000));
    EXPECT_FALSE(QFile::exists(folder + "/one.face"));
    EXPECT_FALSE(QFile::exists(folder + "/two.face"));
    EXPECT_TRUE(QFileInfo(folder + "/sub").isDir());
    // Work queued after the stop never runs.
    QSignalSpy written(w, &DiskThreadWrap::WriteFinishSig);
    w->saveData(QJsonObject{{"late", 1}}, dir.filePath("late.face"));
    QTest::qWait(200);
    EXPECT_EQ(written.count(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("late.face")));
}

TEST(DiskCacheStopEmpty, AnEmptyPathRemovesNothingAndStopsTheThread)
{
    DiskThreadWrap* w = DiskThreadWrap::getDkWrap();
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.face");
    writeFile(file, "{}");
    w->delDisk(QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return !w->isThreadWork(); }, 10000));
    EXPECT_TRUE(QFile::exists(file));
    w->stopDiskWork(); // twice is harmless
    EXPECT_FALSE(w->isThreadWork());
}

// Writes, reads and a folder removal asked one after another run in that
// order on the worker's thread, and each write is told in the thread that
// made the worker, in order.
TEST(FileWorker, WorkOfEveryKindRunsInTheOrderAskedAndWritesAreToldWhereTheWorkerWasMade)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("records/day"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString a = folder + QStringLiteral("/a.json");
    writeFile(dir.filePath(QStringLiteral("kept")), "");
    ZtFileWorker worker(QStringLiteral("fileWorkerTest"));
    ASSERT_TRUE(worker.isRunning());
    QList<QThread*> toldOn;
    QStringList told;
    QObject::connect(&worker, &ZtFileWorker::written, [&](const QString& path, bool ok) {
        toldOn << QThread::currentThread();
        told << QFileInfo(path).fileName() + (ok ? QString() : QStringLiteral(" failed"));
    });
    Deliveries first, second;
    QThread* readOn = nullptr;
    worker.writeJson(QJsonObject{{"n", 1}, {"long", QString(3000, 'z')}}, a);
    worker.takeJson({a}, first.callback());
    worker.takeJson({a}, [&](QList<QJsonObject>) { ADD_FAILURE() << "the first read removed it"; });
    worker.writeJson(QJsonObject{{"n", 2}}, a);
    worker.takeJson({a}, [&](QList<QJsonObject> records) {
        readOn = QThread::currentThread();
        second.callback()(records);
    });
    worker.writeJson(QJsonObject{{"n", 3}}, folder + QStringLiteral("/b.json"));
    worker.removeFolder(folder);
    ASSERT_TRUE(clienttest::waitFor([&] { return !worker.isRunning(); }, 10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(first.calls.at(0), (QList<QJsonObject>{QJsonObject{{"n", 1}, {"long", QString(3000, 'z')}}}));
    ASSERT_EQ(second.count(), 1);
    EXPECT_EQ(second.calls.at(0), (QList<QJsonObject>{QJsonObject{{"n", 2}}}));
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_EQ(told, (QStringList{QStringLiteral("a.json"), QStringLiteral("a.json"), QStringLiteral("b.json")}));
    for (QThread* t : toldOn)
        EXPECT_EQ(t, QThread::currentThread());
    // The folder went with its file, and its parent, emptied, too.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("records"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("kept")))) << "a parent still holding a file stays";
}

// A stop while the worker is busy waits for the work at hand; work asked
// after it never runs, and the worker then goes cleanly.
TEST(FileWorker, AStopWhileBusyWaitsForTheWorkAtHandAndNothingAskedAfterRuns)
{
    QTemporaryDir dir;
    const QString held = dir.filePath(QStringLiteral("held.json")), late = dir.filePath(QStringLiteral("late.json"));
    writeFile(held, "{\"n\": 1}");
    QSemaphore entered, release;
    std::atomic<bool> finished{false};
    auto* worker = new ZtFileWorker(QStringLiteral("fileWorkerBusy"));
    QSignalSpy written(worker, &ZtFileWorker::written);
    worker->takeJson({held}, [&](QList<QJsonObject>) {
        entered.release();
        release.acquire();
        finished = true;
    });
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    std::thread releaser([&] {
        QThread::msleep(100);
        release.release();
    });
    worker->stop();
    releaser.join();
    EXPECT_TRUE(finished.load()) << "the stop returned before the work at hand ended";
    EXPECT_FALSE(worker->isRunning());
    worker->writeJson(QJsonObject{{"late", 1}}, late);
    worker->takeJson({held}, [&](QList<QJsonObject>) { ADD_FAILURE() << "a read after the stop ran"; });
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(late));
    EXPECT_EQ(written.count(), 0);
    delete worker;
}
