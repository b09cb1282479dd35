// The face attendance table through the real program against the simulator
// program: the home tile opens the page; the recorder checked in its tree,
// the allow list chosen in the group picker and its persons checked, today
// searched: a row per person with the day's code; the export is read by
// openpyxl and opened by LibreOffice.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {
const QPoint kTableHomeTab(217, 28);
QPoint tableTile()
{
    return QPoint(homeTileX(21), 235);
}
} // namespace

TEST(ProgramAttendanceTable, AGroupsDayShowsCodesAndTheExportReadsBack)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("attendancetable"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--face-device"), QStringLiteral("1"),
                QStringLiteral("--attendance"), QStringLiteral("1:5"), QStringLiteral("--recorded-days"),
                QStringLiteral("3"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}, 1));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    x.click(kTableHomeTab);
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-home.png"));
    ASSERT_TRUE(openFromHome(x, kTableHomeTab, tableTile(), QRect(0, 60, 260, 300),
                             QStringLiteral("attendancetable-no-page"), 5000));
    // The recorder checked in the tree once it is online: its name shows
    // above the table.
    const QRect deviceName(275, 75, 300, 30);
    const QColor panel = x.grab().pixelColor(300, 90);
    x.click(QPoint(21, 104));
    QThread::msleep(800);
    ASSERT_TRUE(waitPaced([&] {
        x.click(QPoint(60, 122));
        QThread::msleep(1500);
        const QImage shot = x.grab();
        return pixelsNear(shot, deviceName, panel) < deviceName.width() * deviceName.height() - 60;
    }, 90000)) << describe(x, QStringLiteral("attendancetable-no-device"));
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-tree.png"));

    // The group picker: the allow list ticked, closed with Escape.
    const QList<unsigned long> before = windowIds(x);
    x.click(QPoint(246, 376));
    QThread::msleep(1000);
    XServer::Window picker;
    for (const XServer::Window& w : x.windows())
        if (!before.contains(w.id) && w.geometry.width() < 600)
            picker = w;
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-picker.png"));
    ASSERT_NE(picker.id, 0u) << describe(x, QStringLiteral("attendancetable-no-picker"));
    x.click(picker.geometry.topLeft() + QPoint(11, 46));
    QThread::msleep(500);
    x.key("Escape");
    // The strip fills with the allow list's persons (their pictures).
    const QRect strip(12, 428, 232, 260);
    const QColor empty = x.grab().pixelColor(120, 600);
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), strip, empty) < strip.width() * strip.height() * 9 / 10; },
                          kWaitMs))
        << describe(x, QStringLiteral("attendancetable-no-strip"));
    x.click(QPoint(18, 716));
    QThread::msleep(500);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-strip.png"));

    // Today searched: a row per person with today's code.
    x.click(QPoint(215, 743));
    const QRect rows(274, 130, 984, 120);
    ASSERT_TRUE(waitPaced([&] {
        return pixelsNear(x.grab(), rows, QColor(255, 255, 255)) < rows.width() * rows.height() - 3000;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-no-rows"));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-rows.png"));
    const QStringList searches = [&] {
        QStringList out;
        for (const auto& r : faceLogRequests(log, {QStringLiteral("/API/AI/SnapedFaces"), QStringLiteral("AI_")}))
            out << r.second.value(QStringLiteral("msgType")).toString();
        return out;
    }();
    EXPECT_TRUE(searches.contains(QStringLiteral("AI_searchSnapedFaces"))) << searches.join(',').toStdString();
    EXPECT_TRUE(searches.contains(QStringLiteral("AI_getSnapedFaces"))) << searches.join(',').toStdString();

    // Export: the file dialog, a name typed, saved; read back by openpyxl.
    const QString xlsx = f.home() + QStringLiteral("/week.xlsx");
    const QList<unsigned long> beforeDialog = windowIds(x);
    x.click(QPoint(1211, 90));
    ASSERT_TRUE(waitPaced([&] { return windowIds(x).size() > beforeDialog.size(); }, kWaitMs))
        << describe(x, QStringLiteral("attendancetable-no-file-dialog"));
    QThread::msleep(1000);
    x.key("ctrl+a");
    x.type(f.home() + QStringLiteral("/week"));
    x.key("Return");
    ASSERT_TRUE(waitPaced([&] { return QFile::exists(xlsx); }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-no-file"));
    const QString sheet = runTool(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("import openpyxl,sys\n"
                                                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                  "for r in ws.iter_rows():\n"
                                                  "  print('|'.join('' if c.value is None else str(c.value) for c in r))\n"),
                                   xlsx});
    const QStringList lines = sheet.trimmed().split(QLatin1Char('\n'));
    const QString today = QDate::currentDate().toString(QStringLiteral("MM.dd"));
    ASSERT_GE(lines.size(), 2) << sheet.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("No.|Name|group|%1|Late|Leave early|Absence").arg(today));
    ASSERT_EQ(lines.size(), 6) << sheet.toStdString();
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1|Employee %1|Allow list|").arg(i))) << lines[i].toStdString();
    // LibreOffice opens it: converted to CSV, the same cells.
    const QString outDir = f.home() + QStringLiteral("/csv");
    runTool(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                        QStringLiteral("--outdir"), outDir, xlsx});
    QFile csv(outDir + QStringLiteral("/week.csv"));
    if (QFileInfo::exists(QStringLiteral("/usr/bin/soffice"))) {
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "LibreOffice did not open the export";
        EXPECT_EQ(QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n')).value(0).replace(QLatin1Char(','), QLatin1Char('|')),
                  lines[0]);
    }
}
