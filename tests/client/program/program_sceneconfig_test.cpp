// The scene configuration through the real program against the simulator
// program: a capacity above two digits, a free channel ticked into the first
// group through the pick list and that group's end time changed; Apply: the
// recorder's stored configuration differs in exactly those fields. A picture
// file added is stored by the recorder and shown in the thumbnail grid, and
// in board mode the full-screen board shows it.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"

#include <gtest/gtest.h>


#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;
using zt_fake::XServer;

namespace {

// The program's 1280 x 800 screen: the home tab, the people-counting tile,
// the page's first list entry, its configuration button, and on the
// configuration page the cells, boxes and buttons the operator uses.
const QPoint kHomeTab(217, 28), kSceneTile(homeTileX(20), 235), kRecorder(80, 85), kSetupButton(549, 79);

QList<QPair<QString, QJsonObject>> requests(const QString& file)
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

bool asked(const QString& file, const QString& path, const QString& operate = QString())
{
    for (const auto& r : requests(file))
        if (r.first == path && (operate.isEmpty() || r.second.value("data").toObject().value("operate") == operate))
            return true;
    return false;
}

// Every field path ("channel_info/CH1/channel_capacity") whose value differs.
QStringList differences(const QJsonObject& a, const QJsonObject& b, const QString& at = QString())
{
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString& k : keys) {
        const QString path = at.isEmpty() ? k : at + QLatin1Char('/') + k;
        const QJsonValue va = a.value(k), vb = b.value(k);
        if (va.isObject() && vb.isObject())
            out += differences(va.toObject(), vb.toObject(), path);
        else if (va != vb)
            out << path;
    }
    out.sort();
    return out;
}

} // namespace

TEST(ProgramSceneConfig, EditsApplyExactlyThoseFieldsAndAnAddedPictureReachesTheBoard)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("sceneconfig"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));
    // What the recorder holds before any edit (the simulator's own defaults).
    zt_devsim::FaceApi fresh;
    const QJsonObject before =
        QJsonDocument::fromJson(QByteArray::fromStdString(zt_devsim::scene_config_text(fresh))).object();

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(12, 70, 250, 680);
    ASSERT_TRUE(openFromHome(x, kHomeTab, kSceneTile, list, QStringLiteral("sceneconfig-no-page"), 100000));
    ASSERT_TRUE(waitPaced([&] {
        if (!asked(log, QStringLiteral("Config/Get"))) {
            x.click(kRecorder);
            QThread::msleep(1000);
        }
        return asked(log, QStringLiteral("Config/ImageManage"), QStringLiteral("GetImageData"));
    }, 90000)) << describe(x, QStringLiteral("sceneconfig-no-pick"));
    QThread::msleep(1500);
    x.click(kSetupButton);
    QThread::msleep(1500);
    const QRect title(281, 110, 150, 20);
    ASSERT_TRUE(waitPaced([&] {
        x.click(kSetupButton);
        QThread::msleep(700);
        return pixelsNear(x.grab(), QRect(1180, 730, 80, 20), QColor(255, 255, 255)) > 200;
    }, kWaitMs)) << describe(x, QStringLiteral("sceneconfig-no-setup"));
    x.grab().save(outputDir() + QStringLiteral("/sceneconfig-page.png"));

    // The main window takes the keyboard (no window manager gives it).
    const XServer::Window main = x.windowOfSize(QSize(1280, 800));
    ASSERT_NE(main.id, 0u);
    // CH1's capacity: 345.
    x.click(QPoint(763, 268));
    QTest::qWait(1500);
    x.key("End");
    for (int i = 0; i < 5; ++i)
        x.key("BackSpace");
    x.type(QStringLiteral("345"));
    QTest::qWait(1500);
    x.grab().save(outputDir() + QStringLiteral("/sceneconfig-typed.png"));
    // Group 1's cameras: the pick list opens under the table's first cell.
    x.click(QPoint(462, 531));
    QTest::qWait(2000);
    x.grab().save(outputDir() + QStringLiteral("/sceneconfig-picklist0.png"));
    ASSERT_TRUE(waitPaced([&] { return x.windows().size() > 1; }, kWaitMs)) << describe(x, "sceneconfig-no-picklist");
    x.grab().save(outputDir() + QStringLiteral("/sceneconfig-picklist.png"));
    // The free CH5, third in the list, ticked; a click outside closes the list.
    x.click(QPoint(419, 618));
    QTest::qWait(1500);
    x.click(QPoint(311, 478));
    ASSERT_TRUE(waitPaced([&] { return x.windows().size() == 1; }, kWaitMs)) << describe(x, "sceneconfig-picklist-stays");
    // Group 1 ends at 21:00:00.
    x.click(QPoint(926, 531));
    QTest::qWait(1500);
    x.key("Up");
    QTest::qWait(1500);
    x.grab().save(outputDir() + QStringLiteral("/sceneconfig-edited.png"));
    x.click(QPoint(1220, 740));
    ASSERT_TRUE(waitPaced([&] { return asked(log, QStringLiteral("Config/Set")); }, kWaitMs))
        << describe(x, "sceneconfig-no-set");
    QJsonObject set;
    for (const auto& r : requests(log))
        if (r.first == QLatin1String("Config/Set"))
            set = r.second.value("data").toObject();
    EXPECT_EQ(differences(before, set),
              (QStringList{"channel_info/CH1/channel_capacity", "channel_info/CH5/channel_group",
                           "group_info/Group1/end_time"}));
    EXPECT_EQ(set.value("channel_info").toObject().value("CH1").toObject().value("channel_capacity").toInt(), 345);
    EXPECT_EQ(set.value("channel_info").toObject().value("CH5").toObject().value("channel_group").toInt(), 0);
    EXPECT_EQ(set.value("group_info").toObject().value("Group1").toObject().value("end_time").toString(),
              QStringLiteral("21:00:00"));

    // The picture manager: a PNG file added through the file dialog.
    x.click(QPoint(466, 179));
    XServer::Window manager;
    ASSERT_TRUE(waitPaced([&] {
        for (const auto& w : x.windows())
            if (w.geometry.width() >= 920 && w.geometry.width() < 1280)
                manager = w;
        return manager.id != 0;
    }, kWaitMs)) << describe(x, "sceneconfig-no-manager");
    const QPoint m = manager.geometry.topLeft();
    // The device's two pictures first.
    ASSERT_TRUE(waitPaced([&] {
        return pixelsNear(x.grab(), QRect(m + QPoint(40, 110), QSize(180, 120)), QColor(0x3a, 0x7b, 0xd5)) > 15000;
    }, kWaitMs)) << describe(x, "sceneconfig-manager-empty");
    const QString picture = f.home() + QStringLiteral("/door.png");
    {
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(QColor(40, 160, 90));
        ASSERT_TRUE(img.save(picture, "PNG"));
    }
    const QList<unsigned long> beforeFiles = windowIds(x);
    x.click(m + QPoint(863, 55));
    XServer::Window files;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (!beforeFiles.contains(w.id) && w.geometry.width() > 300)
                files = w;
        return files.id != 0;
    }, kWaitMs)) << describe(x, "sceneconfig-no-files");
    ASSERT_TRUE(x.waitForFocus(files.id, kWaitMs));
    QTest::qWait(800);
    x.type(picture);
    x.key("Return");
    ASSERT_TRUE(waitPaced([&] { return asked(log, QStringLiteral("Config/ImageManage"), QStringLiteral("AddImage")); },
                          kWaitMs)) << describe(x, "sceneconfig-no-add");
    QString sent;
    for (const auto& r : requests(log))
        if (r.second.value("data").toObject().value("operate") == QLatin1String("AddImage"))
            sent = r.second.value("data").toObject().value("image_data").toString();
    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(QByteArray::fromBase64(sent.toLatin1()), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(400, 300));
    // The grid, in name order: door.png first, its picture filling the cell.
    const QRect door(m + QPoint(40, 90), QSize(180, 130));
    QImage grid;
    ASSERT_TRUE(waitPaced([&] {
        grid = x.grab();
        return pixelsNear(grid, door, QColor(40, 160, 90)) > door.width() * door.height() * 9 / 10;
    }, kWaitMs)) << describe(x, "sceneconfig-no-thumbnail");
    grid.save(outputDir() + QStringLiteral("/sceneconfig-pictures.png"));

    // Board mode on: the full-screen board shows the pictures.
    x.click(m + QPoint(897, 14));
    ASSERT_TRUE(waitPaced([&] { return x.windows().size() == 1; }, kWaitMs)) << describe(x, "sceneconfig-manager-stays");
    x.click(QPoint(377, 149));
    QTest::qWait(1500);
    x.click(QPoint(309, 79));
    QImage board;
    ASSERT_TRUE(waitPaced([&] {
        x.click(QPoint(1217, 151)); // in board mode the panel's full-screen button shows the board
        QTest::qWait(1500);
        board = x.grab();
        // The first picture by name, door.png, over most of the screen.
        return pixelsNear(board, QRect(0, 0, 1280, 800), QColor(40, 160, 90)) > 1280 * 800 / 4;
    }, kWaitMs)) << describe(x, "sceneconfig-no-board");
    board.save(outputDir() + QStringLiteral("/sceneconfig-board.png"));
    x.key("Escape");
}
