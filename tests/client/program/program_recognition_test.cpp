// The recognition tab of the face configuration page through the real
// program against the simulator program's HTTPS recorder: its channels'
// recognition models read, one switched on and saved; its face groups read,
// one added, renamed, turned off and saved; the allow list's editor shows its
// first page of faces and moves one to the visitors by the tile's menu; the
// database and library pages shown.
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
#include <QTest>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab and the AI configuration tile.
const QPoint kHomeTab(217, 28), kFaceTile(homeTileX(18), 490);
// The recognition tab's page buttons, top down left of its device list.
const QPoint kModelPage(38, 123), kGroupPage(38, 177), kDataBasePage(38, 231), kLibraryPage(38, 285);
// The first row of the device list.
const QPoint kFirstDevice(140, 112);

struct Request {
    QString device, path;
    QJsonObject body;
};

QList<Request> requests(const QString& file)
{
    QList<Request> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        out << Request{r.value("device").toString(), r.value("path").toString(),
                       QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object()};
    }
    return out;
}

// Requests of the HTTPS recorder to a path or of a message type.
QList<QJsonObject> bodies(const QString& log, const QString& pathOrType)
{
    QList<QJsonObject> out;
    for (const Request& r : requests(log))
        if (r.device == QLatin1String("sim2") &&
            (r.path == pathOrType || r.body.value("msgType").toString() == pathOrType))
            out << r.body;
    return out;
}

void shot(const XServer& x, const char* name)
{
    x.grab().save(outputDir() + QStringLiteral("/%1.png").arg(QLatin1String(name)));
}

} // namespace

TEST(ProgramRecognition, ModelsGroupsAndAFaceMovedInTheGroupEditor)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("recognition"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--face-library"), QStringLiteral("2"), QStringLiteral("--face-models"), QStringLiteral("2"),
                QStringLiteral("--face-group-size"), QStringLiteral("2:40"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2"));
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
               {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("2"),
                QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.waitForFinished(30000));
    ASSERT_TRUE(QString::fromUtf8(demo.readAll()).contains(QStringLiteral("2 device(s) added")));

    XServer x;
    ClientRun run(f, &x);
    // What the program said and what the recorder was asked, kept beside the screens.
    struct Keep {
        ClientRun& run;
        QString log;
        ~Keep()
        {
            QFile out(outputDir() + QStringLiteral("/recognition-client.txt"));
            if (out.open(QIODevice::WriteOnly))
                out.write(run.output().toUtf8());
            QFile::remove(outputDir() + QStringLiteral("/recognition-face-requests.jsonl"));
            QFile::copy(log, outputDir() + QStringLiteral("/recognition-face-requests.jsonl"));
        }
    } keep{run, log};
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_TRUE(waitPaced([&] { return !bodies(log, QStringLiteral("AI_getGroupConfig")).isEmpty(); }, 90000))
        << sim.log().right(2000).toStdString();

    // The home tile opens the page on its models page with the device list.
    const QRect list(75, 110, 180, 300);
    ASSERT_TRUE(openFromHome(x, kHomeTab, kFaceTile, list, QStringLiteral("recognition-no-page")));

    // Models: the recorder clicked reads its channels' models.
    const int modelReads = bodies(log, QStringLiteral("/API/AI/Model/Get")).size();
    x.click(kModelPage);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kFirstDevice);
        return waitPaced([&] { return bodies(log, QStringLiteral("/API/AI/Model/Get")).size() > modelReads; }, 3000);
    }, kWaitMs)) << describe(x, QStringLiteral("recognition-no-model-read"));
    // The four channel rows (the first one on), the page's buttons lit.
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(1040, 195, 60, 120), QColor(51, 92, 214)) > 200; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-models"));
    shot(x, "recognition-models");
    // The third channel switched on and saved: every row goes back whole.
    x.click(QPoint(1069, 268));
    QThread::msleep(500);
    x.click(QPoint(1143, 113));
    ASSERT_TRUE(waitPaced([&] { return !bodies(log, QStringLiteral("/API/AI/Model/Set")).isEmpty(); }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-model-save"));
    {
        const QJsonArray rows = bodies(log, QStringLiteral("/API/AI/Model/Set")).last().value("data").toObject().value("rows").toArray();
        ASSERT_EQ(rows.size(), 4) << QJsonDocument(bodies(log, QStringLiteral("/API/AI/Model/Set")).last()).toJson().toStdString();
        EXPECT_EQ(rows.at(2).toObject().value("channel").toString(), QStringLiteral("CH3"));
        EXPECT_TRUE(rows.at(2).toObject().value("enable_face_recognition").toBool());
        EXPECT_EQ(rows.at(2).toObject().value("face_recognition").toString(), QStringLiteral("FR-Large v2"));
        EXPECT_FALSE(rows.at(3).toObject().value("enable_face_recognition").toBool());
    }
    QThread::msleep(1500);
    shot(x, "recognition-models-saved");

    const QString groupGet = QStringLiteral("/API/AI/FDGroup/Get");
    const int groupReads = bodies(log, groupGet).size();
    x.click(kGroupPage);
    ASSERT_TRUE(waitPaced([&] { return bodies(log, groupGet).size() > groupReads; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-group-read"));
    QThread::msleep(2000);
    shot(x, "recognition-groups");
    // A new group added, then renamed and turned off, and everything saved.
    const int added = bodies(log, QStringLiteral("/API/AI/FDGroup/Add")).size();
    x.click(QPoint(1058, 113));
    ASSERT_TRUE(waitPaced([&] { return bodies(log, QStringLiteral("/API/AI/FDGroup/Add")).size() > added; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-group-add"));
    EXPECT_EQ(bodies(log, QStringLiteral("/API/AI/FDGroup/Add")).last().value("data").toObject().value("Group").toArray()
                  .at(0).toObject().value("Name").toString(),
              QStringLiteral("Group 6"));
    // The sixth row (its switch on) once the list is read again.
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(1105, 314, 50, 26), QColor(51, 92, 214)) > 100; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-sixth-group"));
    shot(x, "recognition-group-added");
    x.click(QPoint(600, 328));
    x.key("End");
    for (int i = 0; i < 7; ++i)
        x.key("BackSpace");
    x.type(QStringLiteral("Lobby"));
    x.key("Return");
    x.click(QPoint(1130, 326));
    QThread::msleep(500);
    shot(x, "recognition-group-edited");
    x.click(QPoint(1143, 113));
    ASSERT_TRUE(waitPaced([&] { return !bodies(log, QStringLiteral("/API/AI/FDGroup/Modify")).isEmpty(); }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-group-save"));
    {
        const QJsonArray groups =
            bodies(log, QStringLiteral("/API/AI/FDGroup/Modify")).last().value("data").toObject().value("Group").toArray();
        QJsonObject lobby;
        for (const QJsonValue& g : groups)
            if (g.toObject().value("Name").toString() == QLatin1String("Lobby"))
                lobby = g.toObject();
        ASSERT_FALSE(lobby.isEmpty()) << QJsonDocument(groups).toJson().toStdString();
        EXPECT_EQ(groups.size(), 6);
        EXPECT_EQ(lobby.value("Id").toInt(), 6);
        EXPECT_EQ(lobby.value("Enabled").toInt(), 0) << "switched off";
    }
    QThread::msleep(1500);
    shot(x, "recognition-groups-saved");

    // The allow list's editor: its faces a page at a time.
    const XServer::Window editor = clickForWindowAt(x, QPoint(924, 204), QPoint(640, 400));
    ASSERT_NE(editor.id, 0u) << describe(x, QStringLiteral("recognition-no-editor"));
    // The first page: the add tile, then thirty faces by id (the two staff,
    // then the members).
    ASSERT_TRUE(waitPaced([&] {
        for (const QJsonObject& b : bodies(log, QStringLiteral("/API/AI/AddedFaces/GetById")))
            if (b.value("data").toObject().value("FacesId").toArray().size() == 30)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("recognition-editor-no-page"));
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(540, 120, 130, 120), QColor(74, 140, 214)) > 5000; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-editor-no-tiles"));
    shot(x, "recognition-editor");
    // "Member 1" moved by its menu to the visitors.
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("605"), QStringLiteral("170"),
                                            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                                            QStringLiteral("3")});
        p.waitForFinished(20000);
    }
    QThread::msleep(1000);
    shot(x, "recognition-editor-menu");
    const XServer::Window picker = clickForWindowAt(x, QPoint(635, 182), QPoint(640, 400));
    ASSERT_NE(picker.id, 0u) << describe(x, QStringLiteral("recognition-no-group-picker"));
    ASSERT_TRUE(x.waitForFocus(picker.id, kWaitMs));
    const QPoint at = picker.geometry.topLeft();
    x.click(at + QPoint(149, 58));
    QThread::msleep(500);
    x.type(QStringLiteral("Visitors"));
    x.key("Return");
    QThread::msleep(500);
    shot(x, "recognition-group-picker");
    const int reads = bodies(log, QStringLiteral("/API/AI/AddedFaces/GetById")).size();
    x.click(at + QPoint(77, 98));
    ASSERT_TRUE(waitPaced([&] { return !bodies(log, QStringLiteral("/API/AI/FDGroup/Change")).isEmpty(); }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-move"));
    {
        const QJsonObject data = bodies(log, QStringLiteral("/API/AI/FDGroup/Change")).last().value("data").toObject();
        EXPECT_EQ(data.value("Group").toInt(), 5) << QJsonDocument(data).toJson().toStdString();
        EXPECT_EQ(data.value("Count").toInt(), 1);
        EXPECT_EQ(data.value("FaceInfo").toArray().at(0).toObject().value("Id").toInt(), 7001);
    }
    // The page is read again without the moved face: "Member 2" takes its tile.
    ASSERT_TRUE(waitPaced([&] { return bodies(log, QStringLiteral("/API/AI/AddedFaces/GetById")).size() > reads; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-editor-not-reloaded"));
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(540, 120, 130, 120), QColor(74, 140, 214)) < 500; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-moved-face-stays"));
    QThread::msleep(1000);
    shot(x, "recognition-editor-moved");
    x.click(QPoint(1208, 15));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == editor.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("recognition-editor-stays"));

    // The database and library pages, each once its button shows it chosen
    // (green: the tab may still be reading the groups when the editor closes).
    auto chosen = [&](const QPoint& button) {
        const QImage screen = x.grab();
        const QRect icon(button.x() - 20, button.y() - 20, 40, 40);
        return pixelsNear(screen, icon, QColor(0, 180, 80)) > 30;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kDataBasePage);
        return waitPaced([&] { return chosen(kDataBasePage); }, 2000);
    }, kWaitMs)) << describe(x, QStringLiteral("recognition-no-database-page"));
    QThread::msleep(1000);
    shot(x, "recognition-database");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kLibraryPage);
        return waitPaced([&] { return chosen(kLibraryPage); }, 2000);
    }, kWaitMs)) << describe(x, QStringLiteral("recognition-no-library-page"));
    // Recorder 1 (over its face session) heads this page's list: its six library faces.
    x.click(kFirstDevice);
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(380, 160, 140, 180), QColor(0, 0, 0)) > 40; }, kWaitMs))
        << describe(x, QStringLiteral("recognition-no-library-faces"));
    shot(x, "recognition-library");
}
