// What an operator sees of the whole program: a console that stays quiet
// over an idle minute while a live tile plays (the debug lines are off), a
// tile that says its recorder went offline, and a refusal that pops up as an
// error (red, with the error icon), not as a success.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QThread>

#include <memory>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The start layout's first tile on the program's 1280 x 800 screen.
const QRect kFirstTile(267, 61, 505, 310);

int lightPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(shot.pixel(x, y)) > 150;
    return n;
}

} // namespace

TEST(ProgramOperator, AQuietIdleConsoleAnOfflineTileThatSaysSoAndARefusalThatLooksLikeAnError)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("operator"));
    ASSERT_TRUE(f.ok());
    auto sim = std::make_unique<SimRun>();
    ASSERT_TRUE(sim->listening()) << sim->log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim->port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();

    XServer x;
    ClientRun run(f, &x);
    // The recorder streams at the real rate: the SDK's time-outs no shorter
    // than half their length; the idle minute is half a minute.
    const int scale = 2;
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QString::number(scale));
    // A normal run: the debug lines as the program has them by default.
    run.unsetEnv(QStringLiteral("QT_LOGGING_RULES"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QList<int> rows = channelRowsOfTheTree(x, QStringLiteral("operator-tree"));
    ASSERT_GE(rows.size(), 4) << describe(x, QStringLiteral("operator-tree-rows"));
    ASSERT_TRUE(playFirstChannel(x, rows, *sim)) << run.output().right(3000).toStdString();
    const QPoint inTile = kFirstTile.topLeft() + QPoint(kFirstTile.width() / 4, kFirstTile.height() / 4);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, inTile); }, kWaitMs))
        << describe(x, QStringLiteral("operator-playing"));

    // An idle minute (scaled) with the tile playing: the console stays
    // (almost) silent. The lines are read as they come.
    QThread::msleep(2000);
    const int from = run.output().size();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 60000 / scale) {
        QThread::msleep(250);
        run.output();
    }
    const QStringList lines = run.output().mid(from).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    {
        QFile log(outputDir() + QStringLiteral("/operator-idle-minute.log"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    EXPECT_LE(lines.size(), 5) << lines.size() << " lines in an idle minute:\n"
                               << lines.mid(0, 40).join(QLatin1Char('\n')).toStdString();

    // The recorder goes away: its tile stops and says the channel is offline.
    sim.reset();
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        return shot.pixelColor(inTile) == QColor(18, 27, 35) &&
               lightPixels(shot, QRect(kFirstTile.center() - QPoint(60, 12), QSize(120, 24))) > 20;
    }, 90000)) << describe(x, QStringLiteral("operator-offline-tile"));
    x.grab().save(outputDir() + QStringLiteral("/operator-offline-tile.png"));

    // The home tile "Alarm linkage": a channel of the offline recorder is
    // refused with an error, which pops up red with the error icon.
    const QPoint homeTab(217, 28), alarmTile(homeTileX(7), 505);
    x.click(homeTab);
    QThread::msleep(1000);
    x.click(alarmTile);
    QList<int> tree;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        tree = textRows(x.grab(), 40, 200, 95, 400);
        if (tree.size() >= 6)
            return true;
        if (!tree.isEmpty())
            doubleClick(x, 90, tree.last());
        QThread::msleep(700);
        tree = textRows(x.grab(), 40, 200, 95, 400);
        return tree.size() >= 6;
    }, kWaitMs)) << describe(x, QStringLiteral("operator-linkage-tree"));
    const QSize toast(220, 165);
    XServer::Window message;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        message = x.windowOfSize(toast);
        if (message.id != 0)
            return true;
        x.click(QPoint(120, tree.at(3)));
        QThread::msleep(500);
        message = x.windowOfSize(toast);
        return message.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("operator-refusal"));
    const QImage shot = x.grab();
    shot.save(outputDir() + QStringLiteral("/operator-error-toast.png"));
    const QColor band = shot.pixelColor(message.geometry.center().x(), message.geometry.top() + 3);
    EXPECT_GT(band.red(), 180) << describe(x, QStringLiteral("operator-toast-colour"));
    EXPECT_LT(band.blue(), 100);
    // The toast is the one place its text shows: a normal run's console
    // does not echo it (a message's text is among the debug lines).
    EXPECT_FALSE(run.output().contains(QStringLiteral("pop-up:"))) << run.output().right(2000).toStdString();

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    QFile log(outputDir() + QStringLiteral("/operator.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(run.output().toUtf8());
}
