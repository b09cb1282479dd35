// An alarm log search that matches a few thousand of 200 000 rows (below
// the cap of 4000), through the search job on the "Alarm" worker and the
// event that brings the records to the main thread, against the sqlite3
// tool running the same statement on the same file. Runs interleave; the
// best of each counts. Last line: one JSON object; "ratio" is tool time /
// search time.
#include "databasework.h"
#include "qlogevent.h"
#include "ztalarmlogtable.h"
#include "ztchanneldata.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRows = 200000;
constexpr int kRuns = 7;
const QDateTime kStart(QDate(2026, 1, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2026, 12, 31), QTime(23, 59, 59));

QString templatePath()
{
    const QByteArray env = qgetenv("ZT_APP_DIR");
    const QString app = env.isEmpty() ? QCoreApplication::applicationDirPath() + "/../app" : QString::fromLocal8Bit(env);
    return QDir(app).filePath("Alarm.db");
}

bool tool(const QString& path, const QString& sql, QByteArray* out = nullptr)
{
    QProcess p;
    p.start("sqlite3", {path, sql});
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Takes the records of one search and counts them.
class Receiver : public QObject
{
public:
    int records = -1;

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() != QlogEvent::kType)
            return;
        auto* le = static_cast<QlogEvent*>(e);
        // As the log page does: take the rows and make the first page's
        // records (counted in the search's time).
        if (ZtLogRowsPtr rows = le->takeRows()) {
            records = rows->size();
            for (int i = 0; i < std::min(records, 30); ++i)
                delete rows->make(i);
            return;
        }
        const QList<ZTLogBaseClass*> logs = le->takeLogs();
        records = logs.size();
        qDeleteAll(logs);
    }
};

void quietInfo(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietInfo);
    if (!QFile::exists(templatePath()) || QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        std::fprintf(stderr, "needs %s and the sqlite3 tool\n", qPrintable(templatePath()));
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Alarm.db");
    QFile::copy(templatePath(), path);
    // 100 channels in 10 groups, eight alarm kinds, a row every 150 s.
    if (!tool(path, QString("INSERT INTO TAlarmLog (UserID, GroupID, GroupDeviceID, GroupChannelID, HappenTime, LogType, "
                            "Content, Comment) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "SELECT 1, (i % 100) / 10 + 1, (i % 100) / 10 + 1, i % 100 + 1, "
                            "strftime('%Y-%m-%d %H:%M:%S', 1767225600 + i * 150, 'unixepoch'), "
                            "(i / 100) % 8 + 3, (i / 100) % 8 + 3, '' FROM n;")
                        .arg(kRows - 1))) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        return 1;
    }
    DataBaseWrap* w = DataBaseWrap::getSqlDB("Alarm");
    w->setDBpath(path);
    if (!w->isDBOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }

    // Motion on twelve channels of two groups: 12 x 2000 rows / 8 kinds.
    std::vector<ztChannelData*> owned;
    QList<ztChannelData*> channels;
    for (int c = 1; c <= 12; ++c) {
        auto* ch = new ztChannelData;
        ch->m_id = quint64(c);
        ch->m_groupId = quint64((c - 1) / 10 + 1);
        owned.push_back(ch);
        channels << ch;
    }
    ZTAlarmLogTable table;
    ZTUser user; // the rows' operator, asked for by name
    user.ID = 1;
    const QString sql = table.constructQueryString(&user, channels, ZTAlarmLog::Alarm_Motion, kStart, kEnd);
    QByteArray out;
    tool(path, sql, &out);
    const int expected = int(out.count('\n'));
    if (expected <= 1000 || expected >= ZTAlarmLogTable::kMaxRecords) {
        std::fprintf(stderr, "the search matches %d rows\n", expected);
        return 1;
    }

    double best = 1e300, bestTool = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        if (!tool(path, sql))
            return 1;
        bestTool = std::min(bestTool, t.nsecsElapsed() / 1e6);

        Receiver r;
        t.restart();
        table.getAlarmLogs(&user, channels, false, ZTAlarmLog::Alarm_Motion, kStart, kEnd, &r);
        while (r.records < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (r.records != expected) {
            std::fprintf(stderr, "the search gave %d records, the tool %d rows\n", r.records, expected);
            return 1;
        }
    }
    DataBaseWrap::releaseDB("Alarm");
    for (ztChannelData* c : owned)
        delete c;
    std::printf("rows %d, matched %d\n", kRows, expected);
    std::printf("sqlite3 tool, same statement: %.1f ms\n", bestTool);
    std::printf("search job and event:         %.1f ms\n", best);
    double load[1] = {-1};
    ::getloadavg(load, 1);
    const double ratio = bestTool / best;
    std::printf("{\"rows\": %d, \"matched\": %d, \"sqlite3_tool_ms\": %.1f, \"search_ms\": %.1f, \"ratio\": %.3f, "
                "\"goal\": 0.5, \"met\": %s, \"load_average\": %.1f, \"cores\": %d}\n",
                kRows, expected, bestTool, best, ratio, ratio >= 0.5 ? "true" : "false", load[0],
                QThread::idealThreadCount());
    std::fflush(stdout);
    return ratio >= 0.5 ? 0 : 2;
}
