// The people-counting statistics and group map through the real program
// against the simulator program: a month of every channel draws three pies
// and the bars, the line chart and the table switch, the export typed into
// the real file dialog reads back in openpyxl and as LibreOffice's CSV with
// the same integer figures; the group map shows a hotspot per counted
// camera, and one dragged in edit mode is saved in whole numbers near the
// drop while the camera without counts keeps its place.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab (the people-counting tile is
// found by its page kind), the page's first list entry, its group and
// statistics buttons.
const QPoint kHomeTab(217, 28), kRecorder(80, 85), kGroupButton(383, 79),
    kSearchButton(467, 79), kMapButton(739, 119);
// The statistics page: the channel list's check-all box, the report kind,
// Search, the line chart, table and export buttons; the map's edit button;
// the year of the date field.
const QPoint kCheckAll(293, 408), kReportKind(477, 647), kDateYear(437, 678), kSearch(410, 740), kLineButton(1158, 412),
    kTableButton(1200, 412), kExport(1242, 412), kEditButton(857, 154);

QList<QPair<QString, QJsonObject>> sceneRequests(const QString& file)
{
    QList<QPair<QString, QJsonObject>> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const QString path = r.value("path").toString();
        if (path.startsWith(QLatin1String("/API/AI/Scenario/CC/")))
            out.append({path.mid(20), QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object()});
    }
    return out;
}

QList<QJsonObject> bodies(const QString& file, const QString& op)
{
    QList<QJsonObject> out;
    for (const auto& r : sceneRequests(file))
        if (r.first == op)
            out << r.second.value("data").toObject();
    return out;
}

} // namespace

TEST(ProgramSceneStats, AMonthOfEveryChannelChartsExportsAndTheGroupMapSavesADrag)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("scenestats"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    const QRect list(12, 70, 250, 680);
    ASSERT_TRUE(openFromHome(x, kHomeTab, QPoint(homeTileX(20), 235), list, QStringLiteral("scenestats-no-page"), 100000));
    ASSERT_TRUE(waitPaced([&] {
        if (bodies(log, QStringLiteral("RealTime/Get")).isEmpty()) {
            x.click(kRecorder);
            QThread::msleep(1000);
        }
        return !bodies(log, QStringLiteral("Statistics/Set")).isEmpty();
    }, 90000)) << describe(x, QStringLiteral("scenestats-no-pick")) << sim.log().right(2000).toStdString();

    // Statistics: every channel, Month, search.
    x.click(kSearchButton);
    QThread::msleep(1500);
    const QRect channelList(284, 400, 250, 190);
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), channelList, QColor(0, 0, 0)) > 60; }, kWaitMs))
        << describe(x, QStringLiteral("scenestats-no-channels"));
    x.click(kCheckAll);
    QThread::msleep(400);
    x.click(kReportKind);
    QThread::msleep(700);
    x.key("Down");
    x.key("Down");
    x.key("Return");
    QThread::msleep(500);
    // A month of last year: the current one has only its days begun (on the
    // first of a month a single bar).
    x.click(kDateYear);
    QThread::msleep(300);
    x.key("Down");
    QThread::msleep(300);
    const int asked = bodies(log, QStringLiteral("Statistics/Set")).size();
    x.click(kSearch);
    QJsonObject month;
    ASSERT_TRUE(waitPaced([&] {
        for (const QJsonObject& b : bodies(log, QStringLiteral("Statistics/Set")).mid(asked))
            if (b.value("ReportType").toString() == QLatin1String("Month"))
                month = b;
        return !month.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-search"));
    EXPECT_EQ(month.value("Channels").toArray(), (QJsonArray{0, 1, 2, 3}));
    const QDate searched = QDate::fromString(month.value("Date").toString(), Qt::ISODate);
    ASSERT_TRUE(searched.isValid());
    EXPECT_EQ(searched.year(), QDate::currentDate().year() - 1) << describe(x, QStringLiteral("scenestats-date"));

    // Three pies with two slice colours or more, and the bars.
    const QRect pies[] = {{282, 140, 310, 220}, {610, 140, 310, 220}, {938, 140, 310, 220}};
    const QRect chart(560, 445, 690, 295);
    QImage bars;
    ASSERT_TRUE(waitPaced([&] {
        bars = x.grab();
        for (const QRect& p : pies)
            if (pixelsNear(bars, p, QColor(66, 233, 125)) < 500 || pixelsNear(bars, p, QColor(13, 142, 154)) < 500)
                return false;
        return pixelsNear(bars, chart, QColor(65, 240, 133)) > 300 && pixelsNear(bars, chart, QColor(88, 145, 231)) > 100;
    }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-charts"));
    bars.save(outputDir() + QStringLiteral("/scenestats-bars.png"));

    // The line chart (no bars), then the table (neither).
    x.click(kLineButton);
    QImage lines;
    ASSERT_TRUE(waitPaced([&] {
        lines = x.grab();
        return pixelsNear(lines, chart, QColor(65, 240, 133)) < 50 && lines.copy(chart) != bars.copy(chart);
    }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-lines"));
    lines.save(outputDir() + QStringLiteral("/scenestats-lines.png"));
    x.click(kTableButton);
    ASSERT_TRUE(waitPaced([&] {
        const QImage t = x.grab();
        return t.copy(chart) != lines.copy(chart) && pixelsNear(t, chart, QColor(255, 255, 255)) > 20000;
    }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-table"));

    // Export: a folder with a dot, a name with two.
    const QString folder = f.home() + QStringLiteral("/scene.out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<unsigned long> before = windowIds(x);
    x.click(kExport);
    ASSERT_TRUE(waitPaced([&] { return windowIds(x).size() > before.size(); }, kWaitMs))
        << describe(x, QStringLiteral("scenestats-no-dialog"));
    QThread::msleep(1000);
    x.type(folder + QStringLiteral("/counts.2026.12"));
    x.key("Return");
    const QString saved = folder + QStringLiteral("/counts.xlsx");
    ASSERT_TRUE(waitPaced([&] { return QFile::exists(saved); }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-file"));
    QThread::msleep(500);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                   "for r in ws.iter_rows(values_only=True):\n"
                                                   "  print('|'.join(type(v).__name__+':'+str(v) for v in r))\n"),
              saved});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), searched.daysInMonth() + 1) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.first(), QStringLiteral("str:Date|str:Enter|str:Stay|str:Exit"));
    int entered = 0;
    for (int d = 1; d <= searched.daysInMonth(); ++d) {
        const QStringList cells = rows.at(d).split('|');
        ASSERT_EQ(cells.size(), 4);
        // The day as the spreadsheet's date, not a text.
        EXPECT_EQ(cells.at(0), QStringLiteral("datetime:") + QDate(searched.year(), searched.month(), d).toString(Qt::ISODate) +
                                   QStringLiteral(" 00:00:00"));
        for (int c = 1; c < 4; ++c)
            EXPECT_TRUE(cells.at(c).startsWith(QLatin1String("int:"))) << cells.at(c).toStdString();
        entered += cells.at(1).mid(4).toInt();
    }
    EXPECT_GT(entered, 0);
    // LibreOffice reads the same figures.
    if (QFile::exists(QStringLiteral("/usr/bin/soffice"))) {
        QTemporaryDir profile(QStringLiteral("/tmp/zt-lo-XXXXXX"));
        ASSERT_TRUE(profile.isValid());
        QProcess lo;
        lo.setWorkingDirectory(folder);
        // Its own plain environment: none of the test's sanitizer or display settings.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), profile.path());
        lo.setProcessEnvironment(env);
        // In a session of its own, reading nothing: its launcher gives up otherwise.
        lo.start(QStringLiteral("/usr/bin/setsid"),
                 {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                  QStringLiteral("exec /usr/bin/soffice \"-env:UserInstallation=file://$1/lo\" --headless --convert-to csv "
                                 "--outdir \"$2\" \"$3\" </dev/null"),
                  QStringLiteral("sh"), profile.path(), folder, saved});
        ASSERT_TRUE(lo.waitForFinished(120000)) << lo.readAllStandardError().toStdString();
        QFile csv(folder + QStringLiteral("/counts.csv"));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), rows.size());
        for (int i = 1; i < rows.size(); ++i) {
            QStringList figures;
            for (const QString& cell : rows.at(i).split('|'))
                // A date as its format shows it.
                figures << (cell.startsWith(QLatin1String("datetime:")) ? cell.mid(9, 10) : cell.mid(cell.indexOf(':') + 1));
            EXPECT_EQ(lines.at(i).trimmed(), figures.join(','));
        }
    } else {
        ADD_FAILURE() << "libreoffice-calc-nogui is not installed";
    }

    // The group map: the picture with one hotspot per counted camera.
    x.click(kGroupButton);
    QThread::msleep(1500);
    x.click(kMapButton);
    // The picture (1920 by 1080 on the device) fills the map beside the
    // counts panel's third of the page: 640 by 360 from (286, 286).
    const QRect picture(290, 290, 630, 350);
    // The hotspots' balls: one per counted camera, none for the fifth; they
    // are drawn once the picture is.
    const QPoint balls[] = {{374, 411}, {534, 411}, {694, 411}, {854, 411}};
    auto ball = [](const QImage& shot, const QPoint& b) {
        return pixelsNear(shot, QRect(b - QPoint(12, 12), QSize(24, 24)), QColor(0x1e, 0x88, 0xe5));
    };
    QImage map;
    ASSERT_TRUE(waitPaced([&] {
        map = x.grab();
        return pixelsNear(map, picture, QColor(200, 210, 220)) > 20000;
    }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-map"));
    EXPECT_TRUE(waitPaced([&] {
        map = x.grab();
        for (const QPoint& b : balls)
            if (ball(map, b) <= 20)
                return false;
        return true;
    }, kWaitMs)) << "a hotspot for each of the four counted cameras on the map";
    map.save(outputDir() + QStringLiteral("/scenestats-map.png"));
    const QJsonObject get = bodies(log, QStringLiteral("MapConfig/Get")).value(0);
    EXPECT_EQ(get, (QJsonObject{{"GroupId", 0}}));
    for (const QPoint& b : balls)
        EXPECT_GT(ball(map, b), 20) << b.x() << " " << describe(x, QStringLiteral("scenestats-no-hotspot"));
    // The fifth camera counts nothing: no hotspot at its place (1728, 972).
    EXPECT_LT(ball(map, QPoint(872, 617)), 3);

    // Edit mode, a drag of the first hotspot, edit mode left: the save.
    x.click(kEditButton);
    QThread::msleep(500);
    const QPoint from(374, 411), drop(500, 600);
    x.press(from);
    QThread::msleep(100);
    for (int i = 1; i <= 10; ++i) {
        x.move(from + (drop - from) * i / 10);
        QThread::msleep(40);
    }
    x.release(drop);
    QThread::msleep(500);
    x.click(kEditButton);
    QJsonObject set;
    ASSERT_TRUE(waitPaced([&] {
        set = bodies(log, QStringLiteral("MapConfig/Set")).value(0);
        return !set.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("scenestats-no-save"));
    x.grab().save(outputDir() + QStringLiteral("/scenestats-dragged.png"));
    EXPECT_FALSE(set.contains("MapImage"));
    const QJsonArray cams = set.value("CamPos").toArray();
    ASSERT_EQ(cams.size(), 5);
    const QJsonObject moved = cams.at(0).toObject();
    EXPECT_EQ(moved.value("ChnId").toInt(), 0);
    ASSERT_TRUE(moved.value("XPos").isDouble());
    const double xp = moved.value("XPos").toDouble(), yp = moved.value("YPos").toDouble();
    EXPECT_EQ(xp, std::floor(xp));
    EXPECT_EQ(yp, std::floor(yp));
    // Where the drop is on the picture (640 by 360 from (286, 286)).
    EXPECT_NEAR(xp, (drop.x() - 286) * 3, 12);
    EXPECT_NEAR(yp, (drop.y() - 286) * 3, 12);
    EXPECT_EQ(cams.at(4).toObject(), (QJsonObject{{"ChnId", 4}, {"XPos", 1728}, {"YPos", 972}}));
}
