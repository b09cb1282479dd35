// The real program's record file player on a clip its own local recording
// wrote (the demo's strategy, files shortened by the time scale): the title
// bar's player button opens the player, the clip is chosen in its open
// dialog and plays with moving pictures and a progress that goes on, and
// pause and resume hold and release the picture.
#include "program_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the title bar's player button, and in the
// player's frame (offsets from its corner) its picture, progress text, add
// and play buttons; the sizes of that frame and of the open dialog.
const QPoint kPlayerButton(1268, 9);
const QSize kPlayerFrame(871, 604), kFileDialog(624, 412);
const QRect kPicture(40, 44, 815, 460), kProgress(12, 578, 120, 14);
const QPoint kAddButton(791, 530), kPlayButton(282, 558);

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

// The file of the first closed recording in Local.db, empty while none is.
QString closedFile(const QString& db)
{
    if (!QFileInfo::exists(db))
        return QString();
    const QStringList tables =
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                 QStringLiteral("select name from sqlite_master where type='table' and name like "
                                "'TLocalRecordFileInfo_%' order by name;")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& t : tables) {
        const QString path =
            runTool(QStringLiteral("sqlite3"),
                    {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                     QStringLiteral("select filePath from %1 where EndTime is not null and "
                                    "strftime('%s', substr(EndTime,1,4)||'-'||substr(EndTime,5,2)||'-'||"
                                    "substr(EndTime,7,2)||substr(EndTime,9)) - strftime('%s', substr(StartTime,1,4)||'-'||"
                                    "substr(StartTime,5,2)||'-'||substr(StartTime,7,2)||substr(StartTime,9)) >= 8 "
                                    "order by ID limit 1;")
                         .arg(t.trimmed())})
                .trimmed();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace

TEST(ProgramPlayer, TheTitleBarsPlayerPlaysAChosenClipThatPausesAndResumes)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("record player"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--media-kbps"), QStringLiteral("600")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    const QString folder = f.home() + QStringLiteral("/zentor/localRecordFile");
    ASSERT_TRUE(demoLocalRecording(f, sim.port(), db, folder));

    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    QString clip;
    ASSERT_TRUE(waitPaced([&] {
        clip = closedFile(db);
        return !clip.isEmpty();
    }, 180000)) << run.output().right(4000).toStdString();
    x.grab().save(outPath(QStringLiteral("player-main")));

    // The title bar's player button opens the player's frame.
    x.click(kPlayerButton);
    ASSERT_TRUE(waitWindow(x, kPlayerFrame)) << run.output().right(4000).toStdString();
    const QRect frame = x.windowOfSize(kPlayerFrame).geometry;
    const auto at = [&](const QPoint& p) { return frame.topLeft() + p; };
    const QRect picture(at(kPicture.topLeft()), kPicture.size()), progress(at(kProgress.topLeft()), kProgress.size());
    x.grab().save(outPath(QStringLiteral("player-open")));
    const QImage idleProgress = x.grab().copy(progress);

    // Its add button opens the file dialog; the clip is typed into it.
    x.click(at(kAddButton));
    ASSERT_TRUE(waitWindow(x, kFileDialog)) << run.output().right(4000).toStdString();
    ASSERT_TRUE(x.waitForFocus(x.windowOfSize(kFileDialog).id, kWaitMs));
    x.type(clip);
    x.key("Return");

    // Moving pictures and a progress that goes on.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return showsPicture(x, picture.center()) && showsPicture(x, picture.topLeft() + QPoint(40, 40));
    }, kWaitMs)) << describe(x, QStringLiteral("player-picture"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(progress) != idleProgress; },
                          10000))
        << describe(x, QStringLiteral("player-progress"));
    x.grab().save(outPath(QStringLiteral("player-playing")));
    const QImage shown = x.grab().copy(progress);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(progress) != shown; }, 10000))
        << describe(x, QStringLiteral("player-progress-stood"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(picture) != x.grab().copy(picture); },
                          10000))
        << "the picture stood still";

    // Pause holds the picture and the progress; play releases them.
    x.click(at(kPlayButton));
    // Paused once the picture and the progress hold still for half a second
    // (the frames already queued are shown first).
    QImage held, heldProgress;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage p = x.grab().copy(picture), g = x.grab().copy(progress);
        const bool still = p == held && g == heldProgress;
        held = p;
        heldProgress = g;
        if (!still)
            QThread::msleep(500);
        return still;
    }, 10000)) << describe(x, QStringLiteral("player-pausing"));
    // And they stay so.
    QThread::msleep(2500);
    EXPECT_EQ(x.grab().copy(picture), held) << describe(x, QStringLiteral("player-paused"));
    EXPECT_EQ(x.grab().copy(progress), heldProgress);
    x.grab().save(outPath(QStringLiteral("player-paused")));
    x.click(at(kPlayButton));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(picture) != held; }, 10000))
        << describe(x, QStringLiteral("player-resumed"));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(progress) != heldProgress; },
                          10000))
        << describe(x, QStringLiteral("player-resumed-progress"));
    run.kill();
}
