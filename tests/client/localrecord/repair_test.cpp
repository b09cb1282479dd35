// The record index repair through the real player: writers of private, AVI
// and MP4 files (FFmpeg-made H.264 and H.265, written through the player's
// record-file exports) are killed with SIGKILL; the next start gives their
// rows the files' times, in whichever day table they are, and a local
// playback window's period repair changes only its own rows.
#include "local_record_fixture.h"
#include "local_record_receivers.h"

#include "repairrecfile.h"
#include "ztlocalrecordfileinfosmng.h"

#include "ZTPlay.h"
#include "zt_av_fixture.h"

#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalmanualrecordfileinfotable.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

QDateTime wall(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s));
}

// Six seconds of 25 pictures a second, with G.711 sound, from `start`; a
// short one is two and a half seconds of small pictures.
Frames recording(zt_test::Codec codec, const QDateTime& start, bool shortOne = false)
{
    const zt_test::MediaSpec v =
        shortOne ? zt_test::media_spec(codec, 160, 120, 63, 25) : zt_test::media_spec(codec, 320, 240, 150, 25);
    return zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, shortOne ? 2.5 : 6.0),
                              quint64(start.toSecsSinceEpoch()) * 1000000ull);
}

// Seconds of media ffprobe reads in a file, -1 when it cannot read it.
double probeSeconds(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double d = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? d : -1;
}

// A child writes every frame through the player and is killed before it
// could close the file.
void writeAndKill(const QString& path, const Frames& frames)
{
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const QByteArray file = path.toUtf8();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(done[0]);
        void* f = ZTPlayCreateRecordFile(file.constData());
        if (!f)
            ::_exit(3);
        for (const auto& fr : frames)
            ZTPlayInputRecordFile(f, reinterpret_cast<const __ZT_FRAME_S__*>(fr.data()), int(fr.size()));
        const char one = 1;
        (void)!::write(done[1], &one, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(done[1]);
    char c = 0;
    const ssize_t n = ::read(done[0], &c, 1);
    ::close(done[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(n, 1) << "the writer ended early";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The file as the crash left it: last written at `when` (local time).
void setWritten(const QString& path, const QDateTime& when)
{
    struct utimbuf t;
    t.actime = t.modtime = time_t(when.toSecsSinceEpoch());
    ::utime(path.toUtf8().constData(), &t);
}

struct Signals {
    QMutex lock;
    QStringList seen;
    void add(const QString& s)
    {
        QMutexLocker l(&lock);
        seen << s;
    }
    QStringList all()
    {
        QMutexLocker l(&lock);
        return seen;
    }
};

} // namespace

class IndexRepair : public LocalRecordTest
{
protected:
    ZTLocalRecordFileInfosMng index;

    void listen(repairRecFile& r, Signals& s)
    {
        QObject::connect(&r, &repairRecFile::repairNullFsCount, &owner,
                         [&s](int n) { s.add(QStringLiteral("count:%1").arg(n)); });
        QObject::connect(&r, &repairRecFile::repairCurNullFsNumber, &owner,
                         [&s](int n) { s.add(QStringLiteral("cur:%1").arg(n)); });
        QObject::connect(&r, &repairRecFile::sendRepairFishToUI, &owner, [&s] { s.add(QStringLiteral("done")); });
    }
    // A row opened at `open` (local) for a file of the day folder.
    quint64 open(quint64 channelId, const QString& day, const QString& name, const QDateTime& at, QString& path,
                 qint64 size = 16)
    {
        setNow(at);
        path = file(day, name, size);
        ZTLocalRecordFileInfo* row = index.addRecordFile(channel(channelId, &owner), path);
        const quint64 id = row->ID;
        delete row;
        return id;
    }
    QString times(const QString& day, quint64 id)
    {
        return sql(QStringLiteral("select StartTime, EndTime, SaveTime from TLocalRecordFileInfo_%1 where ID = %2;")
                       .arg(day)
                       .arg(id));
    }
};

TEST_F(IndexRepair, NoDayTableEndsAtOnce)
{
    repairRecFile r;
    Signals s;
    listen(r, s);
    r.repairLocalRecFiles();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.all().contains(QStringLiteral("done")); }));
    EXPECT_EQ(s.all(), QStringList{QStringLiteral("done")});
}

TEST_F(IndexRepair, KilledRecordingsGetTheirFilesTimesInTheirOwnDayTables)
{
    struct Case {
        QString day, name;
        zt_test::Codec codec;
        QDateTime frames; // first frame, local time (as the name says)
        int kind = 0;
        bool shortOne = false;
        quint64 id = 0;
        quint64 channel = 0;
        QString path{};
        Frames written{};
    };
    // kind: 0 a scheduled recording's row, 1 an alarm recording's, 2 a manual one's.
    Case cases[] = {
        {"20240305", "1_0_a_20240305100000.rf", zt_test::Codec::H264, wall(5, 10, 0)},
        {"20240305", "2_0_b_20240305110000.avi", zt_test::Codec::H265, wall(5, 11, 0)},
        {"20240306", "3_0_c_20240306080000.mp4", zt_test::Codec::H264, wall(6, 8, 0)},
        {"20240306", "4_0_d_20240306083000.mp4", zt_test::Codec::H265, wall(6, 8, 30)},
        // Far below 100 KB: repaired as well, and readable by others after.
        {"20240306", "5_0_e_20240306084000.mp4", zt_test::Codec::H264, wall(6, 8, 40), 0, true},
        {"20240306", "6_0_f_20240306085000.mp4", zt_test::Codec::H264, wall(6, 8, 50), 1},
        {"20240306", "7_0_g_20240306085500.mp4", zt_test::Codec::H265, wall(6, 8, 55), 2},
    };
    ZTLocalAlarmRecordFileInfoTable alarms;
    ZTLocalManualRecordFileInfoTable manual;
    quint64 channelId = 1;
    for (Case& c : cases) {
        c.channel = channelId++;
        if (c.kind == 0) {
            c.id = open(c.channel, c.day, c.name, c.frames, c.path, 0);
        } else {
            // Their rows are written as they start, without an end.
            setNow(c.frames);
            c.path = file(c.day, c.name, 0);
            auto* row = new ZTLocalRecordFileInfo;
            row->ChannelId = c.channel;
            row->filePath = c.path;
            if (c.kind == 1)
                alarms.AddLocalManualRecordToList(row);
            else
                manual.AddLocalManualRecordToList(row);
            c.id = row->ID;
            ASSERT_NE(c.id, 0u) << c.name.toStdString();
        }
        c.written = recording(c.codec, c.frames, c.shortOne);
        ASSERT_FALSE(c.written.empty()) << "ffmpeg made the stream";
        writeAndKill(c.path, c.written);
        setWritten(c.path, c.frames.addSecs(c.shortOne ? 2 : 6));
    }
    // The crash: nothing else ever closed the alarm and manual rows.
    alarms.pendingRecords.clear();
    manual.pendingRecords.clear();
    // Little on disk (the room its writer left before its interim index is
    // a hole), and other players read it already, before the repair.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(cases[4].path).constData(), &st), 0);
    EXPECT_LT(st.st_blocks * 512, 100 * 1024);
    EXPECT_GT(probeSeconds(cases[4].path), 0) << "cut: readable by other players before the repair";
    // Not repaired: a file the player cannot read and another maker's file.
    QString junk, hik;
    const quint64 junkId = open(9, "20240306", "9_0_j_20240306090000.rf", QDateTime(QDate(2024, 3, 6), QTime(9, 0)), junk,
                                200 * 1024);
    const quint64 hikId = open(10, "20240306", "10_0_h_20240306090000_hik.mp4", QDateTime(QDate(2024, 3, 6), QTime(9, 0)),
                               hik, 200 * 1024);

    repairRecFile r;
    Signals s;
    listen(r, s);
    setNow(QDateTime(QDate(2024, 3, 7), QTime(7, 0)));
    r.repairLocalRecFiles();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.all().contains(QStringLiteral("done")); }, 60000));
    EXPECT_EQ(s.all(), (QStringList{"count:8", "cur:1", "cur:2", "cur:3", "cur:4", "cur:5", "cur:6", "cur:7", "done"}));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString rowTable = c.kind == 0 ? QStringLiteral("TLocalRecordFileInfo_") + c.day
                              : c.kind == 1 ? QStringLiteral("TLocalAlarmRecordFileInfo_") + c.day
                                            : QStringLiteral("TLocalManualRecordFileInfo");
        const QStringList got =
            sql(QStringLiteral("select StartTime, EndTime, %1 from %2 where ID = %3;")
                    .arg(c.kind == 0 ? QStringLiteral("SaveTime") : QStringLiteral("''"), rowTable)
                    .arg(c.id))
                .split(QLatin1Char('|'));
        ASSERT_EQ(got.size(), 3) << c.name.toStdString();
        EXPECT_EQ(ZTLocalRecordFileInfo::timeFromText(got[0]), c.frames) << c.name.toStdString();
        // The row's start (UTC) is the moment of its file's name and day
        // folder (local time), in any zone.
        const QString named = c.name.section(QLatin1Char('_'), 3).left(14);
        const QDateTime start = ZTLocalRecordFileInfo::timeFromText(got[0]);
        EXPECT_EQ(start.toString(QStringLiteral("yyyyMMddhhmmss")), named) << c.name.toStdString();
        EXPECT_EQ(start.toString(QStringLiteral("yyyyMMdd")), c.day);
        // The last picture is at 5.96 s (2.48 s); an MP4 may lose its last second.
        const int length = c.shortOne ? 2 : 6;
        const QDateTime end = ZTLocalRecordFileInfo::timeFromText(got[1]);
        const QDateTime first(c.frames.date(), c.frames.time());
        EXPECT_LE(end, first.addSecs(length)) << c.name.toStdString() << " " << got[1].toStdString();
        EXPECT_GE(end, first.addSecs(c.name.endsWith(".mp4") ? length - 2 : length - 1))
            << c.name.toStdString() << " " << got[1].toStdString();
        if (c.name.endsWith(".mp4")) {
            EXPECT_GT(probeSeconds(c.path), 0.5) << "readable by other players once repaired";
        }
        if (c.kind != 0)
            continue;
        EXPECT_EQ(ZTLocalRecordFileInfo::timeFromText(got[2]), c.frames.addSecs(length)) << "the file's last write";

        // Its own day's search finds it.
        zt_fake::IndexEventReceiver receiver;
        QList<ZTLocalRecordFileInfo*> rows;
        const QDate day = QDate::fromString(c.day, QStringLiteral("yyyyMMdd"));
        ZTLocalRecordFileInfoTable table;
        ASSERT_TRUE(table.searchRecByDay(c.channel, QDateTime(day, QTime(0, 0)),
                                         QDateTime(day, QTime(23, 59, 59)), &receiver, rows));
        ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
        ASSERT_EQ(rows.size(), 1) << c.name.toStdString();
        EXPECT_EQ(rows[0]->filePath, c.path);
        qDeleteAll(rows);
    }
    for (quint64 id : {junkId, hikId})
        EXPECT_EQ(times("20240306", id), QStringLiteral("||")) << id;

    // A second start finds only the unreadable file.
    Signals again;
    listen(r, again);
    r.repairLocalRecFiles();
    ASSERT_TRUE(clienttest::waitFor([&] { return again.all().contains(QStringLiteral("done")); }, 60000));
    EXPECT_EQ(again.all(), (QStringList{"count:1", "done"}));
}

// An alarm and a manual recording the player split on its own (the size
// limit, or a resume after a full disk: "<name>_<time>.<ext>" beside it): at
// their end each part gets its row with its own range, the first file's row
// ending with its file.
TEST_F(IndexRepair, AlarmAndManualRecordingsSplitByThePlayerGetARowPerPart)
{
    const auto write = [](const QString& path, const Frames& frames) {
        void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
        ASSERT_NE(f, nullptr);
        for (const auto& fr : frames)
            ZTPlayInputRecordFile(f, reinterpret_cast<const __ZT_FRAME_S__*>(fr.data()), int(fr.size()));
        ZTPlayDestroyRecordFile(f);
    };
    ZTLocalAlarmRecordFileInfoTable alarms;
    ZTLocalManualRecordFileInfoTable manual;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind == 1 ? "alarm" : "manual");
        const QDateTime start = wall(6, 9 + kind, 0);
        setNow(start);
        const QString name = QStringLiteral("%1_0_s_%2.mp4").arg(kind).arg(start.toString(QStringLiteral("yyyyMMddhhmmss")));
        const QString path = file(QStringLiteral("20240306"), name, 0);
        const QString part = path.left(path.size() - 4) + start.addSecs(6).toString(QStringLiteral("_yyyy-MM-dd-hh-mm-ss")) +
                             QStringLiteral(".mp4");
        auto* row = new ZTLocalRecordFileInfo;
        row->ChannelId = quint64(20 + kind);
        row->filePath = path;
        row->StartTime = start;
        kind == 1 ? alarms.AddLocalManualRecordToList(row) : manual.AddLocalManualRecordToList(row);
        write(path, recording(zt_test::Codec::H264, start));
        write(part, recording(zt_test::Codec::H264, start.addSecs(6)));
        setNow(start.addSecs(13));
        if (kind == 1)
            alarms.getChannelToDb(quint64(21));
        else
            manual.getChannelToDb(quint64(22), start.addSecs(13));
        const QString table = kind == 1 ? QStringLiteral("TLocalAlarmRecordFileInfo_20240306")
                                        : QStringLiteral("TLocalManualRecordFileInfo");
        const QStringList rows = sql(QStringLiteral("select filePath, StartTime, EndTime from %1 where ChannelId = %2 "
                                                    "order by ID;")
                                         .arg(table)
                                         .arg(20 + kind))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
        const QStringList first = rows.at(0).split(QLatin1Char('|')), second = rows.at(1).split(QLatin1Char('|'));
        EXPECT_EQ(first.at(0), path);
        EXPECT_EQ(first.at(1), ZTLocalRecordFileInfo::timeText(start));
        const QDateTime firstEnd = ZTLocalRecordFileInfo::timeFromText(first.at(2));
        EXPECT_GE(firstEnd, start.addSecs(4)) << "the first file's own end";
        EXPECT_LE(firstEnd, start.addSecs(6));
        EXPECT_EQ(second.at(0), part);
        EXPECT_EQ(second.at(1), ZTLocalRecordFileInfo::timeText(start.addSecs(6)));
        const QDateTime secondEnd = ZTLocalRecordFileInfo::timeFromText(second.at(2));
        EXPECT_GE(secondEnd, start.addSecs(10));
        EXPECT_LE(secondEnd, start.addSecs(12));
        EXPECT_GT(probeSeconds(part), 3.0);
    }
}

TEST_F(IndexRepair, PeriodRepairsChangeOnlyTheirCallersRowsAndEachEnds)
{
    QString path;
    const quint64 id = open(1, "20240305", "1_0_a_20240305100000.rf", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), path, 0);
    writeAndKill(path, recording(zt_test::Codec::H264, wall(5, 10, 0)));

    auto rowOf = [&](const QString& p) {
        auto* r = new ZTLocalRecordFileInfo;
        r->ID = id;
        r->filePath = p;
        return r;
    };
    QList<ZTLocalRecordFileInfo*> inside{rowOf(path)}, outside{rowOf(path), rowOf(path + "_dh.rf")};
    // Frames from 10:00:00 to 10:00:05 local time.
    QDateTime from1(QDate(2024, 3, 5), QTime(9, 59)), to1(QDate(2024, 3, 5), QTime(11, 0));
    QDateTime from2(QDate(2024, 3, 5), QTime(10, 0, 1)), to2(QDate(2024, 3, 5), QTime(11, 0));
    repairRecFile r;
    Signals s;
    listen(r, s);
    // The second asks while the first may still run: both end.
    r.repairFile(inside, from1, to1);
    r.repairFile(outside, from2, to2);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.all().count(QStringLiteral("done")) == 2; }, 60000));
    EXPECT_TRUE(inside[0]->complete);
    EXPECT_EQ(inside[0]->StartTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    EXPECT_GE(inside[0]->EndTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 5)));
    EXPECT_LE(inside[0]->EndTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 6)));
    EXPECT_TRUE(outside[0]->complete) << "begins before its span and holds some of it (as across midnight)";
    EXPECT_EQ(outside[0]->StartTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    EXPECT_TRUE(outside[1]->StartTime.isNull()) << "another maker's file is not read";
    EXPECT_EQ(times("20240305", id), QStringLiteral("||")) << "the table is not written";
    // A third after both have ended starts the worker again; a span after
    // the file's end holds none of it.
    QDateTime from3(QDate(2024, 3, 5), QTime(10, 1)), to3(QDate(2024, 3, 5), QTime(11, 0));
    outside[0]->complete = false;
    r.repairFile(outside, from3, to3);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.all().count(QStringLiteral("done")) == 3; }, 60000));
    EXPECT_FALSE(outside[0]->complete) << "ends before its span";
    qDeleteAll(inside);
    qDeleteAll(outside);
}
