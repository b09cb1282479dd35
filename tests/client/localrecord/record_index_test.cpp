// The record file index of scheduled recording on a real "Local" database:
// rows at open in the day table of the file's folder, times at close (local
// time, as the names and folders; old rows of UTC converted once), the
// collected stops, deletes, the disk manager's oldest-table queries and the
// searches of local playback, read back with sqlite3.
#include "local_record_fixture.h"
#include "local_record_receivers.h"

#include "databasework.h"
#include "filesearch.h"
#include "repairrecfile.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalrecordfileinfosmng.h"

#include "ZTPlay.h"
#include "zt_av_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>

using zt_fake::IndexEventReceiver;

namespace {

const QDateTime kOpen(QDate(2024, 3, 5), QTime(8, 0, 0));

// The player's stamp of a local moment: the rows read it back as that local time.
quint64 us(const QDateTime& local, qint64 extraUs = 0)
{
    return quint64(local.toSecsSinceEpoch()) * 1000000 + quint64(extraUs);
}

} // namespace

class RecordIndex : public LocalRecordTest
{
protected:
    ZTLocalRecordFileInfosMng index;
};

TEST_F(RecordIndex, RowAtOpenInTheDayTableOfItsFolderAndTimesAtClose)
{
    setNow(kOpen);
    ztChannelData* ch = channel(41, &owner);
    const QString path = file(QStringLiteral("20240305"), QStringLiteral("41_0_Gate_20240305080000.rf"));
    ZTLocalRecordFileInfo* row = index.addRecordFile(ch, path);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->ID, 0u);
    EXPECT_EQ(index.openFile(41).tableName, QStringLiteral("TLocalRecordFileInfo_20240305"));
    EXPECT_EQ(sql(QStringLiteral("select group_concat(name, ',') from pragma_table_info('TLocalRecordFileInfo_20240305');")),
              QStringLiteral("ID,GroupDevId,ChannelId,filePath,SaveTime,StartTime,EndTime,Factory,SaveStartTime"));
    EXPECT_EQ(sql(QStringLiteral("select ChannelId, filePath, SaveTime is null, StartTime is null, EndTime is null, "
                                 "SaveStartTime from TLocalRecordFileInfo_20240305;")),
              dbTimes(QStringLiteral("41|%1|1|1|1|20240305 08:00:00")).arg(path));
    ASSERT_TRUE(index.hasOpenFile(41));

    // Closed after midnight: the row stays in its folder's table. Half a
    // second is rounded up, just below it down.
    setNow(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 7)));
    index.updateVideoTimes(ch, us(kOpen, 499999), us(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 5)), 500000));
    EXPECT_FALSE(index.hasOpenFile(41));
    EXPECT_EQ(sql(QStringLiteral("select StartTime, EndTime, SaveTime from TLocalRecordFileInfo_20240305 where ID = %1;")
                      .arg(row->ID)),
              dbTimes(QStringLiteral("20240305 08:00:00|20240306 00:00:06|20240306 00:00:07")));
    EXPECT_EQ(tables(), QStringList{QStringLiteral("TLocalRecordFileInfo_20240305")});

    // A second close finds no entry and writes nothing.
    index.updateVideoTimes(ch, us(kOpen), us(kOpen));
    EXPECT_EQ(sql(QStringLiteral("select EndTime from TLocalRecordFileInfo_20240305;")),
              dbTimes(QStringLiteral("20240306 00:00:06")));
    EXPECT_EQ(index.addRecordFile(nullptr, path), nullptr);
    delete row;
}

TEST_F(RecordIndex, ASecondOpenReplacesTheEntryAndTheFirstRowStaysWithoutTimes)
{
    setNow(kOpen);
    ztChannelData* ch = channel(7, &owner);
    ZTLocalRecordFileInfo* first = index.addRecordFile(ch, file(QStringLiteral("20240305"), QStringLiteral("a.rf")));
    ZTLocalRecordFileInfo* second = index.addRecordFile(ch, file(QStringLiteral("20240305"), QStringLiteral("b.rf")));
    EXPECT_EQ(index.openFile(7).ID, second->ID);
    index.updateVideoTimes(ch, kOpen, kOpen.addSecs(60));
    EXPECT_EQ(sql(QStringLiteral("select ID, EndTime from TLocalRecordFileInfo_20240305 order by ID;")),
              dbTimes(QStringLiteral("%1|\n%2|20240305 08:01:00")).arg(first->ID).arg(second->ID));
    delete first;
    delete second;
}

TEST_F(RecordIndex, CollectedStopsGoInOneBatchAndAFailingRowDoesNotStopTheOthers)
{
    setNow(kOpen);
    QList<ztChannelData*> chs{channel(1, &owner), channel(2, &owner), channel(3, &owner)};
    QList<ZTLocalRecordFileInfo*> rows;
    rows << index.addRecordFile(chs[0], file(QStringLiteral("20240304"), QStringLiteral("1.rf")));
    rows << index.addRecordFile(chs[1], file(QStringLiteral("20240306"), QStringLiteral("2.rf")));
    rows << index.addRecordFile(chs[2], file(QStringLiteral("20240305"), QStringLiteral("3.rf")));
    // The middle row's table goes away before the batch: its update fails.
    sql(QStringLiteral("drop table TLocalRecordFileInfo_20240306;"));

    for (ztChannelData* c : chs)
        index.addStopFiles(c, kOpen, kOpen.addSecs(30));
    EXPECT_EQ(index.stopListSize(), 3);
    // A close before the batch finds no entry: the collected times are kept.
    index.updateVideoTimes(chs[0], kOpen, kOpen.addSecs(99));
    index.saveStopFile();
    EXPECT_EQ(index.stopListSize(), 0);
    EXPECT_EQ(sql(QStringLiteral("select EndTime from TLocalRecordFileInfo_20240304 union all select EndTime from "
                                 "TLocalRecordFileInfo_20240305;")),
              dbTimes(QStringLiteral("20240305 08:00:30\n20240305 08:00:30")));
    index.saveStopFile();
    qDeleteAll(rows);
}

TEST_F(RecordIndex, DeletesByIdAndOfEmptiedTables)
{
    setNow(kOpen);
    ztChannelData* ch = channel(5, &owner);
    QList<quint64> ids;
    QString path;
    for (int i = 0; i < 3; ++i) {
        path = file(QStringLiteral("20240301"), QStringLiteral("%1.rf").arg(i));
        ZTLocalRecordFileInfo* r = index.addRecordFile(ch, path);
        ids << r->ID;
        delete r;
    }
    QList<quint64> none;
    EXPECT_FALSE(index.delRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240301"), none));
    QList<quint64> two{ids[0], ids[2]};
    EXPECT_TRUE(index.delRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240301"), two));
    EXPECT_EQ(sql(QStringLiteral("select ID from TLocalRecordFileInfo_20240301;")), QString::number(ids[1]));
    EXPECT_FALSE(index.delTableByPath(path)) << "one row left";
    QList<quint64> last{ids[1]};
    EXPECT_TRUE(index.delRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240301"), last));
    EXPECT_TRUE(index.delTableByPath(path));
    EXPECT_TRUE(tables().isEmpty());
    QList<quint64> again{ids[1]};
    EXPECT_FALSE(index.delRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240301"), again)) << "no table";
    // A dropped day that records again gets its table back.
    ZTLocalRecordFileInfo* r = index.addRecordFile(ch, path);
    EXPECT_NE(r->ID, 0u);
    delete r;
}

TEST_F(RecordIndex, OutdatedRuleAtItsBoundaries)
{
    setNow(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    struct Case {
        QString table;
        int days;
        bool outdated;
    } cases[] = {
        {QStringLiteral("TLocalRecordFileInfo_20240301"), 30, true},
        {QStringLiteral("TLocalRecordFileInfo_20240302"), 30, false},
        {QStringLiteral("TLocalRecordFileInfo_20240331"), 0, true},
        {QStringLiteral("TLocalRecordFileInfo_19990101"), -1, false},
        {QStringLiteral("TLocalRecordFileInfo_20241399"), 30, true},
        {QString(), 0, false},
    };
    for (Case& c : cases) {
        QDate day;
        EXPECT_EQ(ZTLocalRecordFileInfoTable::bOutdateTable(day, c.table, c.days), c.outdated) << c.table.toStdString();
    }
}

TEST_F(RecordIndex, OldestTableQueries)
{
    setNow(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    ztChannelData* ch = channel(9, &owner);
    for (const QString& day : {QStringLiteral("20240210"), QStringLiteral("20240220"), QStringLiteral("20240301")})
        delete index.addRecordFile(ch, file(day, QStringLiteral("a.rf")));
    // The undated base table of older files never counts.
    sql(QStringLiteral("create table TLocalRecordFileInfo (ID INTEGER);"));
    setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));

    QList<ZTLocalRecordFileInfo*> rows;
    EXPECT_EQ(index.getOldestRecordFile(rows, 30), QStringLiteral("TLocalRecordFileInfo_20240210"));
    EXPECT_TRUE(rows.isEmpty()) << "not 30 days old yet";
    EXPECT_EQ(index.getOldestRecordFile(rows, 0), QStringLiteral("TLocalRecordFileInfo_20240210"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->filePath.contains(QStringLiteral("/20240210/")));
    qDeleteAll(rows);
    rows.clear();

    // On the given disks only: "/" lets every absolute path pass.
    EXPECT_EQ(index.getOldestRecordFile(rows, 14, {QStringLiteral("D")}), QString());
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(index.getOldestRecordFile(rows, 14, {QStringLiteral("/")}), QStringLiteral("TLocalRecordFileInfo_20240210"));
    EXPECT_EQ(rows.size(), 1);
    qDeleteAll(rows);
    rows.clear();
    index.delTableByName(QStringLiteral("TLocalRecordFileInfo_20240210"));
    EXPECT_EQ(index.getOldestRecordFile(rows, 14, {QStringLiteral("/")}), QStringLiteral("TLocalRecordFileInfo_20240220"));
    qDeleteAll(rows);
}

TEST_F(RecordIndex, MonthMaskFromScheduledAndAlarmTablesAcrossTwoMonths)
{
    setNow(kOpen);
    ztChannelData* ch = channel(12, &owner);
    ztChannelData* other = channel(13, &owner);
    // Each file opened on its folder's day.
    for (const QString& day : {QStringLiteral("20240201"), QStringLiteral("20240229"), QStringLiteral("20240331")}) {
        setNow(QDateTime(QDate::fromString(day, QStringLiteral("yyyyMMdd")), QTime(8, 0)));
        delete index.addRecordFile(ch, file(day, QStringLiteral("a.rf")));
    }
    setNow(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    delete index.addRecordFile(other, file(QStringLiteral("20240310"), QStringLiteral("b.rf")));
    ZTLocalAlarmRecordFileInfoTable alarms;
    auto* alarm = new ZTLocalRecordFileInfo;
    alarm->ChannelId = 12;
    alarm->filePath = file(QStringLiteral("20240315"), QStringLiteral("c.mp4"));
    alarm->StartTime = QDateTime(QDate(2024, 3, 15), QTime(8, 0));
    EXPECT_TRUE(alarms.addRecordFile(alarm));
    delete alarm;

    IndexEventReceiver receiver;
    ZTLocalRecordFileInfoTable table;
    table.searchRecByMon(12, QDate(2024, 2, 15), QDate(2024, 3, 31), &receiver);
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
    EXPECT_EQ(receiver.events[0].type, 1048);
    EXPECT_EQ(receiver.events[0].first, 12u);
    EXPECT_TRUE(receiver.events[0].selfAsUser);
    // 29 February, 15 and 31 March; not 1 February (before the range).
    EXPECT_EQ(receiver.events[0].second, (1u << 28) | (1u << 14) | (1u << 30));
}

// A span searches the tables of its days and of the days beside them (a
// file opened before midnight, or under another zone), and keeps what lies
// in the span; a part still being written (no times yet) comes along
// incomplete, for the caller to read how far it is written.
TEST_F(RecordIndex, DaySearchDropsMissingFilesAndRowsOutsideTheSpanAndKeepsOpenParts)
{
    ztChannelData* ch = channel(3, &owner);
    struct Row {
        QTime open, close;
        bool closed, keepFile;
    } rows[] = {
        {QTime(23, 0), QTime(23, 30), true, true},   // found
        {QTime(22, 0), QTime(22, 30), true, true},   // opened before the span
        {QTime(23, 40), QTime(23, 50), false, true}, // being written
        {QTime(23, 10), QTime(23, 20), true, false}, // file deleted
    };
    QStringList found;
    for (const Row& r : rows) {
        setNow(QDateTime(QDate(2024, 3, 5), r.open));
        const QString path = file(QStringLiteral("20240305"), r.open.toString(QStringLiteral("hhmm")) + ".rf");
        delete index.addRecordFile(ch, path);
        if (r.closed) {
            setNow(QDateTime(QDate(2024, 3, 5), r.close));
            index.updateVideoTimes(ch, QDateTime(QDate(2024, 3, 5), r.open), QDateTime(QDate(2024, 3, 5), r.close));
        }
        if (!r.keepFile)
            QFile::remove(path);
    }
    // The next day's table.
    setNow(QDateTime(QDate(2024, 3, 6), QTime(0, 10)));
    delete index.addRecordFile(ch, file(QStringLiteral("20240306"), QStringLiteral("next.rf")));
    index.updateVideoTimes(ch, QDateTime(QDate(2024, 3, 6), QTime(0, 0)), QDateTime(QDate(2024, 3, 6), QTime(0, 5)));

    IndexEventReceiver receiver;
    QList<ZTLocalRecordFileInfo*> got;
    ZTLocalRecordFileInfoTable table;
    ASSERT_TRUE(table.searchRecByDay(3, QDateTime(QDate(2024, 3, 5), QTime(23, 0)),
                                     QDateTime(QDate(2024, 3, 6), QTime(1, 0)), &receiver, got));
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
    EXPECT_EQ(receiver.events[0].type, 1047);
    EXPECT_EQ(receiver.events[0].first, 3u);
    QStringList seen;
    for (const ZTLocalRecordFileInfo* r : got)
        seen << QFileInfo(r->filePath).fileName() + (r->complete ? QStringLiteral(" complete") : QStringLiteral(" open")) +
                    (r->StartTime.isNull() ? QString() : QLatin1Char(' ') + r->StartTime.toString(QStringLiteral("hh:mm")));
    seen.sort();
    EXPECT_EQ(seen, QStringList({QStringLiteral("2300.rf complete 23:00"), QStringLiteral("2340.rf open"),
                                 QStringLiteral("next.rf complete 00:00")}));
    qDeleteAll(got);
    got.clear();
    EXPECT_FALSE(table.searchRecByDay(3, QDateTime(QDate(2024, 3, 10), QTime(0, 0)),
                                      QDateTime(QDate(2024, 3, 10), QTime(23, 0)), &receiver, got));
    clienttest::waitFor([] { return false; }, 100);
    EXPECT_EQ(receiver.events.size(), 1) << "no event for a day without a table";
}

TEST_F(RecordIndex, AFolderThatIsNotADayGetsNoRowAndRunsNoStatement)
{
    setNow(kOpen);
    ztChannelData* ch = channel(4, &owner);
    for (const QString& folder : {QStringLiteral("2024'0305"), QStringLiteral("x; DROP TABLE TLocalRecordStrategy"),
                                  QStringLiteral("2024030"), QStringLiteral("202403051")}) {
        ZTLocalRecordFileInfo* row = index.addRecordFile(ch, file(folder, QStringLiteral("a.rf")));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ID, 0u) << folder.toStdString();
        EXPECT_FALSE(index.hasOpenFile(4));
        delete row;
        ZTLocalAlarmRecordFileInfoTable alarms;
        ZTLocalRecordFileInfo alarm;
        alarm.filePath = records.path() + "/" + folder + "/a.mp4";
        EXPECT_FALSE(alarms.addRecordFile(&alarm));
    }
    EXPECT_EQ(tables(QStringLiteral("TLocal")), QStringList({QStringLiteral("TLocalManualRecordFileInfo"),
                                     QStringLiteral("TLocalRecordSchedule"), QStringLiteral("TLocalRecordStrategy")}));
}

// A database from before the rows kept local time: its schedule rows hold
// the frames' UTC, its save times and alarm rows local time. The first start
// takes each earlier basis once, with its mark, in transactions: a failure
// keeps every row as it was and the next start tries again; a second start
// changes nothing. Every time ends on UTC; rows without times stay.
TEST_F(RecordIndex, OldRowsEndOnUtcOnceAndAFailedConversionKeepsThemAll)
{
    auto utcOf = [](const char* local) {
        return QDateTime::fromString(QLatin1String(local), ZTLocalRecordFileInfo::timeFormat())
            .toUTC()
            .toString(ZTLocalRecordFileInfo::timeFormat());
    };
    const QString columns = QStringLiteral("(ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupDevId INTEGER, ChannelId INTEGER, "
                                           "filePath TEXT, SaveTime TEXT, StartTime TEXT, EndTime TEXT, Factory INTEGER, "
                                           "SaveStartTime TEXT)");
    // The second day holds Europe's change to summer time (01:00 UTC).
    sql(QStringLiteral("CREATE TABLE TLocalRecordFileInfo_20240305 %1;"
                       "CREATE TABLE TLocalRecordFileInfo_20240331 %1;"
                       "INSERT INTO TLocalRecordFileInfo_20240305 VALUES (1, 1, 5, '/r/20240305/5_0_a_20240305080000.rf', "
                       "'20240305 09:00:01', '20240305 08:00:00', '20240305 09:00:00', 0, '20240305 08:00:00');"
                       "INSERT INTO TLocalRecordFileInfo_20240305 VALUES (2, 1, 6, '/r/20240305/6_0_b_20240305090000.rf', "
                       "NULL, NULL, NULL, 0, '20240305 09:00:00');"
                       "INSERT INTO TLocalRecordFileInfo_20240331 VALUES (1, 1, 5, '/r/20240331/5_0_a_20240331005950.rf', "
                       "'20240331 01:00:11', '20240331 00:59:50', '20240331 01:00:10', 0, '20240331 00:59:50');"
                       "CREATE TABLE TLocalAlarmRecordFileInfo_20240305 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "GroupDevId INTEGER, ChannelId INTEGER, filePath TEXT, StartTime TEXT, EndTime TEXT, "
                       "Factory INTEGER, AlarmType INTEGER);"
                       "INSERT INTO TLocalAlarmRecordFileInfo_20240305 VALUES (1, 1, 5, '/r/a.mp4', '20240305 08:00:00', "
                       "'20240305 08:00:30', 0, 1);"
                       // The mark cannot be written: the whole conversion must go.
                       "CREATE TABLE TLocalRecordTimeBasis (Basis TEXT NOT NULL);"
                       "CREATE TRIGGER refuse BEFORE INSERT ON TLocalRecordTimeBasis BEGIN SELECT RAISE(ABORT, 'full'); END;")
            .arg(columns));
    const QString before = QStringLiteral("20240305 08:00:00|20240305 09:00:00\n|\n20240331 00:59:50|20240331 01:00:10");
    auto rows = [this] {
        return sql(QStringLiteral("select StartTime, EndTime from TLocalRecordFileInfo_20240305 union all "
                                  "select StartTime, EndTime from TLocalRecordFileInfo_20240331;"));
    };
    auto adopt = [] {
        bool ok = false;
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec(
            [&ok](ztDataBase* db) { ok = ZTLocalRecordFileInfoTable::adoptLocalTimes(db); });
        return ok;
    };
    ASSERT_EQ(rows(), before);
    EXPECT_FALSE(adopt());
    EXPECT_EQ(rows(), before) << "nothing converted without the mark";
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordTimeBasis;")), QStringLiteral("0"));

    sql(QStringLiteral("DROP TRIGGER refuse;"));
    EXPECT_TRUE(adopt());
    const QString after = before;
    EXPECT_EQ(rows(), after) << "the frames' UTC, back on UTC";
    EXPECT_EQ(sql(QStringLiteral("select group_concat(Basis, ',') from TLocalRecordTimeBasis;")),
              QStringLiteral("local clips,local,utc"));
    EXPECT_EQ(sql(QStringLiteral("select SaveTime, SaveStartTime from TLocalRecordFileInfo_20240305 where ID = 1;")),
              utcOf("20240305 09:00:01") + QLatin1Char('|') + utcOf("20240305 08:00:00"))
        << "the save times were local";
    EXPECT_EQ(sql(QStringLiteral("select StartTime, EndTime from TLocalAlarmRecordFileInfo_20240305;")),
              utcOf("20240305 08:00:00") + QLatin1Char('|') + utcOf("20240305 08:00:30"));
    // Read through the index: the moment the file was recorded.
    ZTLocalRecordFileInfo row;
    ZTLocalRecordFileInfoTable().getRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240305"), 1, row);
    EXPECT_EQ(row.StartTime, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(FileSearch::changeQDateTimeToQuint64(row.StartTime),
              quint64(QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC).toSecsSinceEpoch()) * 1000000 - 500000)
        << "the player gets the file's own stamps";

    EXPECT_TRUE(adopt()) << "a second start";
    EXPECT_EQ(rows(), after) << "converted once only";
}

// Clips recorded from local playback by earlier builds: their manual rows
// hold the player's UTC wall clock. The first start reads the clip's own
// first frame and converts such a row to local time once, with the mark
// "local clips"; a clip row already local, a live manual recording's row and
// a clip whose file is gone stay as they were. A failed mark keeps them all.
// Checked with the sqlcipher tool on the template's copy.
TEST_F(RecordIndex, OldLocalPlaybackClipRowsBecomeLocalTimeOnce)
{
    const QDateTime begin(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
    const auto writeClip = [&](const QString& path) {
        const zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 160, 120, 100, 25);
        const auto frames = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, 4.0),
                                               quint64(begin.toSecsSinceEpoch()) * 1000000ull);
        void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
        ASSERT_NE(f, nullptr);
        for (const auto& fr : frames)
            ZTPlayInputRecordFile(f, reinterpret_cast<const __ZT_FRAME_S__*>(fr.data()), int(fr.size()));
        ZTPlayDestroyRecordFile(f);
    };
    const QString text = QStringLiteral("yyyyMMdd hh:mm:ss");
    const QString utcStart = begin.toString(text), utcEnd = begin.addSecs(4).toString(text);
    const QString localStart = begin.toLocalTime().toString(text), localEnd = begin.addSecs(4).toLocalTime().toString(text);
    const QString oldClip = file(QStringLiteral("20240305"), QStringLiteral("7_3_Gate_20240305080000.rf"), 0);
    const QString newClip = file(QStringLiteral("20240305"), QStringLiteral("7_3_Gate_20240305080000_001.rf"), 0);
    const QString live = file(QStringLiteral("20240305"), QStringLiteral("7_1_Gate_20240305080000.rf"), 0);
    for (const QString& path : {oldClip, newClip, live})
        ASSERT_NO_FATAL_FAILURE(writeClip(path));
    const QString gone = records.path() + QStringLiteral("/Manual Record/20240305/7_3_Gate_20240305070000.rf");
    sql(QStringLiteral("INSERT INTO TLocalManualRecordFileInfo (ID, GroupDevId, ChannelId, filePath, StartTime, EndTime, "
                       "Factory) VALUES (1, 1, 7, '%1', '%2', '%3', 0), (2, 1, 7, '%4', '%5', '%6', 0), "
                       "(3, 1, 7, '%7', '%2', '%3', 0), (4, 1, 7, '%8', '20240305 07:00:00', '20240305 07:00:04', 0), "
                       "(5, 1, 7, '%1', NULL, NULL, 0);"
                       "CREATE TABLE IF NOT EXISTS TLocalRecordTimeBasis (Basis TEXT NOT NULL);"
                       "CREATE TRIGGER refuse BEFORE INSERT ON TLocalRecordTimeBasis BEGIN SELECT RAISE(ABORT, 'full'); END;")
            .arg(oldClip, utcStart, utcEnd, newClip, localStart, localEnd, live, gone));
    const auto rows = [this] {
        int rc = -1;
        const QString out = local.sqlcipher(QStringLiteral("select ID, StartTime, EndTime from TLocalManualRecordFileInfo "
                                                           "order by ID;"),
                                            &rc);
        EXPECT_EQ(rc, 0) << out.toStdString();
        return out.trimmed();
    };
    const auto adopt = [] {
        bool ok = false;
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec(
            [&ok](ztDataBase* db) { ok = ZTLocalRecordFileInfoTable::adoptLocalClipTimes(db); });
        return ok;
    };
    const QString before = QStringLiteral("1|%1|%2\n2|%3|%4\n3|%1|%2\n4|20240305 07:00:00|20240305 07:00:04\n5||")
                               .arg(utcStart, utcEnd, localStart, localEnd);
    ASSERT_EQ(rows(), before);
    EXPECT_FALSE(adopt());
    EXPECT_EQ(rows(), before) << "nothing converted without the mark";

    sql(QStringLiteral("DROP TRIGGER refuse;"));
    EXPECT_TRUE(adopt());
    const QString after = QStringLiteral("1|%3|%4\n2|%3|%4\n3|%1|%2\n4|20240305 07:00:00|20240305 07:00:04\n5||")
                              .arg(utcStart, utcEnd, localStart, localEnd);
    EXPECT_EQ(rows(), after);
    EXPECT_EQ(local.sqlcipher(QStringLiteral("select group_concat(Basis) from TLocalRecordTimeBasis;")).trimmed(),
              QStringLiteral("local clips"));
    // Read back as the index reads it: the moment of the clip's first frame.
    EXPECT_EQ(ZTLocalRecordFileInfo::timeFromText(QVariant(utcStart)), begin);

    EXPECT_TRUE(adopt()) << "a second start";
    EXPECT_EQ(rows(), after) << "converted once only";
    // The start-up conversion runs every step: the local rows end on UTC,
    // the clips at their first frame's moment.
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec(
        [&ok](ztDataBase* db) { ok = ZTLocalRecordFileInfoTable::adoptLocalTimes(db); });
    EXPECT_TRUE(ok);
    const auto utcOf = [&text](const QString& local) {
        return QDateTime::fromString(local, text).toUTC().toString(text);
    };
    EXPECT_EQ(rows(), QStringLiteral("1|%1|%2\n2|%1|%2\n3|%3|%4\n4|%5|%6\n5||")
                          .arg(utcStart, utcEnd, utcOf(utcStart), utcOf(utcEnd), utcOf("20240305 07:00:00"),
                               utcOf("20240305 07:00:04")));
    EXPECT_EQ(local.sqlcipher(QStringLiteral("select group_concat(Basis, ',') from TLocalRecordTimeBasis order by rowid;"))
                  .trimmed(),
              QStringLiteral("local clips,local,utc"));
}

// A part the recorder is still writing: the day search finds it without
// times beside the closed parts of the same channel and day, and the
// playback window's repair reads it as far as it is written, also when it
// was opened the evening before the day searched.
TEST_F(RecordIndex, APartBeingWrittenIsFoundAndReadAsFarAsItIsWritten)
{
    const QDate day(2024, 3, 5);
    struct Case {
        const char* name;
        QDateTime open;
    };
    const Case cases[] = {
        {"opened that morning", QDateTime(day, QTime(8, 0, 0))},
        {"opened the evening before", QDateTime(day.addDays(-1), QTime(23, 59, 58))},
    };
    quint64 id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime begin = c.open;
        ztChannelData* ch = channel(++id, &owner);
        // A closed part earlier on the day searched, and one the day before.
        QList<QDateTime> closed{QDateTime(day, QTime(6, 0, 0)), QDateTime(day.addDays(-1), QTime(6, 0, 0))};
        for (const QDateTime& at : closed) {
            setNow(at);
            delete index.addRecordFile(
                ch, file(at.toString("yyyyMMdd"), QStringLiteral("%1_Gate_%2.rf").arg(id).arg(at.toString("yyyyMMddhhmmss"))));
            setNow(at.addSecs(1801));
            index.updateVideoTimes(ch, us(at), us(at.addSecs(1800)));
        }
        const QString path = file(begin.toString("yyyyMMdd"),
                                  QStringLiteral("%1_Gate_%2.rf").arg(id).arg(begin.toString("yyyyMMddhhmmss")), 0);
        const zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 160, 120, 100, 25);
        const auto frames = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, 4.0),
                                               quint64(begin.toSecsSinceEpoch()) * 1000000ull);
        void* writer = ZTPlayCreateRecordFile(path.toUtf8().constData());
        ASSERT_NE(writer, nullptr);
        for (const auto& fr : frames)
            ZTPlayInputRecordFile(writer, reinterpret_cast<const __ZT_FRAME_S__*>(fr.data()), int(fr.size()));
        setNow(begin);
        delete index.addRecordFile(ch, path);

        IndexEventReceiver receiver;
        QList<ZTLocalRecordFileInfo*> got;
        QDateTime from(day, QTime(0, 0)), to(day, QTime(23, 59, 59));
        ASSERT_TRUE(ZTLocalRecordFileInfoTable().searchRecByDay(id, from, to, &receiver, got));
        ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
        ASSERT_EQ(got.size(), 2) << "the closed part of the day and the part being written";
        const auto open = std::find_if(got.begin(), got.end(), [&](ZTLocalRecordFileInfo* r) { return r->filePath == path; });
        ASSERT_NE(open, got.end());
        const auto other = std::find_if(got.begin(), got.end(), [&](ZTLocalRecordFileInfo* r) { return r->filePath != path; });
        ASSERT_NE(other, got.end());
        EXPECT_FALSE((*open)->complete);
        EXPECT_TRUE((*other)->complete);
        EXPECT_EQ((*other)->StartTime, closed.first());
        repairRecFile repair(nullptr);
        bool ready = false;
        QObject::connect(&repair, &repairRecFile::sendRepairFishToUI, [&ready] { ready = true; });
        repair.repairFile(got, from, to);
        ASSERT_TRUE(clienttest::waitFor([&] { return ready; }, 20000));
        EXPECT_TRUE((*open)->complete) << "it holds some of the day";
        EXPECT_EQ((*open)->StartTime, begin);
        EXPECT_GE((*open)->EndTime, begin.addSecs(3)) << (*open)->EndTime.toString().toStdString();
        EXPECT_LE((*open)->EndTime, begin.addSecs(4));
        EXPECT_TRUE((*other)->complete);
        EXPECT_EQ((*other)->EndTime, closed.first().addSecs(1800)) << "a closed part keeps its times";
        repair.stopRepairFile();
        qDeleteAll(got);
        ZTPlayDestroyRecordFile(writer);
    }
}

namespace {
constexpr char kChildDb[] = "ZT_INDEX_CHILD_DB";
constexpr char kChildParts[] = "ZT_INDEX_CHILD_PARTS";
constexpr char kChildFolder[] = "ZT_INDEX_CHILD_FOLDER";
constexpr char kChildAlarms[] = "ZT_INDEX_CHILD_ALARMS";
} // namespace

// Started by the zone test below in a process of its own under another
// zone: records parts into that index as the recorder does (day folders and
// names of its local time, rows through the record file index), after the
// start's conversion of the index.
TEST(RecordIndexChild, DISABLED_RecordsUnderItsOwnZone)
{
    const QString db = qEnvironmentVariable(kChildDb);
    if (db.isEmpty())
        GTEST_SKIP() << "run by RecordIndex.RowsWrittenUnderOneZoneReadAsTheSameMomentsUnderAnother";
    DataBaseWrap* local = DataBaseWrap::getSqlDB(QStringLiteral("Local"));
    local->setDBpath(db);
    ASSERT_TRUE(local->isDBOpen());
    bool adopted = false;
    local->sendSqlexec([&](ztDataBase* d) { adopted = ZTLocalRecordFileInfoTable::adoptLocalTimes(d); });
    ASSERT_TRUE(adopted);
    QObject owner;
    auto* ch = new ztChannelData(&owner);
    ch->m_id = 21;
    ZTLocalRecordFileInfosMng index;
    for (const QString& part : qEnvironmentVariable(kChildParts).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(part.section(QLatin1Char('-'), 0, 0).toLongLong());
        const QDateTime end = QDateTime::fromMSecsSinceEpoch(part.section(QLatin1Char('-'), 1, 1).toLongLong());
        const QString folder = qEnvironmentVariable(kChildFolder) + QLatin1Char('/') +
                               start.toString(QStringLiteral("yyyyMMdd"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/21_Gate_") + start.toString(QStringLiteral("yyyyMMddHHmmss")) +
                             QStringLiteral(".rf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ZtClock::setClock([start] { return start; });
        delete index.addRecordFile(ch, path);
        ZtClock::setClock([end] { return end.addSecs(1); });
        index.updateVideoTimes(ch, quint64(start.toMSecsSinceEpoch()) * 1000, quint64(end.toMSecsSinceEpoch()) * 1000);
    }
    // Alarm recordings as the alarm list makes them: the row at the start
    // on the client's clock, its end when the recording stops.
    ZTLocalAlarmRecordFileInfoTable alarms;
    for (const QString& part : qEnvironmentVariable(kChildAlarms).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(part.section(QLatin1Char('-'), 0, 0).toLongLong());
        const QDateTime end = QDateTime::fromMSecsSinceEpoch(part.section(QLatin1Char('-'), 1, 1).toLongLong());
        const QString folder = qEnvironmentVariable(kChildFolder) + QStringLiteral("/Alarm Record/") +
                               start.toString(QStringLiteral("yyyyMMdd"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/21_Gate_") + start.toString(QStringLiteral("yyyyMMddHHmmss")) +
                             QStringLiteral(".mp4");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        auto* row = new ZTLocalRecordFileInfo;
        row->ChannelId = 21;
        row->GroupDevId = 2;
        row->filePath = path;
        row->AlarmType = 1;
        ZtClock::setClock([start] { return start; });
        row->StartTime = ZtClock::now();
        alarms.AddLocalManualRecordToList(row);
        ZtClock::setClock([end] { return end; });
        alarms.getChannelToDb(21);
    }
    ZtClock::setClock(nullptr);
    DataBaseWrap::releaseDB(QStringLiteral("Local"));
}

// One index, two runs, two zones: parts recorded under New York (one on a
// plain day, two in the hour its change back from summer time repeats) are
// read under this process's zone at the moments they were recorded, shown at
// this zone's hours, found by the local day they fall on here, and in
// recording order.
TEST_F(RecordIndex, RowsWrittenUnderOneZoneReadAsTheSameMomentsUnderAnother)
{
    const QDateTime plain(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);
    const QDateTime first(QDate(2026, 11, 1), QTime(5, 40), Qt::UTC);  // 01:40 summer time there
    const QDateTime second(QDate(2026, 11, 1), QTime(6, 5), Qt::UTC);  // 01:05 standard time there
    const QList<QPair<QDateTime, QDateTime>> parts{
        {plain, plain.addSecs(1800)}, {first, first.addSecs(900)}, {second, second.addSecs(900)}};
    QStringList spec;
    for (const auto& p : parts)
        spec << QStringLiteral("%1-%2").arg(p.first.toMSecsSinceEpoch()).arg(p.second.toMSecsSinceEpoch());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("America/New_York"));
    env.insert(QLatin1String(kChildDb), local.path());
    env.insert(QLatin1String(kChildParts), spec.join(QLatin1Char(';')));
    env.insert(QLatin1String(kChildFolder), records.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecordIndexChild.DISABLED_RecordsUnderItsOwnZone"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(tables(), QStringList({QStringLiteral("TLocalRecordFileInfo_20260305"),
                                     QStringLiteral("TLocalRecordFileInfo_20261101")}))
        << "the day folders of New York's dates";

    // This run's start: the index is converted already, nothing changes.
    bool adopted = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec(
        [&](ztDataBase* d) { adopted = ZTLocalRecordFileInfoTable::adoptLocalTimes(d); });
    ASSERT_TRUE(adopted);

    struct Day {
        QDateTime at;
        QList<QPair<QDateTime, QDateTime>> want;
    } days[] = {{plain, {parts.at(0)}}, {first, {parts.at(1), parts.at(2)}}};
    for (const Day& d : days) {
        const QDate day = d.at.toLocalTime().date();
        IndexEventReceiver receiver;
        QList<ZTLocalRecordFileInfo*> got;
        ASSERT_TRUE(ZTLocalRecordFileInfoTable().searchRecByDay(21, QDateTime(day, QTime(0, 0)),
                                                                QDateTime(day, QTime(23, 59, 59)), &receiver, got))
            << day.toString().toStdString();
        ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
        std::sort(got.begin(), got.end(),
                  [](const ZTLocalRecordFileInfo* a, const ZTLocalRecordFileInfo* b) { return a->ID < b->ID; });
        ASSERT_EQ(got.size(), d.want.size()) << day.toString().toStdString();
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i]->complete);
            EXPECT_EQ(got[i]->StartTime, d.want.at(i).first) << got[i]->StartTime.toString().toStdString();
            EXPECT_EQ(got[i]->EndTime, d.want.at(i).second) << got[i]->EndTime.toString().toStdString();
            // Shown at this zone's hours.
            EXPECT_EQ(got[i]->StartTime.toString(QStringLiteral("hh:mm")),
                      d.want.at(i).first.toLocalTime().toString(QStringLiteral("hh:mm")));
        }
        qDeleteAll(got);
    }
    // The index's own order is the order of recording.
    EXPECT_EQ(sql(QStringLiteral("select group_concat(ID, ',') from (select ID from TLocalRecordFileInfo_20261101 "
                                 "order by StartTime);")),
              QStringLiteral("1,2"));
}

// Alarm recordings made under New York, searched under this process's zone:
// each is on the local day it happened here, whichever day's table holds
// it, and the month marks those days only. 03:00 UTC on 5 March is the
// evening of the 4th in New York and the 5th here; 23:30 UTC on the 5th is
// the 6th in Sydney.
TEST_F(RecordIndex, AlarmsRecordedUnderOneZoneAreOnTheDayTheyHappenedUnderAnother)
{
    const QDateTime early(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC);
    const QDateTime late(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC);
    const QList<QPair<QDateTime, QDateTime>> parts{{early, early.addSecs(30)}, {late, late.addSecs(30)}};
    QStringList spec;
    for (const auto& p : parts)
        spec << QStringLiteral("%1-%2").arg(p.first.toMSecsSinceEpoch()).arg(p.second.toMSecsSinceEpoch());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("America/New_York"));
    env.insert(QLatin1String(kChildDb), local.path());
    env.insert(QLatin1String(kChildAlarms), spec.join(QLatin1Char(';')));
    env.insert(QLatin1String(kChildFolder), records.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecordIndexChild.DISABLED_RecordsUnderItsOwnZone"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(tables(QStringLiteral("TLocalAlarmRecordFileInfo_")),
              QStringList({QStringLiteral("TLocalAlarmRecordFileInfo_20260304"),
                           QStringLiteral("TLocalAlarmRecordFileInfo_20260305")}))
        << "the day folders of New York's dates";

    ZTLocalAlarmRecordFileInfoTable alarms;
    quint32 wantMask = 0;
    for (const auto& p : parts)
        wantMask |= 1u << (p.first.toLocalTime().date().day() - 1);
    for (const QDate& day : {QDate(2026, 3, 4), QDate(2026, 3, 5), QDate(2026, 3, 6)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        IndexEventReceiver receiver;
        QList<ZTLocalRecordFileInfo*> got;
        ASSERT_TRUE(alarms.searchRecByDay({1}, 21, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)),
                                          &receiver, got));
        ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
        QList<QDateTime> starts;
        for (ZTLocalRecordFileInfo* r : got)
            starts << r->StartTime;
        std::sort(starts.begin(), starts.end());
        QList<QDateTime> want;
        for (const auto& p : parts)
            if (p.first.toLocalTime().date() == day)
                want << p.first.toLocalTime();
        EXPECT_EQ(starts, want) << "found " << starts.size() << ", wanted " << want.size();
        for (ZTLocalRecordFileInfo* r : got)
            EXPECT_EQ(r->StartTime.toLocalTime().date(), day) << "shown at this zone's date";
        qDeleteAll(got);
    }
    IndexEventReceiver month;
    ZTLocalRecordFileInfoTable().searchRecByMon(21, QDate(2026, 3, 1), QDate(2026, 3, 31), &month);
    ASSERT_TRUE(clienttest::waitFor([&] { return month.events.size() == 1; }));
    EXPECT_EQ(month.events[0].second, wantMask) << "the days that hold a recording, and no other";
}
