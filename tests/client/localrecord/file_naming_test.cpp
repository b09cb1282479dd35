// Where snapshots and record files go and how they are named, read back and
// found again, on temporary capture and record roots.
#include "inprocess_test.h"

#include "client_databases.h"
#include "cxmllanguage.h"
#include "fake_devices.h"
#include "filesearch.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstring>
#include <ctime>
#include <memory>

namespace {

// No time spec is given, so this is local time. Month, day, hour and minute have a single digit
// each, so the expected stamp 20240305080910 checks the zero padding too.
const QDateTime kTime(QDate(2024, 3, 5), QTime(8, 9, 10));

// Packs a time the way the search takes it: the year in the low 16 bits, then month, day, hour,
// minute and second in eight bits each. 2024-03-05 08:09:10 becomes 0x0A0908050307E8. The seconds
// sit highest, so comparing two packed values as plain numbers does not put them in time order.
DateTime packed(const QDateTime& t)
{
    // Each part is converted to DateTime before it is shifted, as shifts by 32 and more would go
    // past the width of a plain int.
    return DateTime(t.date().year()) | DateTime(t.date().month()) << 16 | DateTime(t.date().day()) << 24 |
           DateTime(t.time().hour()) << 32 | DateTime(t.time().minute()) << 40 | DateTime(t.time().second()) << 48;
}

} // namespace

// The settings store, the name counter in FileSearch and the playback path are shared by the whole
// process. The fixture therefore points them at its own temporary roots and puts the settings back
// afterwards, so that no test depends on the one before it.
class FileNaming : public ::testing::Test
{
protected:
    // The body runs once all members exist, so capture() and record() can already use the
    // temporary folder. The old settings are saved before they are overwritten, in the key order
    // the destructor counts on.
    FileNaming()
    {
        for (const char* key : {"file/picture", "file/video", "file/CaptureType", "file/RecordType"})
            saved << store()->value(QString::fromLatin1(key));
        store()->setValue(QStringLiteral("file/picture"), capture());
        store()->setValue(QStringLiteral("file/video"), record());
        // These two statics drive the suffix counting. Left over from an earlier test in the same
        // process, they could put a suffix on a first name that is expected plain.
        FileSearch::lastTime = QTime();
        FileSearch::suffixNumber = 0;
        ch.m_id = 12;
        ch.setTreeItemName(QStringLiteral("Gate 1"));
    }
    // Values and keys are paired by position, so a key added here must stand at the same place in
    // the constructor's list, and the count of 4 must follow. The body runs before the members are
    // destroyed, so the settings are restored while the temporary folder still exists.
    ~FileNaming() override
    {
        const char* keys[] = {"file/picture", "file/video", "file/CaptureType", "file/RecordType"};
        for (int i = 0; i < 4; ++i)
            store()->setValue(QString::fromLatin1(keys[i]), saved[i]);
        Model_ServiceLocator::setPlaybackVideoPath(QString());
    }
    static ZtSettingsStore* store() { return ZTAppSettingItemBase::settings(); }
    QString capture() const { return roots.path() + QStringLiteral("/picture"); }
    QString record() const { return roots.path() + QStringLiteral("/video"); }
    // Makes the parent folders too and hands the path back, so a call can wrap a name request and
    // put the file on disk in one step. The default of 10 bytes is enough for pictures; a record
    // needs 20480 bytes to be found by the search.
    static QString touch(const QString& path, qint64 size = 10)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(int(size), 'x'));
        return path;
    }

    QTemporaryDir roots;
    QVariantList saved;
    ztChannelData ch;
};

// Runs each file type through generateFilePath, which builds root, type folder and day folder and
// reports the type's number through its last argument. That number is the second part of a file
// name, as in 12_6_ for an alarm record of channel 12.
TEST_F(FileNaming, TypeTableGivesRootFolderAndNumber)
{
    // The last two rows are numbers without a type folder: the day folder then lies directly in
    // the root, and the number argument keeps what the caller put in.
    struct Case {
        FileSearch::FileType type;
        bool onRecordRoot;
        QString folder;
        int number;
    } cases[] = {
        {FileSearch::MainViewCapture, false, "Manual Capture", 0}, {FileSearch::MainViewRecord, true, "Manual Record", 1},
        {FileSearch::PlaybackCapture, false, "Manual Capture", 2}, {FileSearch::PlaybackRecord, true, "Manual Record", 3},
        {FileSearch::TimeCapture, false, "Manual Capture", 4},     {FileSearch::TimeRecord, true, "Manual Record", 5},
        {FileSearch::AlarmRecord, true, "Alarm Record", 6},        {FileSearch::AlarmCapture, false, "Alarm Capture", 7},
        {FileSearch::DownloadedRecord, true, "Download Record", 8}, {FileSearch::VideoCapture, false, "Manual Capture", 9},
        {FileSearch::VideoRecord, true, "Manual Record", 10},      {FileSearch::LocalCapture, false, "Manual Capture", 11},
        {FileSearch::FileType(4), false, QString(), 77},            {FileSearch::FileType(3), true, QString(), 77},
    };
    for (const Case& c : cases) {
        // 77 is no type's number, so finding it again afterwards proves that an unknown type left
        // the argument alone.
        int number = 77;
        const QString path = FileSearch::generateFilePath(kTime, c.type, number);
        const QString root = c.onRecordRoot ? record() : capture();
        const QString want = c.folder.isEmpty() ? root + QStringLiteral("/20240305")
                                                : root + QLatin1Char('/') + c.folder + QStringLiteral("/20240305");
        EXPECT_EQ(path, want) << int(c.type);
        // Asking for the path also creates the folder; callers can write a file there at once.
        EXPECT_TRUE(QFileInfo(path).isDir()) << int(c.type);
        EXPECT_EQ(number, c.number) << int(c.type);
    }
    // A root that cannot be made gives no name.
    store()->setValue(QStringLiteral("file/video"), QStringLiteral("/proc/none"));
    int n = 0;
    // Folders cannot be made below /proc, so the path comes back empty, and the file name built on
    // it is empty as well instead of a bare name without a folder.
    EXPECT_EQ(FileSearch::generateFilePath(kTime, FileSearch::MainViewRecord, n), QString());
    EXPECT_EQ(FileSearch::getRecordFileName(kTime, &ch, FileSearch::MainViewRecord, false), QString());
}

// A name is channel id, type number, channel name and time stamp, joined by underscores. Since the
// channel name may hold underscores itself, the name cannot be read back by simply counting them
// from the left.
TEST_F(FileNaming, GrammarReplacedCharactersAndSuffixes)
{
    // Covers the characters that file systems reject or treat as separators, and a line break.
    // Each turns into one underscore, while the real underscore before k stays as it is.
    ch.setTreeItemName(QStringLiteral("a/b:c\\d*e<f>g|h\"i\nj_k"));
    EXPECT_EQ(QFileInfo(FileSearch::generateFileName(kTime, &ch, FileSearch::MainViewCapture, false)).fileName(),
              QStringLiteral("12_0_a_b_c_d_e_f_g_h_i_j_k_20240305080910"));
    ch.setTreeItemName(QStringLiteral("Gate 1"));
    // A stored value outside 0 to 2 falls back to .png, here tried with 7.
    struct Capture {
        int setting;
        QString suffix;
    } captures[] = {{0, ".jpg"}, {1, ".bmp"}, {2, ".png"}, {7, ".png"}};
    for (const Capture& c : captures) {
        store()->setValue(QStringLiteral("file/CaptureType"), c.setting);
        EXPECT_EQ(FileSearch::getLocalCaptureFileType(), c.suffix);
        // Settings 2 and 7 ask for the very same name, and get it both times: no file was written
        // in between, so no suffix is needed.
        EXPECT_EQ(FileSearch::getCaptureFileName(kTime, &ch, FileSearch::MainViewCapture, false, false),
                  capture() + QStringLiteral("/Manual Capture/20240305/12_0_Gate 1_20240305080910") + c.suffix);
        // Alarm pictures do not follow the setting; they stay .jpg in all four rounds.
        EXPECT_TRUE(FileSearch::getCaptureFileName(kTime, &ch, FileSearch::AlarmCapture, false, false)
                        .endsWith(QStringLiteral("/Alarm Capture/20240305/12_7_Gate 1_20240305080910.jpg")));
    }
    // The fallback differs from the one for pictures: an unknown record setting gives .rf, the
    // same as 0.
    struct Record {
        int setting;
        QString suffix;
    } records[] = {{0, ".rf"}, {1, ".avi"}, {2, ".mp4"}, {7, ".rf"}};
    for (const Record& r : records) {
        store()->setValue(QStringLiteral("file/RecordType"), r.setting);
        EXPECT_EQ(FileSearch::getRecordFileName(kTime, &ch, FileSearch::AlarmRecord, false),
                  record() + QStringLiteral("/Alarm Record/20240305/12_6_Gate 1_20240305080910") + r.suffix);
    }
}

// The device's vendor can overrule the setting. With CaptureType 2 an ordinary channel would get
// .png, but a channel on this vendor 1 device gets .jpg.
TEST_F(FileNaming, SnapshotsOfHikvisionChannelsAreJpeg)
{
    zt_fake::ClientDatabases dbs(clienttest::appDir());
    ASSERT_TRUE(dbs.ok());
    zt_fake::FakeDevices world;
    zt_fake::DeviceSpec spec;
    spec.vendor = 1;
    ztChannelData* hik = world.addChannel(31, world.addDevice(spec), 0, 0, QStringLiteral("Yard"));
    store()->setValue(QStringLiteral("file/CaptureType"), 2);
    EXPECT_TRUE(FileSearch::getCaptureFileName(kTime, hik, FileSearch::MainViewCapture, false, false)
                    .endsWith(QStringLiteral("/31_0_Yard_20240305080910.jpg")));
}

// A chosen folder other than the record root takes the download directly, with no type or day
// folder. If the choice is the record root itself, the usual Download Record and day folders
// apply. An empty choice gives no path and shows a message.
TEST_F(FileNaming, DownloadFolderRule)
{
    Model_ServiceLocator::setPlaybackVideoPath(roots.path() + QStringLiteral("/chosen"));
    store()->setValue(QStringLiteral("file/RecordType"), 2);
    EXPECT_EQ(FileSearch::getRecordFileName(kTime, &ch, FileSearch::DownloadedRecord, false),
              roots.path() + QStringLiteral("/chosen/12_8_Gate 1_20240305080910.mp4"));
    Model_ServiceLocator::setPlaybackVideoPath(record());
    EXPECT_EQ(FileSearch::getRecordFileName(kTime, &ch, FileSearch::DownloadedRecord, false),
              record() + QStringLiteral("/Download Record/20240305/12_8_Gate 1_20240305080910.mp4"));
    // The spy has to exist before the call that raises the message.
    zt_fake::PopupSpy popups;
    Model_ServiceLocator::setPlaybackVideoPath(QStringLiteral(""));
    int n = 0;
    EXPECT_EQ(FileSearch::generateFilePath(kTime, FileSearch::DownloadedRecord, n), QString());
    EXPECT_TRUE(popups.showedText(637));
    EXPECT_FALSE(LoadStringFromID(637).startsWith(QStringLiteral("[T")));
    // Other types ignore the chosen folder.
    EXPECT_TRUE(FileSearch::getRecordFileName(kTime, &ch, FileSearch::AlarmRecord, false).contains("/Alarm Record/"));
}

// The counter runs from no suffix through _001 to _999. The 1001st name of the same second then
// takes the next second, 080911, without a suffix, rather than a fourth digit.
TEST_F(FileNaming, GeneralFormCountsWithinASecondAndMovesOn)
{
    QStringList names;
    // The offsets run from 0 to 6 milliseconds and jump back again, which shows that milliseconds
    // are ignored and that a slightly earlier time does not restart the count.
    for (int i = 0; i < 1001; ++i)
        names << FileSearch::createGeneralFileName(kTime.addMSecs(i % 7));
    EXPECT_EQ(names[0], QStringLiteral("_20240305080910"));
    EXPECT_EQ(names[1], QStringLiteral("_20240305080910_001"));
    EXPECT_EQ(names[999], QStringLiteral("_20240305080910_999"));
    EXPECT_EQ(names[1000], QStringLiteral("_20240305080911"));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 1001);
    // createFileName keeps no count: it returns the plain stamp even though that second has been
    // used up above.
    EXPECT_EQ(FileSearch::createFileName(kTime), QStringLiteral("_20240305080910"));
}

// Names for one moment differ because the file of the previous name already exists, so each round
// must write its file before the next one asks.
TEST_F(FileNaming, NoOverwriteWithinASecondAndTheSecondFileIsFoundAgain)
{
    store()->setValue(QStringLiteral("file/CaptureType"), 2);
    store()->setValue(QStringLiteral("file/RecordType"), 2);
    QStringList pictures, clips;
    for (int i = 0; i < 3; ++i) {
        pictures << touch(FileSearch::getCaptureFileName(kTime, &ch, FileSearch::MainViewCapture, false, false));
        // Records are made 20480 bytes long because the search below skips smaller ones.
        clips << touch(FileSearch::getRecordFileName(kTime, &ch, FileSearch::PlaybackRecord, false), 20480);
    }
    EXPECT_EQ(QSet<QString>(pictures.begin(), pictures.end()).size(), 3);
    EXPECT_EQ(QSet<QString>(clips.begin(), clips.end()).size(), 3);
    EXPECT_EQ(QFileInfo(pictures[0]).fileName(), QStringLiteral("12_0_Gate 1_20240305080910.png"));
    // The time must be read correctly from the later names too, which are not the plain name of
    // the first file.
    for (const QString& p : pictures + clips)
        EXPECT_TRUE(FileSearch::getFileInfo(p).contains(QStringLiteral("Time:2024-03-05 08:09:10\n"))) << p.toStdString();

    ZTFileSearch search;
    search.fileKind = 0;
    search.channelCount = 1;
    search.channelIds[0] = 12;
    // Start and end are the same second, so both limits must be inclusive for the three files to
    // be found.
    search.startTime = packed(kTime);
    search.endTime = packed(kTime);
    QStringList found = FileSearch::fileManagementSearchRespone(search);
    // Both lists are sorted, so the test does not depend on the order in which the search returns
    // files.
    found.sort();
    pictures.sort();
    EXPECT_EQ(found, pictures);
    search.fileKind = 1;
    EXPECT_EQ(FileSearch::fileManagementSearchRespone(search).size(), 3);
}

TEST_F(FileNaming, ConversionsAndNamesReadBack)
{
    // The index's times are local, as the names are; a stamp is the moment.
    const QDateTime newYear(QDate(2024, 1, 1), QTime(0, 0));
    const quint64 us = FileSearch::changeQDateTimeToQuint64(newYear);
    // The stamp is in microseconds and lies half a second before the moment. Reading it back
    // rounds to the nearest second, with a half going up, so the value still returns as midnight.
    EXPECT_EQ(us, quint64(newYear.toSecsSinceEpoch()) * 1000000 - 500000);
    const QDateTime back = FileSearch::changeQuint64ToTime(us);
    EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back.date(), newYear.date());
    EXPECT_EQ(back.time(), newYear.time());
    // The stamp plus 999999 is 499999 microseconds after midnight and rounds down; one microsecond
    // more is exactly half a second and rounds up to 00:00:01.
    EXPECT_EQ(FileSearch::changeQuint64ToTime(us + 999999).time(), QTime(0, 0, 0)) << "just below half a second";
    EXPECT_EQ(FileSearch::changeQuint64ToTime(us + 1000000).time(), QTime(0, 0, 1)) << "half a second";
    // The player's play times are UTC texts.
    const QDateTime noonUtc(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    // QDateTime compares moments, so a local and a UTC value can be equal; the time spec therefore
    // needs its own check on the next line.
    EXPECT_EQ(FileSearch::playTimeToLocal(QStringLiteral("2024-07-01 12:00:00")), noonUtc);
    EXPECT_EQ(FileSearch::playTimeToLocal(QStringLiteral("2024-07-01 12:00:00")).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(FileSearch::localToPlayTime(noonUtc.toLocalTime()), QStringLiteral("2024-07-01 12:00:00"));
    for (const char* bad : {"", "2024-07-01", "2024-13-01 12:00:00", "2024-07-01 25:00:00", "yesterday noon"})
        EXPECT_FALSE(FileSearch::playTimeToLocal(QString::fromLatin1(bad)).isValid()) << bad;

    // Around every daylight-saving change of this computer's zone (none
    // under UTC; the time-zone stage runs a zone with them): each stamp
    // reads as the C library's local time of it and back as itself, also
    // in the hour a change skips or repeats.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto changes = zone.transitions(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                                          QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC));
    for (const QTimeZone::OffsetData& change : changes) {
        // Takes 13 samples for each change, every 15 minutes from 90 minutes before to 90 minutes
        // after it.
        for (qint64 d = -5400; d <= 5400; d += 900) {
            const qint64 secs = change.atUtc.toSecsSinceEpoch() + d;
            const time_t t = time_t(secs);
            std::tm tm{};
            localtime_r(&t, &tm);
            char want[32];
            std::strftime(want, sizeof want, "%Y%m%d %H:%M:%S", &tm);
            const QDateTime local = FileSearch::changeQuint64ToTime(quint64(secs) * 1000000);
            EXPECT_EQ(local.toString(QStringLiteral("yyyyMMdd hh:mm:ss")), QString::fromLatin1(want)) << secs;
            // In a repeated hour two moments share one local text. The value must therefore keep
            // the offset it was made with, or the way back would land an hour off.
            EXPECT_EQ(FileSearch::changeQDateTimeToQuint64(local), quint64(secs) * 1000000 - 500000) << secs;
            const QString play = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            EXPECT_EQ(FileSearch::playTimeToLocal(play).toSecsSinceEpoch(), secs) << play.toStdString();
            EXPECT_EQ(FileSearch::localToPlayTime(local), play);
        }
    }

    const QString rf = touch(record() + QStringLiteral("/Alarm Record/20240305/12_6_Gate 1_20240305080910.rf"));
    EXPECT_EQ(FileSearch::getFileInfo(rf), QStringLiteral("Type:Alarm Record\nTime:2024-03-05 08:09:10\nPath:") +
                                               QFileInfo(rf).absolutePath() + QLatin1Char('\n') +
                                               LoadStringFromID(794) +
                                               QStringLiteral("12_6_Gate 1_20240305080910.rf\nSharding:false"));
    EXPECT_FALSE(LoadStringFromID(794).startsWith(QStringLiteral("[T")));
    // 17 is not a number from the type table, and the file lies outside the type folders.
    EXPECT_TRUE(FileSearch::getFileInfo(touch(roots.path() + "/12_17_x_20240305080910.rf"))
                    .startsWith(QStringLiteral("Type:UNKNOWN_TYPE\n")));
    EXPECT_EQ(FileSearch::getFileInfo(roots.path() + "/none.rf"), QString());

    const QString played = touch(record() + QStringLiteral("/Manual Record/20240305/12_1_Gate 1_20240305080910.rf"));
    // The snapshot goes to the capture root as type 0. It keeps the record's own stamp and adds
    // the play time, whose digits are taken over without a zone conversion.
    EXPECT_EQ(FileSearch::getLocalCaptureFileName(played, QStringLiteral("2024-03-05 08:10:00")),
              capture() + QStringLiteral("/Manual Capture/20240305/12_0_Gate 1_20240305080910_20240305081000.png"));
    // A name with a start-end span is treated differently: the play time replaces the whole span.
    const QString span = touch(record() + QStringLiteral("/Download Record/20240305/12_8_Gate_20240305080910-20240305090000.mp4"));
    EXPECT_EQ(QFileInfo(FileSearch::getLocalCaptureFileName(span, QStringLiteral("2024-03-05 08:10:00"))).fileName(),
              QStringLiteral("12_0_Gate_20240305081000.png"));
    EXPECT_EQ(FileSearch::getLocalCaptureFileName(roots.path() + "/none.rf", QStringLiteral("2024-03-05 08:10:00")),
              QString());
    EXPECT_EQ(FileSearch::getRecordSnapName(QStringLiteral("/v/a_b.rf"), false), QStringLiteral("/v/a_b.png"));
    EXPECT_TRUE(FileSearch::IsRecordFile(QStringLiteral("a.MP4")));
    EXPECT_FALSE(FileSearch::IsPictureFile(QStringLiteral("picture")));
    EXPECT_EQ(FileSearch::captureFilter(), QStringLiteral("*.jpg *.png *.bmp *.tiff "));
    EXPECT_EQ(FileSearch::recordFilter(), QStringLiteral("*.rf *.mp4 *.avi *.lf "));

    char field[8];
    // The fill without a zero byte makes the check meaningful: of the 8 bytes, 7 take text and the
    // last must be the terminator, or reading the field as a string would run past its end.
    std::memset(field, 'z', sizeof field);
    FileSearch::QMemcpy(field, QStringLiteral("abcdefghij"), 8);
    EXPECT_EQ(QByteArray(field), QByteArray("abcdefg"));
}

// One set of files serves all the searches, and each file that must be left out breaks a single
// rule. The time comes from the file name, not the folder: 20240306000000 is refused although it
// lies in the folder of 5 March.
TEST_F(FileNaming, SearchWalksDayFoldersByNameTimeChannelAndSize)
{
    const QString m = record() + QStringLiteral("/Manual Record/");
    const QString p = capture() + QStringLiteral("/Manual Capture/");
    touch(m + "20240305/12_1_a_20240305080000.mp4", 20480);
    touch(m + "20240305/12_1_a_20240305080001.mp4", 20479);   // too small
    touch(m + "20240305/13_1_a_20240305080002.mp4", 20480);   // another channel
    touch(m + "20240305/12_1_a_20240305235959.mp4", 20480);   // the end, inclusive
    touch(m + "20240305/12_1_a_20240306000000.mp4", 20480);   // after the end
    touch(m + "20240305/12_1_a_20240305080003.png", 20480);   // not a record
    touch(m + "2024-03-05/12_1_a_20240305080004.mp4", 20480); // not a day folder
    touch(m + "tmp/12_1_a_20240305080005.mp4", 20480);
    touch(m + "12_1_a_20240305080006.mp4", 20480);            // in the type folder
    touch(record() + "/12_1_a_20240305080007.mp4", 20480);   // in the root
    touch(record() + "/Alarm Record/20240305/12_6_a_20240305-090000.mp4", 20480);
    // A name that does not start with a number counts as channel 0. At 10 bytes this picture also
    // shows that the size limit of records does not apply to pictures.
    touch(p + "20240305/abc_20240305080910.png");             // channel 0
    touch(p + "20240305/12_0_b_20240305-080911.png");         // hyphenated time
    touch(capture() + "/Alarm Capture/20240305/12_7_b_20240305080912.jpg");

    ZTFileSearch search;
    search.channelCount = 1;
    search.channelIds[0] = 12;
    search.startTime = packed(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    search.endTime = packed(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    // Sets all three filters on every call, since the search object is shared and would otherwise
    // keep the values of the call before.
    auto names = [&](qint32 searchIn, qint32 typeFilter, qint32 kind) {
        search.searchIn = searchIn;
        search.typeFilter = typeFilter;
        search.fileKind = kind;
        QStringList out;
        for (const QString& f : FileSearch::fileManagementSearchRespone(search))
            out << QFileInfo(f).fileName();
        out.sort();
        return out;
    };
    EXPECT_EQ(names(0, 1, 1), (QStringList{"12_1_a_20240305080000.mp4", "12_1_a_20240305235959.mp4"}));
    // Type filter 0 takes all type folders, 1 the manual, 2 the download and 3 the alarm ones. The
    // alarm record also has a hyphen between date and time, which must be understood.
    EXPECT_EQ(names(0, 0, 1), (QStringList{"12_1_a_20240305080000.mp4", "12_1_a_20240305235959.mp4",
                                           "12_6_a_20240305-090000.mp4"}));
    EXPECT_EQ(names(0, 3, 1), (QStringList{"12_6_a_20240305-090000.mp4"}));
    // With searchIn 1 the channel list works the other way round: files of channels not listed are
    // returned, so channel 12 is left out and 13 found.
    EXPECT_EQ(names(1, 1, 1), (QStringList{"13_1_a_20240305080002.mp4"}));
    EXPECT_EQ(names(0, 0, 0), (QStringList{"12_0_b_20240305-080911.png", "12_7_b_20240305080912.jpg"}));
    EXPECT_EQ(names(1, 1, 0), (QStringList{"abc_20240305080910.png"}));
    EXPECT_TRUE(names(0, 2, 0).isEmpty()) << "no download pictures";
    EXPECT_TRUE(names(0, 0, 5).isEmpty());
    // Unlike generateFilePath, the search must not create a root that is not there.
    store()->setValue(QStringLiteral("file/video"), roots.path() + QStringLiteral("/missing"));
    EXPECT_TRUE(names(0, 0, 1).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(roots.path() + QStringLiteral("/missing"))) << "nothing is made";
}
