// The live attendance board through the real program against the simulator
// program: the home tile opens the board on the face recorder, whose lookup
// cycle goes out in its order (face ids group by group, the snapshot search,
// its pages, the library records); the screen shows the clock, live tiles
// that move, group tiles and person cards with red marks; a pushed face of a
// new person gets a card; the channel picker confirmed with two of the four
// channels and the group picker with two of the three groups store the theme
// in "base" (read by sqlcipher), the grid shows those channels, the next
// cycle asks for those groups, and the next start restores both. A storm of
// pushes: what the board left out is said on its page while it lasts, at
// most once a minute.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab and the attendance tile.
const QPoint kBoardHomeTab(217, 28);
// The board's channel and group pickers, the first video window's red bar.
const QPoint kChannelPicker(127, 511), kGroupPicker(125, 741), kTopLeftWindow(60, 230);
const QRect screen(0, 0, 1280, 800);
QPoint boardTile()
{
    return QPoint(homeTileX(16), 235);
}

// The board's requests the recorder received, as their "data"."MsgId" in order.
QStringList boardRequests(const QString& file)
{
    QStringList out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        // A step's request number ("_12_VMS") left out.
        QString id = body.value("data").toObject().value("MsgId").toString();
        id.replace(QRegularExpression(QStringLiteral("_\\d+_VMS$")), QStringLiteral("_VMS"));
        if (id.startsWith(QLatin1String("Attendance_")))
            out << id;
    }
    return out;
}

} // namespace

TEST(ProgramBoard, TheHomeTileShowsTheRecordersDayAndAPushedPersonGetsACard)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("board"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--face-device"), QStringLiteral("1"),
                QStringLiteral("--face-library"), QStringLiteral("4"), QStringLiteral("--snapped-faces"),
                QStringLiteral("1:160"),
                // A fixed day whatever the hour: every person came after 08:30
                // and left before 17:30, so the cards hold red marks.
                QStringLiteral("--snapped-hours"), QStringLiteral("1:08:40-12:00"), QStringLiteral("--face-log"), log,
                QStringLiteral("--stdin-commands")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // The tile opens the board; once the recorder is in, its cycle runs.
    const QStringList cycle{"Attendance_GetAddedFacesId_VMS", "Attendance_SearchSnapedFaces_VMS",
                            "Attendance_GetSnapedFaces_VMS", "Attendance_GetAddedFacesById_VMS"};
    ASSERT_TRUE(waitPaced([&] {
        if (boardRequests(log).isEmpty()) {
            x.click(kBoardHomeTab);
            QThread::msleep(500);
            x.click(boardTile());
            QThread::msleep(1500);
        }
        return boardRequests(log).contains(cycle.last());
    }, 120000)) << describe(x, QStringLiteral("board-no-cycle")) << sim.log().right(2000).toStdString();
    QStringList order = boardRequests(log);
    EXPECT_EQ(order.count(cycle.first()), 3) << "groups 2, 3 and 5";
    order.removeDuplicates();
    EXPECT_EQ(order, cycle);

    // Clock, live tiles, tiles and cards: the screen changes between two
    // grabs in the video block, and the card half holds red marks.
    const QRect video(20, 160, 600, 420), cards(650, 60, 620, 680);
    QImage first;
    ASSERT_TRUE(waitPaced([&] {
        first = x.grab();
        return pixelsNear(first, cards, QColor(0x22, 0x30, 0x3c)) > 20000 &&
               pixelsNear(first, cards, QColor(0xe4, 0x33, 0x33)) > 30 &&
               pixelsNear(first, video, QColor(0, 0, 0)) < video.width() * video.height() / 2;
    }, kWaitMs)) << describe(x, QStringLiteral("board-no-cards"));
    first.save(outputDir() + QStringLiteral("/board-first.png"));
    EXPECT_TRUE(waitPaced([&] { return x.grab().copy(video) != first.copy(video); }, kWaitMs))
        << describe(x, QStringLiteral("board-still-video"));
    // The clock's digits (the standard colour set's blue) in the header.
    EXPECT_GT(pixelsNear(first, QRect(10, 60, 300, 90), QColor(0x0f, 0x4c, 0xb2)), 200);

    // A pushed face of a person without a card (the block list's first) is
    // looked up within the scaled interval and gets a card.
    const int before = boardRequests(log).count(QLatin1String("Attendance_NewGetAddedFacesById_VMS"));
    sim.command(QStringLiteral("faces 1 0 4"));
    EXPECT_TRUE(waitPaced([&] {
        return boardRequests(log).count(QLatin1String("Attendance_NewGetAddedFacesById_VMS")) > before;
    }, kWaitMs)) << describe(x, QStringLiteral("board-no-lookup")) << sim.log().right(1000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/board-pushed.png"));

    // The channel picker: CH1 and CH2 unticked, confirmed. The theme is
    // stored for the recorder and the grid keeps CH3 and CH4 only.
    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    auto theme = [&] {
        return runTool(QStringLiteral("sqlcipher"),
                       {base, QStringLiteral("PRAGMA key='%1';").arg(sqlKey()) +
                                  QStringLiteral("SELECT ThemeName, ChannelIDList, GroupIDList FROM TAttendanceScene;")})
            .remove(QStringLiteral("ok"))
            .trimmed();
    };
    EXPECT_EQ(theme(), QString()) << "nothing stored before a picker is confirmed";
    const XServer::Window channels = clickForWindowAt(x, kChannelPicker, kChannelPicker + QPoint(60, 40));
    ASSERT_NE(channels.id, 0u) << describe(x, QStringLiteral("board-no-channel-picker"));
    ASSERT_TRUE(screen.contains(channels.geometry));
    const QPoint c = channels.geometry.topLeft();
    x.click(c + QPoint(17, 79));
    x.click(c + QPoint(69, 79));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/board-channel-picker.png"));
    x.click(c + QPoint(82, 117));
    EXPECT_TRUE(waitPaced([&] { return theme() == QLatin1String("Recorder 1|2-3|2-3-5"); }, kWaitMs)) << theme().toStdString();
    // Two channels in the four windows: the top two show pictures, the
    // bottom two stay empty.
    auto twoOfFour = [&] {
        return showsPicture(x, kTopLeftWindow) && showsPicture(x, kTopLeftWindow + QPoint(305, 0)) &&
               !showsPicture(x, kTopLeftWindow + QPoint(0, 145)) && !showsPicture(x, kTopLeftWindow + QPoint(305, 145));
    };
    EXPECT_TRUE(waitPaced(twoOfFour, kWaitMs)) << describe(x, QStringLiteral("board-two-channels"));
    x.grab().save(outputDir() + QStringLiteral("/board-two-channels.png"));

    // The group picker (at the page's foot, kept on the screen): the block
    // list unticked, confirmed. The theme keeps groups 2 and 5 and a new
    // cycle asks for those two only.
    const int idsBefore = boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesId_VMS"));
    const XServer::Window groups = clickForWindowAt(x, kGroupPicker, kGroupPicker + QPoint(60, -20));
    ASSERT_NE(groups.id, 0u) << describe(x, QStringLiteral("board-no-group-picker"));
    ASSERT_TRUE(screen.contains(groups.geometry)) << groups.geometry.y() << "+" << groups.geometry.height();
    const QPoint g = groups.geometry.topLeft();
    x.click(g + QPoint(97, 79));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/board-group-picker.png"));
    x.click(g + QPoint(106, 117));
    EXPECT_TRUE(waitPaced([&] { return theme() == QLatin1String("Recorder 1|2-3|2-5"); }, kWaitMs)) << theme().toStdString();
    EXPECT_TRUE(waitPaced([&] {
        return boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesById_VMS")) >= 2;
    }, kWaitMs)) << describe(x, QStringLiteral("board-no-group-cycle"));
    EXPECT_EQ(boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesId_VMS")) - idsBefore, 2) << "groups 2 and 5";

    // A reopen restores the theme: the next start's board shows the two
    // channels and asks for groups 2 and 5.
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(run.waitFinished(60000)) << run.output().toStdString();
    const int idsBeforeReopen = boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesId_VMS"));
    ClientRun again(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, again));
    ASSERT_TRUE(waitPaced([&] {
        if (boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesId_VMS")) == idsBeforeReopen) {
            x.click(kBoardHomeTab);
            QThread::msleep(500);
            x.click(boardTile());
            QThread::msleep(1500);
        }
        return boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesById_VMS")) >= 3;
    }, 120000)) << describe(x, QStringLiteral("board-reopen-no-cycle"));
    EXPECT_EQ(boardRequests(log).count(QLatin1String("Attendance_GetAddedFacesId_VMS")) - idsBeforeReopen, 2);
    EXPECT_TRUE(waitPaced(twoOfFour, kWaitMs)) << describe(x, QStringLiteral("board-reopen-two-channels"));
    x.grab().save(outputDir() + QStringLiteral("/board-reopened.png"));
}

// A recorder pushing 20 000 snapshots of one person every second with the
// board open: the board says what it left out while the storm lasts, on its
// own page, at most once a (scaled) minute, not at every push; not while
// another page is shown, and again once the board is back.
TEST(ProgramBoard, AStormsDropIsSaidOnTheBoardWhileItLasts)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("boardstorm"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    const int pushEveryMs = 1000;
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--face-device"), QStringLiteral("1"),
                QStringLiteral("--face-library"), QStringLiteral("4"), QStringLiteral("--face-storm"),
                QStringLiteral("20000:%1:1001:2").arg(pushEveryMs), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}));
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QString said = QStringLiteral("pop-up: \"The attendance board left out ");
    ASSERT_TRUE(waitPaced([&] {
        if (boardRequests(log).isEmpty()) {
            x.click(kBoardHomeTab);
            QThread::msleep(500);
            x.click(boardTile());
            QThread::msleep(1500);
        }
        return boardRequests(log).contains(QLatin1String("Attendance_SearchSnapedFaces_VMS"));
    }, 120000)) << describe(x, QStringLiteral("boardstorm-no-cycle")) << sim.log().right(2000).toStdString();
    EXPECT_TRUE(run.waitForOutput(said, 60000))
        << describe(x, QStringLiteral("boardstorm-never-said")) << boardRequests(log).join(' ').toStdString()
        << run.output().right(3000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/boardstorm-said.png"));
    // A minute is 60 000 ms over the time scale the program runs with.
    const int minuteMs = 60000 / AppFolder::timeScale().toInt();
    const int watchMs = 8 * minuteMs;
    const int first = run.count(said);
    QThread::msleep(unsigned(watchMs));
    const int more = run.count(said) - first;
    EXPECT_GE(more, 2) << "said again while it lasts";
    EXPECT_LE(more, watchMs / minuteMs + 1) << "at most once a minute, not at each of " << watchMs / pushEveryMs
                                           << " pushes";
    // Another page: nothing said there; the board's page again: said.
    x.click(kBoardHomeTab);
    QThread::msleep(unsigned(minuteMs));
    const int away = run.count(said);
    QThread::msleep(unsigned(3 * minuteMs));
    EXPECT_EQ(run.count(said), away) << describe(x, QStringLiteral("boardstorm-said-elsewhere"));
    x.click(boardTile());
    EXPECT_TRUE(waitPaced([&] { return run.count(said) > away; }, kWaitMs))
        << describe(x, QStringLiteral("boardstorm-not-said-back"));
}
