// The statistics page through the real program against the simulator
// program: the home tile opens it, the cross-counting tab's tree checks a
// channel of the AI recorder, a monthly report of the month before is
// searched and shown, and its export, saved through the file dialog into a
// folder whose name holds a dot under a name with two, reads back in
// openpyxl with the recorder's own counts.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include "zt_devsim/face_statistics.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab, the data-analysis tile,
// the page's cross-counting button, the tab's tree rows (under its filter
// box), its report combo, the month and year of its date, its search and
// export buttons.
const QPoint kHomeTab(217, 28), kDataTile(homeTileX(19), 235), kFaceButton(24, 82), kCrossButton(24, 190), kRootArrow(74, 103),
    kRecorderArrow(95, 121), kFirstChannelBox(135, 139), kReportCombo(257, 632), kDateMonth(239, 719),
    kDateYear(212, 719), kSearch(191, 749), kExport(1229, 80);

QList<QPair<QString, QJsonObject>> ccRequests(const QString& file)
{
    QList<QPair<QString, QJsonObject>> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const QString path = r.value("path").toString();
        if (path.startsWith(QLatin1String("/API/AI/CCStatistics/")))
            out.append({path, QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object()});
    }
    return out;
}

} // namespace

TEST(ProgramStatistics, CrossCountsOfAPastMonthShownAndExported)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("statistics"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // The AI recorder has logged in over its HTTP API once it asked for its face groups.
    ASSERT_TRUE(waitPaced([&] { QFile l(log); return l.exists() && l.size() > 0; }, 90000)) << sim.log().right(2000).toStdString();
    x.click(kHomeTab);
    QThread::msleep(800);
    x.click(kDataTile);
    QThread::msleep(2500);
    // The tab's tree lists the recorder once it is an AI device (its
    // HTTP login done): coming back to the tab shows it.
    const QRect rootArrow(kRootArrow.x() - 5, kRootArrow.y() - 5, 10, 10);
    ASSERT_TRUE(waitPaced([&] {
        x.click(kFaceButton);
        QThread::msleep(500);
        x.click(kCrossButton);
        QThread::msleep(700);
        return rootArrow.width() * rootArrow.height() - pixelsNear(x.grab(), rootArrow, QColor(255, 255, 255)) > 3;
    }, 90000)) << describe(x, QStringLiteral("statistics-no-recorder"));
    // The tree shows the recorder's group and cameras once both are opened.
    x.click(kRootArrow);
    QThread::msleep(700);
    x.click(kRecorderArrow);
    QThread::msleep(700);
    const QRect firstCamera(150, 133, 160, 13);
    ASSERT_TRUE(waitPaced([&] {
        const QImage g = x.grab();
        return firstCamera.width() * firstCamera.height() - pixelsNear(g, firstCamera, QColor(255, 255, 255)) > 60;
    }, kWaitMs)) << describe(x, QStringLiteral("statistics-no-tree"));
    // Check the first camera, a monthly report, the month before today.
    x.click(kFirstChannelBox);
    QThread::msleep(500);
    x.click(kReportCombo);
    QThread::msleep(700);
    x.key("Down");
    x.key("Down");
    x.key("Return");
    QThread::msleep(500);
    // The month before today; in January, whose month field stops at 1, the
    // same month of last year.
    const bool january = QDate::currentDate().month() == 1;
    const QDate past = january ? QDate::currentDate().addYears(-1) : QDate::currentDate().addMonths(-1);
    x.click(january ? kDateYear : kDateMonth);
    QThread::msleep(300);
    x.key("Down");
    QThread::msleep(300);
    x.click(kSearch);
    ASSERT_TRUE(waitPaced([&] { return ccRequests(log).size() >= 2; }, kWaitMs))
        << describe(x, QStringLiteral("statistics-no-search"));
    const auto reqs = ccRequests(log);
    EXPECT_EQ(reqs[0].first, QStringLiteral("/API/AI/CCStatistics/Get"));
    EXPECT_EQ(reqs[1].first, QStringLiteral("/API/AI/CCStatistics/Set"));
    const QJsonObject info = reqs[1].second.value("data").toObject().value("channel_info").toObject();
    ASSERT_EQ(info.size(), 1);
    const QString key = info.keys().first();
    const QJsonObject q = info.value(key).toObject();
    EXPECT_EQ(q.value("report_type").toString(), QStringLiteral("Monthly report"));
    const QDate searched = QDate::fromString(q.value("search_date").toString(), QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(searched.isValid());
    EXPECT_EQ(searched.month(), past.month()) << "a past month";
    EXPECT_EQ(searched.year(), past.year());
    const std::vector<int> counts = zt_devsim::cc_statistics_report(
        key.toStdString(), q.value("cross_type").toString().toStdString(), "Monthly report",
        q.value("detection_type").toString().toStdString(), q.value("search_date").toString().toStdString());
    ASSERT_EQ(int(counts.size()), searched.daysInMonth());
    // The chart and the table fill the right side.
    const QRect right(330, 120, 900, 600);
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), right, QColor(214, 226, 236)) < right.width() * right.height() / 10; }, kWaitMs))
        << describe(x, QStringLiteral("statistics-no-table"));
    x.grab().save(outputDir() + QStringLiteral("/statistics-cross.png"));

    // Export through the file dialog: a folder with a dot, a name with two.
    const QString folder = f.home() + QStringLiteral("/cross.out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<unsigned long> before = windowIds(x);
    x.click(kExport);
    ASSERT_TRUE(waitPaced([&] { return windowIds(x).size() > before.size(); }, kWaitMs))
        << describe(x, QStringLiteral("statistics-no-dialog"));
    QThread::msleep(1000);
    x.type(folder + QStringLiteral("/report.2026.11"));
    x.key("Return");
    const QString saved = folder + QStringLiteral("/report.xlsx");
    ASSERT_TRUE(waitPaced([&] { return QFile::exists(saved); }, kWaitMs)) << describe(x, QStringLiteral("statistics-no-file"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                   "for r in ws.iter_rows(max_col=3):\n"
                                                   "  print('|'.join(type(c.value).__name__+':'+str(c.value) for c in r))\n"),
              saved});
    ASSERT_TRUE(py.waitForFinished(30000));
    if (py.exitCode() != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    QStringList want{QStringLiteral("str:NO|str:Time|str:Count")};
    for (int i = 0; i < int(counts.size()); ++i)
        want << QStringLiteral("int:%1|str:%2|int:%3")
                    .arg(i + 1)
                    .arg(QDate(searched.year(), searched.month(), i + 1).toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(counts[size_t(i)]);
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), want.join('\n').toStdString());
}
