// The face configuration page through the real program against the
// simulator program: two face recorders (one over its face session, one over
// its HTTP API) with small libraries and a face database each; the home
// tile opens the page on its recognition tab, its library page lists a
// clicked recorder's library faces, and the face database page backs the
// first one's database up to a file equal to the simulator's.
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

#include <utility>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab and the AI configuration
// tile (right of the E-map tile).
const QPoint kHomeTab(217, 28), kFaceTile(homeTileX(18), 490);
// The recognition tab's page buttons, top down left of its device list.
const QPoint kLibraryPage(38, 285), kDataBasePage(38, 231);
// Where the library page starts, right of the list.
const int kPageLeft = 61;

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
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("faceconfig"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    const QString dbDir = f.home() + QStringLiteral("/facedb");
    QDir().mkpath(dbDir);
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--face-library"), QStringLiteral("2"), QStringLiteral("--face-db"), dbDir,
                QStringLiteral("--face-lacks-group"), QStringLiteral("2:Allow list"),
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));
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
    const QRect list(75, 110, 180, 300);
    ASSERT_TRUE(openFromHome(x, kHomeTab, kFaceTile, list, QStringLiteral("faceconfig-no-page")));
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-page.png"));

    // The library page lists Recorder 1 (over its face session) too: its
    // ids, then a page of records with their pictures; six names fill the table.
    x.click(kLibraryPage);
    QThread::msleep(800);
    const QPoint recorder1(140, 112);
    const QRect rows(230 + kPageLeft, 170, 960, 190);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(recorder1);
        QThread::msleep(1000);
        return asked(log, "sim1", "AI_getAddedFacesById") > 0 && pixelsNear(x.grab(), rows, QColor(0, 0, 0)) > 300;
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-no-faces"));
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-faces.png"));

    // Add: a face with a picture file, to both recorders ("Allow list", the
    // group the HTTPS recorder lacks).
    const XServer::Window add = clickForWindowAt(x, QPoint(268 + kPageLeft, 119), QPoint(640, 400));
    ASSERT_NE(add.id, 0u) << describe(x, QStringLiteral("faceconfig-no-add-dialog"));
    QThread::msleep(800);
    const QPoint o = add.geometry.topLeft() - QPoint(259, 7); // the positions below are those of a dialog at 259,7
    const XServer::Window source = clickForWindowAt(x, o + QPoint(820, 250), QPoint(640, 400));
    ASSERT_NE(source.id, 0u) << describe(x, QStringLiteral("faceconfig-no-source"));
    QThread::msleep(500);
    // "Local picture file", then the file dialog: the path typed, Return.
    const QList<unsigned long> beforeFiles = windowIds(x);
    x.click(source.geometry.topLeft() + QPoint(123, 93));
    XServer::Window pictures;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (!beforeFiles.contains(w.id) && w.geometry.width() > 300)
                pictures = w;
        return pictures.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-no-picture-files"));
    ASSERT_TRUE(x.waitForFocus(pictures.id, kWaitMs));
    QThread::msleep(500);
    const QString picture = f.home() + QStringLiteral("/face.jpg");
    {
        QImage img(120, 140, QImage::Format_RGB32);
        img.fill(QColor(40, 90, 200));
        ASSERT_TRUE(img.save(picture, "JPG"));
    }
    x.type(picture);
    x.key("Return");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == pictures.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-picture-files-stay"));
    // The particulars, the second recorder ticked, Save. A field is typed
    // into once it has the keyboard (its frame turns blue), and Save clicked
    // once the dialog shows all three: a click right after the file dialog
    // left, with its keys, was lost on a loaded machine, and Save then found
    // the dialog unfilled.
    const auto focused = [](const QImage& shot, const QRect& field) {
        int n = 0;
        for (int x = field.left() + 8; x < field.right() - 8; ++x) {
            const QColor c = shot.pixelColor(x, field.top());
            n += c.blue() > c.red() + 60;
        }
        return n > field.width() / 2;
    };
    // Dark pixels of the text in a field.
    const auto inked = [](const QImage& shot, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(shot.pixel(x, y)) < 110;
        return n;
    };
    const QRect nameField(o + QPoint(371, 90), QSize(141, 19)), ageField(o + QPoint(371, 123), QSize(141, 19));
    for (const auto& [field, text] : {std::pair<QRect, QString>{nameField, QStringLiteral("Ada Lovelace")},
                                      std::pair<QRect, QString>{ageField, QStringLiteral("36")}}) {
        ASSERT_TRUE(waitPaced([&] {
            if (focused(x.grab(), field))
                return true;
            x.click(field.center());
            return false;
        }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-add-field-without-keyboard"));
        x.type(text);
    }
    x.click(o + QPoint(293, 653));
    const QRect name(o + QPoint(376, 92), QSize(120, 15)), age(o + QPoint(376, 125), QSize(40, 15));
    const QRect ticked(o + QPoint(286, 615), QSize(14, 14)), second(o + QPoint(286, 646), QSize(14, 14));
    ASSERT_TRUE(waitPaced([&] {
        const QImage shot = x.grab();
        return inked(shot, name) > 40 && inked(shot, age) > 25 && shot.copy(second) == shot.copy(ticked);
    }, kWaitMs)) << describe(x, QStringLiteral("faceconfig-add-not-filled"));
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-add.png"));
    x.click(o + QPoint(854, 786));
    auto added = [&](const char* device) {
        for (const QJsonObject& r : faceRequests(log)) {
            const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
            if (r.value("device").toString() == QLatin1String(device) && body.value("msgType").toString() == "AI_addFaces")
                return body.value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
        }
        return QJsonObject();
    };
    ASSERT_TRUE(waitPaced([&] { return !added("sim1").isEmpty() && !added("sim2").isEmpty(); }, 60000))
        << describe(x, QStringLiteral("faceconfig-not-added"));
    QFile pic(picture);
    ASSERT_TRUE(pic.open(QIODevice::ReadOnly));
    const QByteArray pictureBytes = pic.readAll();
    for (const char* d : {"sim1", "sim2"}) {
        const QJsonObject face = added(d);
        EXPECT_EQ(face.value("Name").toString(), QStringLiteral("Ada Lovelace")) << d;
        EXPECT_EQ(face.value("Age").toInt(), 36) << d;
        EXPECT_EQ(QByteArray::fromBase64(face.value("Image1").toString().toLatin1()), pictureBytes) << d;
    }
    // The second recorder made the group first, and got the face in it.
    int group = -1, face = -1, k = 0;
    for (const QJsonObject& r : faceRequests(log)) {
        if (r.value("device").toString() != QLatin1String("sim2"))
            continue;
        const QString type = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object().value("msgType").toString();
        if (type == QLatin1String("AI_addGroup") && group < 0)
            group = k;
        if (type == QLatin1String("AI_addFaces") && face < 0)
            face = k;
        ++k;
    }
    EXPECT_GE(group, 0);
    EXPECT_LT(group, face) << "the group before its face";
    EXPECT_EQ(added("sim2").value("GrpId").toInt(), 6) << "the new group's id";
    EXPECT_EQ(added("sim1").value("GrpId").toInt(), 2);
    // The rows' states show in the screenshot once both answers are in.
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-saved.png"));
    // Closed: the list is read again and shows the new face as its seventh row.
    x.click(o + QPoint(891, 21));
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(330 + kPageLeft, 355, 150, 28), QColor(0, 0, 0)) > 20; }, kWaitMs))
        << describe(x, QStringLiteral("faceconfig-no-seventh-row"));
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-after-add.png"));

    // Its database backed up from the table's download button: the file
    // named in the save dialog ends equal to the recorder's.
    const QString backup = f.home() + QStringLiteral("/backup.db");
    x.click(kDataBasePage);
    QThread::msleep(800);
    x.grab().save(outputDir() + QStringLiteral("/faceconfig-database-page.png"));
    const QPoint download(956, 144);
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
