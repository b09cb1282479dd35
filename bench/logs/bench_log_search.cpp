// The log page's search over a million system log rows: from the click on
// the search button to the first page drawn, against the sqlite3 tool
// running the same statement on the same file. Two searches: one sub type
// on one day (a few hundred rows) and every sub type over 36 days (a tenth
// of the rows). Runs interleave; the best of five counts. Last line: one
// JSON object; "ratio" is page time / tool time (goal: at most 1.5 each).
#include "../bench_client.h"
#include "../bench_process.h"
#include "databasework.h"
#include "model_servicelocator.h"
#include "ztdatetimeedit.h"
#include "ztlocallogsmodel.h"
#include "ztlog.h"
#include "ztlogpage.h"
#include "ztlogtypeinfo.h"
#include "ztsystemlogtable.h"
#include "ztuser.h"
#include "ztxpcombobox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 5;

bool tool(const QString& path, const QString& sql, QByteArray* out = nullptr)
{
    QProcess p;
    p.start("sqlite3", {path, sql});
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Search {
    const char* name = "";
    int subIndex = 0; // in the system log's sub type list
    QDateTime start, end;
    QString sql;
    int expected = 0;
    double bestTool = 1e300, bestPage = 1e300;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    useBenchHome(root);
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    if (!startClientIn(root))
        return 1;
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        std::fprintf(stderr, "needs the sqlite3 tool\n");
        return 1;
    }
    if (!copyClientDatabases(root))
        return 1;
    const QString alarmPath = root.filePath("Alarm.db");
    // One row every 31 s from 2025-01-01 (360 days), six sub types in turn,
    // written by the administrator (id 1).
    if (!tool(alarmPath, QString("INSERT INTO TSystemLog (UserID, HappenTime, LogType, Content, Comment) "
                                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "SELECT 1, strftime('%Y-%m-%d %H:%M:%S', 1735689600 + i * 31, 'unixepoch'), "
                                 "i % 6 + 1, 0, '' FROM n;")
                             .arg(kRows - 1))) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(alarmPath));
        return 1;
    }
    if (!openCopiedClientDatabases(root))
        return 1;
    startServices(true);

    auto* page = new ZTLogPage(nullptr);
    page->resize(1600, 900);
    page->show();
    auto* mainType = page->findChild<ZTXPComboBox*>("m_pComMainType");
    auto* subType = page->findChild<ZTXPComboBox*>("m_pComSubType");
    auto* start = page->findChild<ZtDateTimeEdit*>("m_pDateStart");
    auto* end = page->findChild<ZtDateTimeEdit*>("m_pDateEnd");
    auto* button = page->findChild<QPushButton*>("m_pBtnSearch");
    auto* view = page->findChild<QTableView*>("m_pTableLog");
    if (!mainType || !subType || !start || !end || !button || !view) {
        std::fprintf(stderr, "the log page lacks its named widgets\n");
        return 1;
    }
    mainType->setCurrentIndex(2);
    emit mainType->activated(2);
    const QList<ZTLogTypeInfo::Entry>& subs = ZTLogTypeInfo::getInstance()->systemList();
    // Index 0 is every sub type; the next one is a single sub type.
    if (subs.size() < 2 || subs.at(0).first != int(ZTSystemLog::System_All)) {
        std::fprintf(stderr, "unexpected system log sub types\n");
        return 1;
    }
    const QDate day0(2025, 1, 1);
    Search searches[2];
    searches[0].name = "selective";
    searches[0].subIndex = 1;
    searches[0].start = QDateTime(day0.addDays(100), QTime(0, 0));
    searches[0].end = QDateTime(day0.addDays(100), QTime(23, 59, 59));
    searches[1].name = "tenth";
    searches[1].subIndex = 0;
    searches[1].start = QDateTime(day0.addDays(100), QTime(0, 0));
    searches[1].end = QDateTime(day0.addDays(135), QTime(23, 59, 59));
    ZTSystemLogTable table;
    for (Search& s : searches) {
        start->setDateTime(s.start);
        end->setDateTime(s.end);
        // The page's own edits give the times, as a click would read them.
        s.sql = table.constructQueryString(nullptr, ZTSystemLog::SystemSubType(subs.at(s.subIndex).first),
                                           start->dateTime(), end->dateTime());
        QByteArray out;
        if (!tool(alarmPath, s.sql, &out)) {
            std::fprintf(stderr, "the tool refused: %s\n", qPrintable(s.sql));
            return 1;
        }
        s.expected = int(out.count('\n'));
    }

    for (int run = 0; run < kRuns; ++run) {
        for (Search& s : searches) {
            QElapsedTimer t;
            t.start();
            if (!tool(alarmPath, s.sql))
                return 1;
            s.bestTool = std::min(s.bestTool, t.nsecsElapsed() / 1e6);

            subType->setCurrentIndex(s.subIndex);
            emit subType->activated(s.subIndex);
            start->setDateTime(s.start);
            end->setDateTime(s.end);
            page->logModel()->setLogs({});
            QCoreApplication::processEvents();
            t.restart();
            button->click();
            while (page->logModel()->itemCount() == 0 && t.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            view->viewport()->repaint();
            const double ms = t.nsecsElapsed() / 1e6;
            if (page->logModel()->itemCount() != s.expected) {
                std::fprintf(stderr, "%s: the page found %d records, the tool %d rows\n", s.name,
                             page->logModel()->itemCount(), s.expected);
                return 1;
            }
            s.bestPage = std::min(s.bestPage, ms);
        }
    }
    bool met = true;
    std::printf("rows %d in TSystemLog\n", kRows);
    for (const Search& s : searches) {
        std::printf("%-9s %6d matched: sqlite3 tool %.1f ms, log page %.1f ms, ratio %.2f\n", s.name, s.expected,
                    s.bestTool, s.bestPage, s.bestPage / s.bestTool);
        met = met && s.bestPage <= 1.5 * s.bestTool;
    }
    std::printf("{\"rows\": %d", kRows);
    for (const Search& s : searches)
        std::printf(", \"%s\": {\"matched\": %d, \"sqlite3_tool_ms\": %.1f, \"page_ms\": %.1f, \"ratio\": %.3f}", s.name,
                    s.expected, s.bestTool, s.bestPage, s.bestPage / s.bestTool);
    std::printf(", \"goal\": 1.5, \"goal_met\": %s, \"load_average\": %.2f}\n", met ? "true" : "false",
                load_average());
    std::fflush(stdout);
    delete page;
    root.remove(); // _Exit skips its destructor
    // The registry's services are not torn down one by one: the process ends here.
    std::_Exit(met ? 0 : 2);
}
