// The repeat visitors through the real program against a simulated face
// recorder whose snapped faces are scripted persons: the AI search tile,
// its repeat-visitor view, the recorder's channels checked, Search without
// groups: tiles with their visit counts; the simulator's log holds the
// chain in order; a minimum of visits hides tiles; a tile's click lists its
// visits in begin order; a row's play button shows video; closing the page
// sends the stop. A stranger put into a face group, and the export of two
// checked visitors' pictures.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

const QPoint kHomeTab(217, 28), kAiSearchTile(homeTileX(15), 235), kRepeatView(40, 214), kMagnifier(459, 86);
const QPoint kChannelIcon(174, 152), kRecorderBox(133, 134), kSearch(277, 740), kMinimum(895, 88);
const QPoint kFirstTile(540, 190), kPanelStop(949, 736), kPageTab(277, 28), kPageTabClose(297, 7);
const QRect kGrid(482, 102, 780, 385), kTableRows(482, 540, 388, 195), kVideo(874, 510, 388, 208);
// The first two tiles' info buttons and check boxes, the first one's title, the export button.
const QPoint kFirstInfo(612, 126), kFirstCheck(631, 126), kSecondCheck(791, 126), kBackup(1251, 88);
const QRect kFirstTitle(494, 117, 108, 18);

// Pixels of an area that are neither greys nor white.
int colourfulPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3)
            n += shot.pixelColor(x, y).saturation() > 80 ? 1 : 0;
    return n;
}

// Dark pixels (text) of an area.
int darkPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += shot.pixelColor(x, y).value() < 90 ? 1 : 0;
    return n;
}

QStringList typesOf(const QList<QJsonObject>& log)
{
    QStringList out;
    for (const QJsonObject& r : log)
        out << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object().value("msgType").toString();
    return out;
}

} // namespace

TEST(ProgramRepeatVisitors, SearchTilesVisitsPlayAndStop)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("repeatvisitors"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--face-library"), QStringLiteral("4"),
                QStringLiteral("--repeat-visitors"), QStringLiteral("1:120:12"), QStringLiteral("--recorded-days"), QStringLiteral("1"),
                QStringLiteral("--media"), QStringLiteral("h264"), QStringLiteral("--playback-real-time"),
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}));
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    QThread::msleep(3000);
    x.click(kHomeTab);
    QThread::msleep(1500);
    x.click(kAiSearchTile);
    QThread::msleep(3000);
    x.grab().save(outputDir() + QStringLiteral("/repeat-host.png"));
    x.click(kRepeatView);
    QThread::msleep(2000);
    x.grab().save(outputDir() + QStringLiteral("/repeat-page.png"));
    x.click(kMagnifier);
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/repeat-tree.png"));
    auto green = [](const QColor& c) { return c.green() > 150 && c.red() < 120; };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kMagnifier);
        QThread::msleep(700);
        return green(x.grab().pixelColor(kChannelIcon));
    }, 90000)) << describe(x, QStringLiteral("repeat-offline"));
    x.click(kRecorderBox);
    QThread::msleep(800);
    x.click(kSearch);
    // Tiles with their visit counts.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return colourfulPixels(x.grab(), kGrid) > 300; }, 60000))
        << describe(x, QStringLiteral("repeat-no-tiles"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return typesOf(faceLog(log)).contains(QStringLiteral("AI_getAddedFacesById"));
    }, 60000)) << typesOf(faceLog(log)).join(' ').toStdString();
    QThread::msleep(1500);
    const QImage tiles = x.grab();
    tiles.save(outputDir() + QStringLiteral("/repeat-tiles.png"));
    // The chain in order: search, feature ids, one filter and one details request per person, the match, the library.
    QStringList types = typesOf(faceLog(log));
    types.removeAll(QStringLiteral("AI_getGroupConfig"));
    types.removeAll(QString());
    QStringList expected{QStringLiteral("AI_searchSnapedFaces"), QStringLiteral("AI_getSnapedFeaturesId")};
    for (int i = 0; i < 12; ++i)
        expected << QStringLiteral("AI_filterSnapedFaces") << QStringLiteral("AI_getSnapedFacesById");
    expected << QStringLiteral("AI_matchAddedFaces") << QStringLiteral("AI_getAddedFacesById");
    EXPECT_EQ(types, expected) << types.join(' ').toStdString();

    // A minimum of 11 visits hides every tile (ten each); 1 shows them again.
    doubleClick(x, kMinimum.x(), kMinimum.y());
    x.type(QStringLiteral("11"));
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/repeat-minimum.png"));
    EXPECT_LT(colourfulPixels(x.grab(), kGrid), 50) << describe(x, QStringLiteral("repeat-minimum-shown"));
    doubleClick(x, kMinimum.x(), kMinimum.y());
    x.type(QStringLiteral("1"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return colourfulPixels(x.grab(), kGrid) > 300; }, kWaitMs));

    // A tile's click lists its visits.
    x.click(kFirstTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return darkPixels(x.grab(), kTableRows) > 200; }, kWaitMs))
        << describe(x, QStringLiteral("repeat-no-visits"));
    x.grab().save(outputDir() + QStringLiteral("/repeat-visits.png"));

    // Its pictures (double click), one of them played beside the table.
    doubleClick(x, kFirstTile.x(), kFirstTile.y());
    QThread::msleep(3000);
    x.grab().save(outputDir() + QStringLiteral("/repeat-detail.png"));
    x.click(kFirstTile);
    QImage was;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab().copy(kVideo);
        const bool moved = !was.isNull() && now != was && colourfulPixels(x.grab(), kVideo) > 50;
        was = now;
        QThread::msleep(300);
        return moved;
    }, kWaitMs)) << describe(x, QStringLiteral("repeat-no-video"));
    x.grab().save(outputDir() + QStringLiteral("/repeat-playing.png"));
    x.click(kPanelStop);
    QThread::msleep(1000);

    // Closing the page (the AI search tab's close button) sends the stop.
    x.move(kPageTab);
    QThread::msleep(500);
    x.click(kPageTabClose);
    EXPECT_TRUE(waitPaced([&] { return typesOf(faceLog(log)).contains(QStringLiteral("AI_stopSearchSnapedFaces")); }, kWaitMs))
        << typesOf(faceLog(log)).join(' ').toStdString();
}

namespace {

// The window mapped since `before` that is largest (a dialog just opened).
XServer::Window newestWindow(const XServer& x, const QList<unsigned long>& before)
{
    XServer::Window found;
    for (const auto& w : x.windows())
        if (!before.contains(w.id) && w.geometry.width() * w.geometry.height() > found.geometry.width() * found.geometry.height())
            found = w;
    return found;
}

QJsonArray libraryFaces(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(f.readAll()).object().value("faces").toArray();
}

} // namespace

// A stranger's info button, a face group chosen, a name typed, Save: the
// recorder's library holds the new face in that group with the snapped
// picture's bytes, and the tile shows the name. Then two checked visitors
// backed up: one request with all their visits, and an export into a
// folder whose files ffprobe reads as PNG at the pictures' sizes.
TEST(ProgramRepeatVisitors, AStrangerJoinsAGroupAndTwoVisitorsAreBackedUp)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("repeatgroup"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    const QString library = f.home() + QStringLiteral("/sim1-library.json");
    // No library faces: every visitor is a stranger.
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--repeat-visitors"), QStringLiteral("1:60:6"),
                QStringLiteral("--face-log"), log, QStringLiteral("--face-library-out"), f.home()});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}));
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    QThread::msleep(3000);
    x.click(kHomeTab);
    QThread::msleep(1500);
    x.click(kAiSearchTile);
    QThread::msleep(3000);
    x.click(kRepeatView);
    QThread::msleep(2000);
    x.click(kMagnifier);
    QThread::msleep(1500);
    auto green = [](const QColor& c) { return c.green() > 150 && c.red() < 120; };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kMagnifier);
        QThread::msleep(700);
        return green(x.grab().pixelColor(kChannelIcon));
    }, 90000)) << describe(x, QStringLiteral("group-offline"));
    x.click(kRecorderBox);
    QThread::msleep(800);
    x.click(kSearch);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return typesOf(faceLog(log)).contains(QStringLiteral("AI_matchAddedFaces"));
    }, 60000)) << typesOf(faceLog(log)).join(' ').toStdString();
    QThread::msleep(2000);
    const QImage before = x.grab();
    before.save(outputDir() + QStringLiteral("/group-tiles.png"));
    ASSERT_TRUE(QFile::exists(library)) << "the library file from the start";
    const int facesBefore = libraryFaces(library).size();

    // The first tile's info button: the details of a stranger.
    QList<unsigned long> ids = windowIds(x);
    x.click(kFirstInfo);
    XServer::Window detail;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        detail = newestWindow(x, ids);
        return detail.geometry.height() > 700;
    }, kWaitMs)) << describe(x, QStringLiteral("group-no-details"));
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/group-stranger.png"));
    // Import: the face groups of the recorder.
    ids = windowIds(x);
    x.click(detail.geometry.topLeft() + QPoint(219, 426));
    XServer::Window groups;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        groups = newestWindow(x, ids);
        return groups.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("group-no-groups"));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/group-choose.png"));
    // The first group offered ([G2]Allow list), OK: the edit page in add mode.
    x.click(groups.geometry.topLeft() + QPoint(77, 90));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        for (const auto& w : x.windows())
            if (w.id == detail.id)
                detail = w;
        return detail.geometry.width() == 800;
    }, kWaitMs)) << describe(x, QStringLiteral("group-no-edit"));
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/group-edit.png"));
    x.click(detail.geometry.topLeft() + QPoint(360, 56));
    QThread::msleep(300);
    x.type(QStringLiteral("Walter Grey"));
    QThread::msleep(300);
    x.click(detail.geometry.topLeft() + QPoint(399, 549));
    // Saved: the dialog closes, the recorder's library holds the face.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == detail.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("group-not-saved"));
    ASSERT_TRUE(waitPaced([&] { return libraryFaces(library).size() == facesBefore + 1; }, kWaitMs));
    // The new face: in group 2, named, its picture the bytes of a snapped face picture of the recorder.
    int code = -1;
    const QString verdict = runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import base64, glob, json, sys\n"
                        "faces = json.load(open(sys.argv[1]))['faces']\n"
                        "new = [f for f in faces if f['Name'] == 'Walter Grey']\n"
                        "assert len(new) == 1, faces\n"
                        "assert new[0]['GrpId'] == 2, new[0]['GrpId']\n"
                        "picture = base64.b64decode(new[0]['Image1'])\n"
                        "snapped = [open(p, 'rb').read() for p in glob.glob(sys.argv[2] + '/face_*_100x120.jpg')]\n"
                        "assert picture[:2] == b'\\xff\\xd8' and picture in snapped, len(picture)\n"
                        "print('ok', new[0]['Id'])\n"),
         library, qEnvironmentVariable("ZT_TEST_CACHE_DIR") + QStringLiteral("/zt_devsim")},
        &code);
    EXPECT_EQ(code, 0) << verdict.toStdString();
    // The tile shows the name now.
    QImage after;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        after = x.grab();
        return after.copy(kFirstTitle) != before.copy(kFirstTitle);
    }, kWaitMs)) << describe(x, QStringLiteral("group-title-unchanged"));
    QThread::msleep(1000);
    after = x.grab();
    after.save(outputDir() + QStringLiteral("/group-named.png"));
    EXPECT_GT(darkPixels(after, kFirstTitle), 20);

    // Two visitors checked, the export button: one request with all their visits.
    x.click(kFirstCheck);
    QThread::msleep(300);
    x.click(kSecondCheck);
    QThread::msleep(300);
    ids = windowIds(x);
    x.click(kBackup);
    XServer::Window exporter;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        exporter = newestWindow(x, ids);
        return exporter.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("group-no-export"));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/group-export.png"));
    QJsonArray asked;
    int backups = 0;
    for (const QJsonObject& r : faceLog(log)) {
        const QJsonObject data = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object().value("data").toObject();
        // Numbered per request: "Repeat_BackupGetSnapedFacesById_<n>_VMS".
        if (QRegularExpression(QStringLiteral("^Repeat_BackupGetSnapedFacesById_[0-9]+_VMS$"))
                .match(data.value("MsgId").toString())
                .hasMatch()) {
            ++backups;
            asked = data.value("UUIds").toArray();
        }
    }
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(asked.size(), 20) << "every visit of both visitors in one request";

    // The folder and name chosen in the file dialog, PNG, Start.
    const QString folder = f.home() + QStringLiteral("/backup");
    ASSERT_TRUE(QDir().mkpath(folder));
    ids = windowIds(x);
    x.click(exporter.geometry.topLeft() + QPoint(256, 50));
    XServer::Window files;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        files = newestWindow(x, ids);
        return files.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("group-no-file-dialog"));
    ASSERT_TRUE(x.waitForFocus(files.id, kWaitMs));
    QThread::msleep(800);
    x.type(folder + QStringLiteral("/visit.png"));
    x.key("Return");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == files.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("group-file-dialog-stays"));
    QThread::msleep(500);
    x.click(exporter.geometry.topLeft() + QPoint(197, 107));
    QStringList written;
    ASSERT_TRUE(waitPaced([&] {
        written = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        return written.size() == 20;
    }, 60000)) << written.join(' ').toStdString() << describe(x, QStringLiteral("group-export-short"));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/group-exported.png"));
    EXPECT_TRUE(written.contains(QStringLiteral("visit.png")) && written.contains(QStringLiteral("visit_19.png")))
        << written.join(' ').toStdString();
    for (const QString& name : written) {
        const QString probe = runTool(QStringLiteral("ffprobe"),
                                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                       QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                       QStringLiteral("csv=p=0"), folder + QLatin1Char('/') + name});
        EXPECT_EQ(probe.trimmed(), QStringLiteral("png,100,120")) << name.toStdString();
    }
}
