// The file management page's worker: searches, deletes and copies on its
// thread behind the waiting dialog, and record conversions through a
// device's facade, on real record files written by the player SDK.
#include "local_files.h"

#include "client_databases.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "fake_facade.h"
#include "filemanagementwork.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "waitingdialog.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttimescale.h"
#include "ztuser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

using lptest::touch;

namespace {

// The start time passed to each record these tests write, held in UTC so that the instant does not
// shift with the machine's time zone.
const QDateTime kStart(QDate(2024, 3, 5), QTime(8, 9, 10), Qt::UTC);

// Packs a date and time into one integer with a field per part: year in bits 0 to 15, then month,
// day, hour, minute and second in eight bits each. 2024-03-05 23:59:59 becomes 0x003B3B17050307E8.
// With the year lowest, two packed values do not compare in time order.
DateTime packed(const QDateTime& t)
{
    // Each part is widened to DateTime before its shift, since a shift of 32 or more on a plain
    // int is undefined.
    return DateTime(t.date().year()) | DateTime(t.date().month()) << 16 | DateTime(t.date().day()) << 24 |
           DateTime(t.time().hour()) << 32 | DateTime(t.time().minute()) << 40 | DateTime(t.time().second()) << 48;
}

// A place nothing can be written into, even for root: a plain file where
// a folder is expected.
QString blockedFolder(const QString& path)
{
    // The one byte matters later: the copy test reads this size again to show that the failed copy
    // left the file alone.
    touch(path, 1);
    return path;
}

} // namespace

// Each test gets its own databases, folders, pop-up spy and worker. The worker's calls come back
// only once the job has ended, which is why the tests read files, signals and pop-ups on the very
// next line.
class FileWork : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without its databases.
    void SetUp() override { ASSERT_TRUE(db.ok()); }
    // Destroys the worker while the databases and folders still exist, then handles the events
    // left in the queue before the members go too.
    void TearDown() override
    {
        work.reset();
        QCoreApplication::processEvents();
    }

    // The job ended: no dialog left on screen, the thread stopped.
    void expectIdle() const
    {
        EXPECT_EQ(work->waitingDialog(), nullptr);
        EXPECT_FALSE(work->thread()->isRunning());
        // Pending events are handled first, so a window about to close is not counted as one that
        // stayed.
        QCoreApplication::processEvents();
        // The list holds hidden top-level windows as well, hence the check for visibility beside
        // the one for type.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<WaitingDialog*>(w) && w->isVisible()) << "a waiting dialog stayed";
    }

    // Builds a path only. The file comes from touch or writeRecord, so a test can also name a
    // record that does not exist.
    QString rec(const QString& name) const
    {
        return roots.record() + QStringLiteral("/Manual Record/20240305/") + name;
    }

    // Members are built in this order and destroyed in reverse: databases and folders are in place
    // before the worker starts and outlast it.
    zt_fake::ClientDatabases db{clienttest::appDir()};
    lptest::Roots roots;
    zt_fake::PopupSpy popups;
    // Held by pointer so that a test can destroy the worker early, even in the middle of a job.
    std::unique_ptr<FileManagementWork> work = std::make_unique<FileManagementWork>(nullptr);
};

// Two records of channel 12 must be found and one of channel 13 left out. Each search gives one
// answer signal, also when nothing matches.
TEST_F(FileWork, SearchRunsOnTheWorkerAndAnswersOnce)
{
    const QString a = rec("12_1_Gate 1_20240305080000.rf");
    const QString b = rec("12_1_Gate 1_20240305090000.rf");
    ASSERT_TRUE(lptest::writeRecord(a, zt_test::Codec::H264, kStart));
    ASSERT_TRUE(lptest::writeRecord(b, zt_test::Codec::H265, kStart));
    // At 30000 bytes it has a size the page's tests find as a record, so its channel is what keeps
    // it out.
    touch(rec("13_1_Other_20240305080000.rf"), 30000);
    ZTFileSearch search;
    search.fileKind = 1;
    search.channelCount = 1;
    search.channelIds[0] = 12;
    // Only the calendar fields are read by packed(), so the local zone of these two values has no
    // effect.
    search.startTime = packed(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    search.endTime = packed(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));

    // The spy records only what is emitted after its creation, so it has to exist before the
    // search starts.
    QSignalSpy answers(work.get(), &FileManagementWork::searchFinishedRequest);
    work->setWaittingDlgPos(QPoint(400, 300));
    work->searchFileWorker(search);
    // No event loop runs between the call and this check, so the answer must have arrived before
    // searchFileWorker returned. The assert also guards the index below.
    ASSERT_EQ(answers.count(), 1);
    QStringList found = answers.at(0).at(0).toStringList();
    // The order of the answer is not promised. Sorted, the 08:00 record comes before the 09:00
    // one, as in the expected list.
    found.sort();
    EXPECT_EQ(found, (QStringList{a, b}));
    expectIdle();

    // No match: an empty answer, and the next job starts the thread again.
    search.channelIds[0] = 99;
    work->searchFileWorker(search);
    // The spy keeps the first answer, so the second one is at index 1.
    ASSERT_EQ(answers.count(), 2);
    EXPECT_TRUE(answers.at(1).at(0).toStringList().isEmpty());
    expectIdle();
}

TEST_F(FileWork, DeleteTakesRecordSnapshotsAndReportsWhatStayed)
{
    const QString a = touch(rec("a.rf"), 100);
    const QString aPng = touch(rec("a.png"));
    const QString b = touch(rec("b.rf"), 100);
    // Shares its base name with neither deleted record, so it must survive the removal of their
    // pictures.
    const QString other = touch(rec("c.png"));

    // Order: the page hears removeFileFinished before the message shows.
    QStringList order;
    // Declared after the list, so it is destroyed first and drops both connections before the list
    // they write to is gone.
    QObject listening; // the connections end with the test
    QObject::connect(work.get(), &FileManagementWork::removeFileFinished, &listening,
                     [&] { order << QStringLiteral("finished"); });
    QObject::connect(&Msg(), &Model_MsgHelper::messageShown, &listening,
                     [&](const QString&, const QString& text, int) { order << text; });
    // With true the names are records, and a picture with the same base name goes along: a.rf
    // takes a.png. That b.rf has none is no failure.
    work->removeFileWorker({a, b}, true);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(aPng));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(other));
    // Comparing the whole list checks the order and also that each signal came just once.
    EXPECT_EQ(order, (QStringList{QStringLiteral("finished"), LoadStringFromID(636)}));
    expectIdle();

    // Pictures: only the pictures named.
    const QString p1 = touch(roots.capture() + "/Manual Capture/20240305/12_0_G_20240305080000.png");
    // A record beside the picture, with the same base name. The pairing works from record to
    // picture only, so this file has to stay.
    const QString p1Side = touch(roots.capture() + "/Manual Capture/20240305/12_0_G_20240305080000.rf");
    popups.clear();
    work->removeFileWorker({p1}, false);
    EXPECT_FALSE(QFileInfo::exists(p1));
    EXPECT_TRUE(QFileInfo::exists(p1Side));
    EXPECT_TRUE(popups.showedText(636));

    // A missing file and one that cannot go (a folder in its place): named,
    // not reported as deleted; the others still go.
    const QString kept = rec("kept.rf");
    // Putting a file inside turns kept.rf into a folder that is not empty, which cannot be removed
    // as a file.
    touch(kept + "/inside", 1);
    const QString gone = touch(rec("gone.rf"), 100);
    popups.clear();
    QSignalSpy finished(work.get(), &FileManagementWork::removeFileFinished);
    // The two that fail come first, so the removal of gone.rf shows that the job carries on after
    // a failure.
    work->removeFileWorker({rec("missing.rf"), kept, gone}, true);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(kept + "/inside"));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_FALSE(popups.showedText(636));
    ASSERT_EQ(popups.count(), 1);
    // One message covers both failures: their number, then the bare file names in the order given,
    // joined by a comma and a space.
    EXPECT_EQ(popups.lastText(), LoadStringFromID(8601).arg(2).arg("missing.rf, kept.rf"));
    expectIdle();
}

// The last entry of the list is the target and those before it are sources. The target is either a
// folder or a full file name.
TEST_F(FileWork, CopyNeverReplacesAndNamesWhatFailed)
{
    // The three sizes differ, so a picture copied under another's name would show in the size
    // check.
    const QString p1 = touch(roots.capture() + "/Manual Capture/20240305/12_0_G_20240305080000.png", 11);
    const QString p2 = touch(roots.capture() + "/Manual Capture/20240305/12_0_G_20240305080001.png", 12);
    const QString p3 = touch(roots.capture() + "/Manual Capture/20240305/12_0_G_20240305080002.png", 13);
    const QString out = roots.path() + "/out";
    QDir().mkpath(out);

    // Three pictures into a folder: each under its own name; the pop-up
    // names the folder with the first picture, as a picture.
    work->copyFileWorker({p1, p2, p3, out}, false);
    for (const QString& p : {p1, p2, p3})
        EXPECT_EQ(QFileInfo(out + "/" + QFileInfo(p).fileName()).size(), QFileInfo(p).size());
    ASSERT_EQ(popups.count(), 1);
    EXPECT_TRUE(popups.lastText().contains(QDir(out).absoluteFilePath(QFileInfo(p1).fileName())))
        << popups.lastText().toStdString();
    expectIdle();

    // One record under a name with the same suffix: a plain copy.
    const QString r = rec("12_1_Gate 1_20240305080000.rf");
    ASSERT_TRUE(lptest::writeRecord(r, zt_test::Codec::H264, kStart));
    popups.clear();
    work->copyFileWorker({r, out + "/saved.rf"}, true);
    // This fixture sets no group, and a conversion without one ends in text 634. Success here
    // shows that equal suffixes skip the conversion.
    EXPECT_EQ(QFileInfo(out + "/saved.rf").size(), QFileInfo(r).size());
    ASSERT_EQ(popups.count(), 1);
    EXPECT_TRUE(popups.lastText().contains(out + "/saved.rf"));

    // Failures, each named and never announced as saved: an existing target
    // stays as it was, a missing source, a folder that cannot be written.
    struct Case {
        const char* name;
        QStringList list;
        bool records;
        // Bare names of the sources that failed, joined as the message joins them. An existing
        // target is reported under the source's name, not its own.
        QString failed;
        int count;
    };
    const QString existing = touch(out + "/existing.png", 3);
    const QString ro = blockedFolder(roots.path() + "/ro");
    const Case cases[] = {
        {"existing target", {p1, existing}, false, QFileInfo(p1).fileName(), 1},
        {"missing source", {rec("none.rf"), out + "/none.rf"}, true, "none.rf", 1},
        {"unwritable folder", {p1, p2, ro}, false, QFileInfo(p1).fileName() + ", " + QFileInfo(p2).fileName(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups.clear();
        work->copyFileWorker(c.list, c.records);
        ASSERT_EQ(popups.count(), 1);
        // The whole text is compared and it is the only pop-up, so no message about saved files
        // can have come as well.
        EXPECT_EQ(popups.lastText(), LoadStringFromID(8600).arg(c.count).arg(c.failed));
        expectIdle();
    }
    // The source p1 has 11 bytes, so a size of 3 proves that the existing file was not
    // overwritten.
    EXPECT_EQ(QFileInfo(existing).size(), 3);
    EXPECT_EQ(QFileInfo(ro).size(), 1);
}

// Suffixes are compared with their case, so rf and RF differ, and folders in the path play no
// part. A missing suffix differs from any real one.
TEST_F(FileWork, SuffixesAndChannelIdsOfNames)
{
    EXPECT_TRUE(FileManagementWork::needConver("a.rf", "b.mp4"));
    EXPECT_TRUE(FileManagementWork::needConver("a.rf", "b.RF"));
    EXPECT_FALSE(FileManagementWork::needConver("a.mp4", "x/b.mp4"));
    EXPECT_TRUE(FileManagementWork::needConver("a", "a.rf"));
    // The file must exist: the last check uses a name of the same form with no file behind it and
    // gets 0.
    const QString named = touch(rec("12_3_Gate 1_20240305080910.rf"));
    // The dot inside the channel name must not be taken for the start of the suffix.
    const QString dotted = touch(rec("7_3_a.b_20240305080910.rf"));
    const QString bad = touch(rec("x12_3_Gate_20240305080910.rf"));
    EXPECT_EQ(FileManagementWork::getChannelIDByName(named), 12u);
    EXPECT_EQ(FileManagementWork::getChannelIDByName(dotted), 7u);
    // The part before the first underscore is x12, which is no number, so the result is 0, the
    // value for no channel.
    EXPECT_EQ(FileManagementWork::getChannelIDByName(bad), 0u);
    EXPECT_EQ(FileManagementWork::getChannelIDByName(rec("12_3_gone_20240305080910.rf")), 0u);
}

// Adds what a conversion needs: a group holding channel 12 of a logged-in device, and a real
// record whose name starts with that channel's id.
class FileConvert : public FileWork
{
protected:
    void SetUp() override
    {
        FileWork::SetUp();
        zt_fake::DeviceSpec spec;
        spec.id = 1;
        spec.groupId = 50;
        device = fakes.addDevice(spec);
        group = fakes.addGroup(50, QStringLiteral("Gate"));
        // Both fixtures use the same item types: 1 for the top group, 2 for a device's group and 3
        // for a channel.
        group->setTreeItemType(2);
        auto* ch = fakes.addChannel(12, device, 3, 50, QStringLiteral("Gate 1"));
        ch->setTreeItemType(3);
        fakes.attach(group, ch);
        // A facade only: nothing listens on the port, the conversion needs
        // no connection.
        device->m_Address = QStringLiteral("127.0.0.1");
        device->m_Port = 1;
        device->login(false, false, QString());
        // Conversions go through the facade, which has to be there after login, so no test can run
        // without it.
        ASSERT_NE(device->facade(), nullptr);
        source = rec("12_3_Gate 1_20240305080910.rf");
        ASSERT_TRUE(lptest::writeRecord(source, zt_test::Codec::H264, kStart));
        work->setGroupData(group);
    }
    // The worker goes first, so no job can still be using the facade when the device logs out.
    void TearDown() override
    {
        FileWork::TearDown();
        device->logout();
    }

    // Its mode and counters are static, so the tests set and read them through the class.
    zt_fake::FakeFacades facades;
    zt_fake::FakeDevices fakes;
    DeviceIteminfo* device = nullptr;
    ztGroupData* group = nullptr;
    QString source;
};

TEST_F(FileConvert, RecordToMp4RunsToTheEnd)
{
    for (const char* suffix : {".mp4", ".avi"}) {
        SCOPED_TRACE(suffix);
        const QString target = roots.path() + "/out" + suffix;
        popups.clear();
        work->copyFileWorker({source, target}, true);
        ASSERT_EQ(popups.count(), 1);
        EXPECT_TRUE(popups.lastText().contains(target)) << popups.lastText().toStdString();
        // The target still holds H.264, the codec the source was written with.
        EXPECT_EQ(lptest::probeCodec(target), QStringLiteral("h264"));
        EXPECT_FALSE(work->converting());
        expectIdle();
    }
    // The counters run on over both suffixes: one start and one stop for each conversion.
    EXPECT_EQ(zt_fake::FakeFacades::converts, 2);
    EXPECT_EQ(zt_fake::FakeFacades::convertStops, 2);
}

// Each row ends in one error text, no target file and an idle worker. What differs is how far the
// conversion got, seen in the starts and stops counted by the facade.
TEST_F(FileConvert, ConversionsThatCannotStartOrEndBadly)
{
    struct Case {
        const char* name;
        zt_fake::FakeFacades::Convert mode;
        // Changes the worker after the common reset, so a row states only what sets it apart.
        std::function<void()> arrange;
        int text;
        int starts;
        int stops;
    };
    const QString target = roots.path() + "/out.mp4";
    // The first three rows fail before the facade is asked, so nothing starts. A refused start
    // counts as one start with nothing to stop, while an error or silence after a good start needs
    // one stop.
    const Case cases[] = {
        {"no group", zt_fake::FakeFacades::Convert::Real, [&] { work->setGroupData(nullptr); }, 634, 0, 0},
        {"channel of another group", zt_fake::FakeFacades::Convert::Real,
         [&] { work->setGroupData(fakes.addGroup(51, "Other")); }, 634, 0, 0},
        {"deleted devices", zt_fake::FakeFacades::Convert::Real, [&] { work->setSearchInType(true); }, 635, 0, 0},
        {"facade refuses", zt_fake::FakeFacades::Convert::Refuse, [] {}, 634, 1, 0},
        {"player error", zt_fake::FakeFacades::Convert::Error, [] {}, 634, 1, 1},
        {"silence", zt_fake::FakeFacades::Convert::Silent, [] {}, 634, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Group, search kind, facade mode and counters are all reset before arrange() runs. In the
        // other order the reset would undo the row's change, and without it a row would inherit
        // the one before.
        work->setGroupData(group);
        work->setSearchInType(false);
        zt_fake::FakeFacades::convert = c.mode;
        zt_fake::FakeFacades::converts = 0;
        zt_fake::FakeFacades::convertStops = 0;
        c.arrange();
        popups.clear();
        QElapsedTimer clock;
        clock.start();
        work->copyFileWorker({source, target}, true);
        ASSERT_EQ(popups.count(), 1);
        EXPECT_TRUE(popups.showedText(c.text)) << popups.lastText().toStdString();
        EXPECT_EQ(zt_fake::FakeFacades::converts, c.starts);
        EXPECT_EQ(zt_fake::FakeFacades::convertStops, c.stops);
        EXPECT_FALSE(work->converting());
        // No partly written target may stay behind after a failure.
        EXPECT_FALSE(QFileInfo::exists(target));
        if (c.mode == zt_fake::FakeFacades::Convert::Silent) {
            // A conversion that reports nothing is given up after the scaled silence limit. The
            // test accepts nine tenths of it to allow for timer error, so 900 ms would do for a
            // limit of 1000. There is no upper bound that a slow machine could miss.
            EXPECT_GE(clock.elapsed(), ZtTimeScale::ms(FileManagementWork::kConvertSilenceMs) * 9 / 10);
        }
        expectIdle();
    }
}

// The parent of the target is a plain file, so the target cannot be created and the error arises
// in the conversion itself rather than from a scripted mode.
TEST_F(FileConvert, RealPlayerErrorOnAnUnwritableTarget)
{
    const QString ro = blockedFolder(roots.path() + "/ro");
    work->copyFileWorker({source, ro + "/out.mp4"}, true);
    ASSERT_EQ(popups.count(), 1);
    EXPECT_TRUE(popups.showedText(634)) << popups.lastText().toStdString();
    expectIdle();
}

TEST_F(FileConvert, DestroyedDuringAConversionStopsIt)
{
    // In this mode the conversion does not end by itself, so it is still running when the timer
    // fires after 100 ms.
    zt_fake::FakeFacades::convert = zt_fake::FakeFacades::Convert::Silent;
    // Destroy from inside the waiting dialog's run, as a closing page does.
    QTimer::singleShot(100, [this] { work.reset(); });
    // The worker is destroyed inside this call, so after it only the facade's counter may be read,
    // not the worker.
    work->copyFileWorker({source, roots.path() + "/out.mp4"}, true);
    EXPECT_EQ(zt_fake::FakeFacades::convertStops, 1);
}
