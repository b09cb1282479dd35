// The disk manager on real folders and a real "Local" index: the next folder
// when the current one is full, no folder left, the overwrite of the oldest
// closed recordings (open files kept, other folders untouched), retention by
// days with the clock moved, the other folders' low-space report, and a
// small tmpfs mounted in a private mount namespace that another writer fills.
#include "local_record_fixture.h"

#include "cxmllanguage.h"
#include "localrecoperatmodel.h"
#include "popup_spy.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztlocaldiskinfo.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordfileinfosmng.h"

#include <QMutexLocker>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

ztLocalRecDiskModel* model()
{
    return ztLocalRecDiskModel::getInstance();
}

ztLocalDiskMng* disks()
{
    return ztLocalDiskMng::getInstance();
}

} // namespace

class DiskManager : public LocalRecordTest
{
protected:
    void SetUp() override
    {
        LocalRecordTest::SetUp();
        disks()->resetState();
        m_conn = QObject::connect(disks(), &ztLocalDiskMng::diskPathChange, &owner,
                                  [this](const QString& p) { changes << p; }, Qt::DirectConnection);
        m_full = QObject::connect(disks(), &ztLocalDiskMng::diskFullReq, &owner,
                                  [this](const QString& p) { lows << p; }, Qt::DirectConnection);
    }
    void TearDown() override
    {
        QObject::disconnect(m_conn);
        QObject::disconnect(m_full);
        setRecords({});
        disks()->resetState();
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("localRecord/overwriteIndex"));
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("file/DiskFree"));
    }

    struct Folder {
        QString path;
        int status;
        quint64 reserve; // MB; more than the volume has makes the folder full
    };
    static void setRecords(const QList<Folder>& folders)
    {
        ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        QList<ZTSavePathInfo*>& recs = model()->records();
        qDeleteAll(recs);
        recs.clear();
        for (const Folder& f : folders) {
            auto* r = new ZTSavePathInfo;
            r->path = f.path;
            r->status = f.status;
            r->reserve = f.reserve;
            recs.append(r);
        }
        model()->rebuildRows();
    }
    static int status(int i)
    {
        ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        return model()->records().at(i)->status;
    }
    static void overwrite(int mode)
    {
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("localRecord/overwriteIndex"), mode);
    }

    // A recording in <root>/<day>/<name>: closed at `closed` (null: still open).
    QString recording(const QString& root, const QString& day, const QString& name, const QDateTime& closed,
                      quint64 channelId)
    {
        const QString folder = root + QLatin1Char('/') + day;
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64, 'v'));
        f.close();
        ztChannelData* ch = channel(channelId, &owner);
        ZTLocalRecordFileInfosMng* index = Model_ServiceLocator::getLocalRecFiles();
        delete index->addRecordFile(ch, path);
        if (closed.isValid()) {
            const QDateTime was = ZtClock::now();
            setNow(closed);
            index->updateVideoTimes(ch, closed.addSecs(-60), closed);
            setNow(was);
        }
        return path;
    }

    RegistryServices services;
    QTemporaryDir a, b;
    QStringList changes, lows;
    QMetaObject::Connection m_conn, m_full;
};

TEST_F(DiskManager, TheNextFolderWithSpaceTakesOverAndNothingIsDeleted)
{
    setNow(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    overwrite(0);
    const QString kept = recording(a.path(), QStringLiteral("20240301"), QStringLiteral("1_x_1.mp4"),
                                   QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    setRecords({{a.path(), 2, quint64(1) << 40}, {b.path(), 1, 0}});
    disks()->scanDisk();
    EXPECT_EQ(changes, QStringList{b.path()});
    EXPECT_EQ(status(0), 1);
    EXPECT_EQ(status(1), 2);
    {
        ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        EXPECT_EQ(disks()->getRecrodDir(), b.path());
    }
    changes.clear();
    disks()->scanDisk();
    EXPECT_TRUE(changes.isEmpty()) << "one change only";
    EXPECT_TRUE(QFileInfo::exists(kept)) << "a folder with space left: nothing is overwritten";

    // No enabled folder: nothing is full, nothing reported.
    setRecords({{a.path(), 0, quint64(1) << 40}});
    disks()->scanDisk();
    EXPECT_TRUE(changes.isEmpty());
}

// Every folder full and nothing to overwrite: told once for the whole time;
// the first scan that finds room again names the folder that has it.
TEST_F(DiskManager, AllFullWithoutOverwriteIsToldOnceAndRoomHandsRecordingBack)
{
    overwrite(-1);
    recording(a.path(), QStringLiteral("20240301"), QStringLiteral("1_x_1.mp4"), QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    struct Case {
        const char* what;
        quint64 reserveA, reserveB; // after the full scans
        QString expect;
    } cases[] = {
        {"the current folder has room again", 0, quint64(1) << 40, a.path()},
        {"only the other folder has room", quint64(1) << 40, 0, b.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes.clear();
        disks()->resetState();
        setRecords({{a.path(), 2, quint64(1) << 40}, {b.path(), 1, quint64(1) << 40}});
        for (int i = 0; i < 4; ++i)
            disks()->scanDisk();
        EXPECT_EQ(changes, QStringList{QString()}) << "once, not on every scan";
        EXPECT_TRUE(disks()->everyDirFull());
        setRecords({{a.path(), 2, c.reserveA}, {b.path(), 1, c.reserveB}});
        disks()->scanDisk();
        EXPECT_EQ(changes, (QStringList{QString(), c.expect}));
        EXPECT_FALSE(disks()->everyDirFull());
        {
            QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
            EXPECT_EQ(disks()->getRecrodDir(), c.expect);
        }
        disks()->scanDisk();
        EXPECT_EQ(changes.size(), 2) << "and once only";
    }
}

TEST_F(DiskManager, OverwriteTakesTheOldestClosedFilesOfFullFoldersOnly)
{
    setNow(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    overwrite(0);
    const QString old1 = recording(a.path(), QStringLiteral("20240301"), QStringLiteral("1_x_a.mp4"),
                                   QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    QFile png(QString(old1).replace(QStringLiteral(".mp4"), QStringLiteral(".png")));
    png.open(QIODevice::WriteOnly);
    png.close();
    const QString old2 = recording(a.path(), QStringLiteral("20240301"), QStringLiteral("2_x_b.mp4"),
                                   QDateTime(QDate(2024, 3, 1), QTime(10, 0)), 2);
    // On a folder that is not full: never a candidate, older as it is.
    const QString other = recording(b.path(), QStringLiteral("20240228"), QStringLiteral("3_x_c.mp4"),
                                    QDateTime(QDate(2024, 2, 28), QTime(9, 0)), 3);
    // Today's: one closed, one still being written.
    const QString todayClosed = recording(a.path(), QStringLiteral("20240305"), QStringLiteral("4_x_d.mp4"),
                                          QDateTime(QDate(2024, 3, 5), QTime(7, 0)), 4);
    const QString open = recording(a.path(), QStringLiteral("20240305"), QStringLiteral("5_x_e.mp4"), QDateTime(), 5);
    setRecords({{a.path(), 2, quint64(1) << 40}, {b.path(), 0, 0}});

    // One file per scan (no channel switched on: at least one).
    disks()->scanDisk();
    EXPECT_TRUE(changes.isEmpty()) << "something was removed: no empty path";
    EXPECT_FALSE(QFileInfo::exists(old1));
    EXPECT_FALSE(png.exists()) << "its picture goes too";
    EXPECT_TRUE(QFileInfo::exists(old2));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordFileInfo_20240301;")), QStringLiteral("1"));
    disks()->scanDisk();
    EXPECT_FALSE(QFileInfo::exists(old2));
    EXPECT_FALSE(tables().contains(QStringLiteral("TLocalRecordFileInfo_20240301"))) << "the emptied table is dropped";
    EXPECT_FALSE(QFileInfo::exists(a.path() + QStringLiteral("/20240301"))) << "and its empty folder";
    disks()->scanDisk();
    EXPECT_FALSE(QFileInfo::exists(todayClosed));
    EXPECT_TRUE(tables().contains(QStringLiteral("TLocalRecordFileInfo_20240305"))) << "today's table stays";
    changes.clear();
    disks()->scanDisk();
    EXPECT_TRUE(QFileInfo::exists(open)) << "an open file is never deleted";
    EXPECT_EQ(changes, QStringList{QString()}) << "nothing left to overwrite: no folder";
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordFileInfo_20240228;")), QStringLiteral("1"));
}

TEST_F(DiskManager, RetentionDeletesWhatIsNDaysOldAsTheClockMoves)
{
    overwrite(30);
    const QString d31 = recording(a.path(), QStringLiteral("20240201"), QStringLiteral("1_x_a.mp4"),
                                  QDateTime(QDate(2024, 2, 1), QTime(9, 0)), 1);
    const QString d30 = recording(a.path(), QStringLiteral("20240202"), QStringLiteral("2_x_b.mp4"),
                                  QDateTime(QDate(2024, 2, 2), QTime(9, 0)), 2);
    setRecords({{a.path(), 2, 0}});
    setNow(QDateTime(QDate(2024, 3, 3), QTime(8, 0))); // 2 February plus 30 days
    disks()->scanDisk();
    EXPECT_FALSE(QFileInfo::exists(d31));
    EXPECT_FALSE(tables().contains(QStringLiteral("TLocalRecordFileInfo_20240201")));
    disks()->scanDisk();
    EXPECT_TRUE(QFileInfo::exists(d30)) << "exactly 30 days old: kept until the next day";
    setNow(QDateTime(QDate(2024, 3, 4), QTime(0, 0, 5)));
    disks()->scanDisk();
    disks()->scanDisk();
    EXPECT_FALSE(QFileInfo::exists(d30));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(DiskManager, AnOtherFolderOnALowVolumeIsReportedEveryScan)
{
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/DiskFree"), 1 << 30);
    setRecords({{b.path(), 3, 0}, {QString(), 3, 0}});
    disks()->scanDisk();
    disks()->scanDisk();
    EXPECT_EQ(lows, (QStringList{b.path(), b.path()}));
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/DiskFree"), 0);
    lows.clear();
    disks()->scanDisk();
    EXPECT_TRUE(lows.isEmpty());
}

// A disk mounted below the home folder is measured on its own: filling it
// hands recording to the next folder, and recordings on the other disk stay.
TEST_F(DiskManager, ASmallDiskBelowAnotherFillsUpWhileTheOtherLosesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here";
    const QString small = a.path() + QStringLiteral("/small");
    QDir().mkpath(small);
    ASSERT_EQ(mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=8m"), 0);
    quint64 total = 0, free = 0;
    ASSERT_TRUE(ZTLocalDiskInfo::getDiskSizeInfo(small, total, free));
    EXPECT_LE(total, 8u) << "the small disk itself, not the volume above it";
    EXPECT_FALSE(ZTLocalDiskInfo::isSystemDisk(small));

    overwrite(0);
    setNow(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    const QString onOther = recording(b.path(), QStringLiteral("20240301"), QStringLiteral("1_x_a.mp4"),
                                      QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    setRecords({{small, 2, 2}, {b.path(), 1, 0}});
    disks()->scanDisk();
    EXPECT_TRUE(changes.isEmpty()) << "6 MB free above a 2 MB reserve";
    // Another writer fills the small disk mid-recording.
    QFile filler(small + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray mb(1 << 20, 'f');
    while (filler.write(mb) == mb.size() && ZTLocalDiskInfo::getDiskFreeSpace(small) > 1) {
    }
    filler.close();
    disks()->scanDisk();
    EXPECT_EQ(changes, QStringList{b.path()});
    EXPECT_TRUE(QFileInfo::exists(onOther)) << "the other disk loses nothing";
    umount2(QFile::encodeName(small).constData(), MNT_DETACH);
}

// A save folder that does not exist is no full folder: made at the scan when
// it can be, recording goes on in it; one that cannot be made (below a
// file) is said missing once, by its own text, recording moves to a folder
// with room and nobody hears "every save folder is full". An other folder
// not made yet is measured where it will be made, not warned as full.
TEST_F(DiskManager, AMissingSaveFolderIsMadeOrSaidMissingNeverFull)
{
    overwrite(-1);
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/DiskFree"), 1);
    zt_fake::PopupSpy popups;
    const auto missingSaid = [&] {
        int n = 0;
        for (const zt_fake::PopupSpy::Shown& m : popups.shown())
            n += m.text.startsWith(LoadStringFromID(10400).section(QLatin1Char('%'), 0, 0));
        return n;
    };
    const QString made = a.path() + QStringLiteral("/not/yet/there");
    setRecords({{made, 2, 1}, {b.path() + QStringLiteral("/pictures/later"), 3, 0}});
    disks()->scanDisk();
    EXPECT_TRUE(QFileInfo(made).isDir()) << "made";
    EXPECT_TRUE(changes.isEmpty()) << "not full";
    EXPECT_FALSE(disks()->everyDirFull());
    EXPECT_EQ(status(0), 2) << "still the current folder";
    EXPECT_TRUE(lows.isEmpty()) << "an other folder not made yet is not low";

    QFile blocker(a.path() + QStringLiteral("/plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unmakeable = blocker.fileName() + QStringLiteral("/rec");
    setRecords({{unmakeable, 2, 1}, {b.path(), 1, 1}});
    for (int i = 0; i < 3; ++i)
        disks()->scanDisk();
    EXPECT_EQ(changes, QStringList{b.path()}) << "recording goes where there is room, and no folder is full";
    EXPECT_EQ(status(0), 1);
    EXPECT_EQ(status(1), 2);
    ASSERT_TRUE(clienttest::waitFor([&] { return missingSaid() > 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(missingSaid(), 1) << "once while it stays missing";
    EXPECT_TRUE(popups.lastText().contains(unmakeable)) << popups.lastText().toStdString();
    EXPECT_FALSE(popups.showedText(1125));

    // The only enabled folder, missing: still not full, no empty path.
    changes.clear();
    popups.clear();
    disks()->resetState();
    setRecords({{unmakeable, 2, 1}});
    for (int i = 0; i < 3; ++i)
        disks()->scanDisk();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(disks()->everyDirFull());
    ASSERT_TRUE(clienttest::waitFor([&] { return missingSaid() == 1; }, 5000));
    // It can be made once the file is gone, and is used again.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    disks()->scanDisk();
    EXPECT_TRUE(QFileInfo(unmakeable).isDir());
    EXPECT_EQ(status(0), 2);
    EXPECT_TRUE(changes.isEmpty());
}
