// The face-picture disk cache: a read delivers and deletes, missing, empty,
// unreadable and invalid files as the cache's rules say, no callback without
// records, a write over a longer file leaves valid JSON, one wrap for
// concurrent first calls, and a folder removal that stops the thread (each
// stop in a suite of its own: the cache is one per process).
#include "inprocess_test.h"

#include "diskthreadwrap.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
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
        if (r.calls)
            EXPECT_EQ(got.calls.at(0).size(), r.records);
        if (r.emptyRecord)
            EXPECT_TRUE(got.calls.at(0).at(0).isEmpty());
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
