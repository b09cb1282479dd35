// The save folders: the settings array (read back by python3's
// configparser), the default folder and its reserve, reserve refusals, the
// first checked row going current, dropped and vanished folders.
#include "local_record_fixture.h"

#include "cxmllanguage.h"
#include "popup_spy.h"
#include "ztappsettings.h"
#include "ztlocaldiskinfo.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"

#include <QMutexLocker>
#include <QProcess>

namespace {

ztLocalRecDiskModel* model()
{
    return ztLocalRecDiskModel::getInstance();
}

// Rebuilds the model's rows from the settings. InitSavePath runs with s_localSaveMutex held, and
// the lock is taken here, so callers call this before locking the mutex themselves or after
// letting it go.
void reload()
{
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    model()->InitSavePath();
}

void setEntries(const QList<ZtSavePathSetting>& entries)
{
    ZTAppSettings::instance()->setLocalRecordSavePaths(entries, -1);
    reload();
}

// Status 0 is an unchecked folder, 1 a checked one and 2 the checked one that is current; 3 marks
// a record that gets no row. The defaults belong together: 3072 MB is the 3 GB that the text
// names.
ZtSavePathSetting entry(const QString& path, int status, quint64 reserve = 3072, const QString& text = "3")
{
    ZtSavePathSetting e;
    e.path = path;
    e.status = status;
    e.reservedSize = reserve;
    e.retainSize = text;
    return e;
}

} // namespace

class SavePaths : public LocalRecordTest
{
protected:
    // The settings and the model are shared by all tests of the process, so the array is emptied
    // and read again for the next one. The temporary folders are members and still exist while
    // this body runs.
    ~SavePaths() override
    {
        ZTAppSettings::instance()->setLocalRecordSavePaths({}, -1);
        reload();
    }
    QTemporaryDir a, b, c;
};

TEST(SavePathRules, DefaultReserveAndItsText)
{
    // Sizes are in MB. In the 5000 and 1025 rows 1024 MB stay usable (5000 - 3976, 1025 - 1), and
    // in the two large ones the reserve stops at 9216. The text is whole GB, a dot and the
    // left-over MB as they are, not a decimal fraction: 3976 = 3 * 1024 + 904 gives 3.904, and
    // 1000 gives 0.1000.
    struct Case {
        quint64 avail, reserve;
        const char* text;
    } cases[] = {
        {102400, 9216, "9.0"}, {12288, 9216, "9.0"}, {5000, 3976, "3.904"}, {1025, 1, "0.1"},
        {1000, 1000, "0.1000"}, // all of a too small volume is reserve: full at once
        {0, 0, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ztLocalRecDiskModel::defaultReserve(c.avail), c.reserve) << c.avail;
        EXPECT_EQ(ztLocalRecDiskModel::reserveText(c.reserve), QString::fromLatin1(c.text)) << c.avail;
    }
    EXPECT_EQ(ZTLocalDiskInfo::volumePrefix(QStringLiteral("/Volumes/Disk2/rec")), QStringLiteral("/Volumes"));
    EXPECT_EQ(ZTLocalDiskInfo::volumePrefix(QStringLiteral("C:/rec")), QStringLiteral("C:"));
    EXPECT_TRUE(ZTLocalDiskInfo::isSystemDisk(QStringLiteral("/")));
    // A folder not made yet is measured where it would be made; nothing to
    // measure, nothing free.
    quint64 total = 0, free = 0;
    ASSERT_TRUE(ZTLocalDiskInfo::getDiskSizeInfo(QStringLiteral("/no/such/folder"), total, free));
    quint64 rootTotal = 0, rootFree = 0;
    ASSERT_TRUE(ZTLocalDiskInfo::getDiskSizeInfo(QStringLiteral("/"), rootTotal, rootFree));
    EXPECT_EQ(total, rootTotal) << "the volume it would be made on";
    EXPECT_EQ(ZTLocalDiskInfo::getDiskFreeSpace(QString()), 0u);
    EXPECT_FALSE(ZTLocalDiskInfo::getDiskSizeInfo(QString(), total, free));
}

TEST_F(SavePaths, WithoutTheArrayTheDefaultFolderIsOfferedUnchecked)
{
    setEntries({});
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    ASSERT_EQ(model()->rowCount(), 1);
    const QString folder = ztLocalRecDiskModel::defaultFolder();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/localRecordFile")));
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made at load";
    EXPECT_EQ(model()->data(model()->index(0, 2), Qt::DisplayRole).toString(), folder);
    EXPECT_EQ(model()->data(model()->index(0, 0), Qt::CheckStateRole).toInt(), 0);
    EXPECT_TRUE(ztLocalDiskMng::getInstance()->getRecrodDir().isEmpty()) << "no folder is current";
    // The four other folders follow as status 3 and are never rows.
    const QList<ZTSavePathInfo*>& recs = model()->records();
    ASSERT_EQ(recs.size(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(recs.at(i)->status, 3);
    EXPECT_EQ(model()->columnCount(), 8);
    EXPECT_EQ(model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), LoadStringFromID(1174));
}

TEST_F(SavePaths, SaveMakesTheFirstCheckedCurrentAndTheFileReadsBackInConfigparser)
{
    // The start needs both moves from the save: a is unchecked and has to become current, b is
    // current and has to step back to merely checked.
    setEntries({entry(a.path(), 0), entry(b.path(), 2, 4096, "4.000"), entry(c.path(), 1)});
    zt_fake::PopupSpy popups;
    QStringList handedOn;
    QObject::connect(ztLocalDiskMng::getInstance(), &ztLocalDiskMng::diskPathChange, &owner,
                     [&](const QString& p) { handedOn << p; });
    {
        ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        EXPECT_EQ(ztLocalDiskMng::getInstance()->getRecrodDir(), b.path());
        for (int r = 0; r < 3; ++r)
            model()->setData(model()->index(r, 0), 2, Qt::CheckStateRole);
        model()->SaveDiskChangeState();
        EXPECT_TRUE(popups.showedText(1122));
        EXPECT_EQ(ztLocalDiskMng::getInstance()->getRecrodDir(), a.path()) << "the first checked row, whatever was current";
        EXPECT_EQ(model()->records().at(1)->status, 1);
        EXPECT_EQ(model()->records().at(2)->status, 1);
    }
    EXPECT_EQ(handedOn, QStringList{a.path()}) << "another current folder reaches the recorder as a folder change";
    ZTAppSettings::instance()->sync();
    QProcess py;
    // Array entries are numbered from 1 in the file, hence the range up to size + 1. Each key
    // holds one backslash: four in this source are two in the Python text and one in the string.
    // configparser looks keys up in lower case, and interpolation=None lets percent signs in
    // values pass as plain text.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import configparser,sys\n"
                             "c=configparser.ConfigParser(interpolation=None)\n"
                             "c.read(sys.argv[1])\n"
                             "s=c['LocalRecordSaveMng']\n"
                             "print(s['size'])\n"
                             "for i in range(1,int(s['size'])+1):\n"
                             "  print(s['%d\\\\filepath'%i],s['%d\\\\status'%i],s['%d\\\\reservedsize'%i],s['%d\\\\retainsize'%i])\n"
                             "print(s['cursavepathinfoindex'])\n"),
              ZTAppSettings::instance()->fileName()});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardError()), QString());
    // Three is the size, then comes one line for each folder, then the current index. That index
    // counts from 0 while the array keys count from 1, so the first folder is 0 here and entry 1
    // in the file.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              QStringLiteral("3\n%1 2 3072 3\n%2 1 4096 4.000\n%3 1 3072 3\n0\n").arg(a.path(), b.path(), c.path()));

    // Read again: the same rows, states and reserves.
    reload();
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    ASSERT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(model()->row(1)->reserve, 4096u);
    EXPECT_EQ(model()->row(0)->current, 1);
    // The file holds status 1 for this folder and the row shows 2: statuses and Qt check states
    // are two numberings and must not be mixed.
    EXPECT_EQ(model()->row(2)->checkState, 2);
}

TEST_F(SavePaths, ReservesOutsideTheRangeAreRefused)
{
    setEntries({entry(a.path(), 1)});
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    ZTSavePathRow* row = model()->row(0);
    ASSERT_NE(row, nullptr);
    // Set by hand so that the upper limit does not hang on the disk the test runs on.
    row->free = 10240; // 10 GB
    struct Case {
        bool systemDisk;
        const char* text;
        bool taken;
        const char* shown;
        quint64 mb;
    } cases[] = {
        {false, "2.5", true, "2.500", 2560}, {false, "0", true, "0.000", 0},   {false, "10", true, "10.000", 10240},
        {false, "10.01", false, "", 0},      {false, "-1", false, "", 0},      {false, "abc", false, "", 0},
        {true, "2.5", false, "", 0},         {true, "3", true, "3.000", 3072}, {false, "", false, "", 0},
    };
    // The text is read as GB and kept as MB: 2.5 * 1024 = 2560. The free space itself is still
    // allowed (10), a little more is not (10.01). On a system disk 2.5 is too little and 3 is
    // enough. Accepted text is rewritten with three decimals, a true fraction unlike the text of
    // reserveText().
    for (const Case& c : cases) {
        row->systemDisk = c.systemDisk;
        // Marker values: a refused edit has to leave both the text and the number as they were,
        // not just return false.
        row->reserveText = QStringLiteral("kept");
        row->reserve = 1;
        const bool taken = model()->setData(model()->index(0, 6), QString::fromLatin1(c.text), Qt::EditRole);
        EXPECT_EQ(taken, c.taken) << c.text << (c.systemDisk ? " (system disk)" : "");
        EXPECT_EQ(row->reserveText, c.taken ? QString::fromLatin1(c.shown) : QStringLiteral("kept")) << c.text;
        EXPECT_EQ(row->reserve, c.taken ? c.mb : 1u) << c.text;
    }
    EXPECT_FALSE(model()->setData(model()->index(0, 2), QStringLiteral("x"), Qt::DisplayRole));
}

// A vanished save folder is no full one: the next scan makes it again and
// measures it.
TEST_F(SavePaths, AGoneDriveIsDroppedAndAVanishedFolderIsMadeAgain)
{
    const QString vanished = a.path() + QStringLiteral("/gone");
    QDir().mkpath(vanished);
    // The first path starts at a folder that does not exist in the root; the second exists at load
    // and is removed later. Its reserve of 0 keeps the reserve from making the folder count as
    // full when it is measured.
    setEntries({entry(QStringLiteral("/no-such-volume-here/rec"), 1), entry(vanished, 2, 0, "0")});
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    ASSERT_EQ(model()->rowCount(), 1) << "the entry of a gone drive is dropped at load";
    QDir(vanished).removeRecursively();
    lock.unlock();
    ztLocalDiskMng::getInstance()->resetState();
    ztLocalDiskMng::getInstance()->scanDisk();
    EXPECT_TRUE(QFileInfo(vanished).isDir()) << "made again";
    lock.relock();
    QStringList full;
    EXPECT_FALSE(ztLocalDiskMng::getInstance()->isEveryDirFull(full)) << "measured, not taken for full";
    EXPECT_TRUE(full.isEmpty());
    EXPECT_FALSE(ztLocalDiskMng::getInstance()->everyDirFull());
}
