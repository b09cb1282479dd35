// The face configuration page through the real program against the
// simulator program: two face recorders (one over its face session, one over
// its HTTP API) with small libraries and a face database each; the home
// tile opens the page on its recognition tab, a click on a recorder lists
// its library faces, and the face database table backs the first one's
// database up to a file equal to the simulator's.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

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

// The program's 1280 x 800 screen: the home tab and the AI configuration
// tile (right of the E-map tile).
const QPoint kHomeTab(217, 28), kFaceTile(1165, 490);

QList<QJsonObject> faceRequests(const QString& file)
{
    QList<QJsonObject> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

int asked(const QString& log, const char* device, const char* type)
{
    int n = 0;
    for (const QJsonObject& r : faceRequests(log)) {
        const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        n += r.value("device").toString() == QLatin1String(device) &&
             body.value("msgType").toString() == QLatin1String(type);
    }
    return n;
}

} // namespace

TEST(ProgramFaceConfig, TheHomeTileOpensTheRecognitionTabWithTheRecordersAndTheirFaces)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("faceconfig"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    const QString dbDir = f.home() + QStringLiteral("/facedb");
    QDir().mkpath(dbDir);
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--face-library"), QStringLiteral("2"), QStringLiteral("--face-db"), dbDir,
                QStringLiteral("--face-log"), log});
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
    ASSERT_TRUE(QFile::exists(dbDir + QStringLiteral("/sim1.db"))) << QDir(dbDir).entryList().join(" ").toStdString() << sim.log().toStdString();

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    // Both recorders logged in and asked for their groups.
    ASSERT_TRUE(waitPaced([&] { return asked(log, "sim1", "AI_getGroupConfig") && asked(log, "sim2", "AI_getGroupConfig"); },
                          90000))
        << sim.log().right(2000).toStdString();

    // The home tile opens the page: the recognition tab's device list (white)
    // at the left of the page.
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        x.click(kFaceTile);
        QThread::msleep(1500);
        return pixelsNear(x.grab(), list, QColor(255, 255, 255)) > 20000;
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-no-page"));
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-page.png"));

    // Recorder 1 (over its face session): its ids, then a page of records
    // with their pictures; six names fill the table.
    const QPoint recorder1(60, 116);
    const QRect rows(230, 170, 1020, 190);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(recorder1);
        QThread::msleep(1000);
        return asked(log, "sim1", "AI_getAddedFacesById") > 0 && pixelsNear(x.grab(), rows, QColor(0, 0, 0)) > 300;
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-no-faces"));
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-faces.png"));

    // Its database backed up from the table's download button: the file
    // named in the save dialog ends equal to the recorder's.
    const QString backup = f.home() + QStringLiteral("/backup.db");
    const QPoint download(1032, 591);
    const XServer::Window dialog = clickForWindowAt(x, download, QPoint(640, 360));
    ASSERT_NE(dialog.id, 0u) << describe(x, QStringLiteral("faceconfig-no-backup-dialog"));
    const QPoint pathButton(dialog.geometry.left() + 40, dialog.geometry.bottom() - 20);
    const QList<unsigned long> before = windowIds(x);
    x.click(pathButton);
    XServer::Window files;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (!before.contains(w.id) && w.geometry.width() > 300)
                files = w;
        return files.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-no-save-dialog"));
    ASSERT_TRUE(x.waitForFocus(files.id, kWaitMs));
    QThread::msleep(500);
    x.type(backup);
    x.key("Return");
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray device = bytes(dbDir + QStringLiteral("/sim1.db"));
    ASSERT_GT(device.size(), 1000000);
    EXPECT_TRUE(waitPaced([&] { return bytes(backup).size() == device.size(); }, 60000))
        << describe(x, QStringLiteral("faceconfig-backup-short"));
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {backup, dbDir + QStringLiteral("/sim1.db")}), 0);
    EXPECT_GE(asked(log, "sim1", "AI_maintainDB"), 4) << "the digest and the chunks";
    // The success message, the dialog gone.
    QThread::msleep(500);
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-backup.png"));
}
