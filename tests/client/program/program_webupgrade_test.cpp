// The real program's built-in web client and firmware upgrade against the
// simulator program's demo recorder (the private protocol, a newer firmware
// of its maker offered): the device table's lit upgrade button offers the
// firmware found after the login without asking the recorder again; the
// recorder's settings open the built-in client, whose live page shows the
// channel's picture with its advancing time and the channels' states, and
// whose maintenance page upgrades a firmware chosen in the program's file
// chooser with its progress to the end, the recorder's image of it having
// the file's SHA-256.
#include "program_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <vector>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its Device tile, the
// device table's first row (its status dot, settings and upgrade buttons);
// the upgrade offer's frame and its Cancel button; inside the built-in
// client's window (964 x 768 at the screen's top left) the navigation's
// live and maintenance entries, the live picture, its time and the
// channels' states, the firmware chooser button, the chosen file's name,
// Start and the progress bar, as the screenshots the test saves show them.
const QPoint kHomeTab(217, 28), kDeviceTile(homeTileX(6), 505), kStatusDot(599, 173), kSettingsButton(1122, 174),
    kUpgradeButton(1182, 174);
const QSize kOffer(284, 208), kWebWindow(964, 768);
const QPoint kOfferCancel(225, 176);
const QPoint kLiveNav(190, 55), kMaintenanceNav(363, 55);
const QRect kPicture(14, 105, 300, 250), kLiveTime(14, 357, 240, 16), kStates(40, 386, 200, 60);
const QPoint kChooseFirmware(127, 188), kStart(57, 253);
const QRect kChosenFile(232, 180, 700, 16), kProgressEnd(250, 250, 22, 8), kUpgradeNote(28, 279, 600, 16);

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

// A device firmware file as the recorder checks it: the head with its CRC
// over everything but the CRC's own bytes, a section table and the sections.
QByteArray firmwareFile(const std::vector<int>& sections)
{
    const int n = int(sections.size());
    QByteArray f(276 + n * 92, 0);
    const auto put = [&](int at, quint32 v) { std::memcpy(f.data() + at, &v, 4); };
    put(12, quint32(n));
    std::memcpy(f.data() + 16, "ZT-FIRMWARE-TEST", 16);
    int offset = f.size();
    for (int i = 0; i < n; ++i) {
        put(276 + i * 92 + 8, quint32(offset));
        put(276 + i * 92 + 12, quint32(sections[size_t(i)]));
        put(276 + i * 92 + 16, quint32(i));
        offset += sections[size_t(i)];
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < sections[size_t(i)]; ++k)
            f.append(char((k * 7 + i * 13) & 0xFF));
    quint32 table[256];
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int b = 0; b < 8; ++b)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    quint32 crc = 0;
    for (int i = 0; i < f.size(); ++i)
        if (i < 4 || i >= 8)
            crc = table[(crc ^ quint8(f[i])) & 0xFF] ^ (crc >> 8);
    put(4, crc);
    return f;
}

bool lit(const XServer& x)
{
    const QColor c = x.grab().pixelColor(kUpgradeButton);
    return c.red() > 200 && c.green() > 140 && c.blue() < 100;
}

// The picture: mostly neither black nor the page, in several colours.
bool pictureShown(const QImage& shot)
{
    const QColor page = shot.pixelColor(600, 600);
    int lit = 0;
    QSet<int> hues;
    for (int y = kPicture.top(); y <= kPicture.bottom(); y += 2)
        for (int x = kPicture.left(); x <= kPicture.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (qGray(c.rgb()) < 20 || (qAbs(c.red() - page.red()) < 8 && qAbs(c.green() - page.green()) < 8))
                continue;
            ++lit;
            if (c.hsvSaturation() > 150)
                hues << c.hsvHue() / 30;
        }
    return lit > (kPicture.width() / 2) * (kPicture.height() / 2) * 8 / 10 && hues.size() >= 3;
}

} // namespace

TEST(ProgramWebUpgrade, TheLitButtonOffersWithoutAskingAndTheBuiltInClientShowsLiveAndUpgradesAChosenFirmware)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("web upgrade"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--online-upgrade-device"), QStringLiteral("1")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // Home tab, its Device tile: the device table with the recorder online.
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(kDeviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        return homeShown();
    }, kWaitMs)) << describe(x, QStringLiteral("upgrade-home"));
    x.click(kDeviceTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QColor c = x.grab().pixelColor(kStatusDot);
        return c.green() > 150 && c.red() < 120;
    }, 60000)) << describe(x, QStringLiteral("upgrade-row-online"));

    // The check after the login asked the recorder once and lit the button.
    // The simulator's output is read while events are processed.
    const auto queries = [&] {
        QTest::qWait(500);
        return sim.log().count(QStringLiteral("sim1 status request 615"));
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return lit(x); }, 60000))
        << describe(x, QStringLiteral("upgrade-not-lit")) << sim.log().right(2000).toStdString();
    x.grab().save(outPath(QStringLiteral("upgrade-lit")));
    EXPECT_EQ(queries(), 1);

    // The lit button offers the firmware found, without asking again.
    x.click(kUpgradeButton);
    ASSERT_TRUE(waitWindow(x, kOffer));
    const QRect offer = x.windowOfSize(kOffer).geometry;
    // Its three lines: the device type, the running and the offered version
    // (counted once the window has drawn them).
    auto offerLines = [&] {
        int lines = 0, run0 = 0;
        const QImage shot = x.grab();
        for (int y = offer.top() + 40; y < offer.top() + 140; ++y) {
            int dark = 0;
            for (int px = offer.left() + 10; px < offer.right() - 10; ++px)
                dark += qGray(shot.pixel(px, y)) < 100;
            if (dark >= 2) {
                ++run0;
            } else {
                lines += run0 >= 5;
                run0 = 0;
            }
        }
        return lines;
    };
    int lines = 0;
    x.waitFor([&](const QList<XServer::Window>&) { return (lines = offerLines()) == 3; }, kWaitMs);
    x.grab().save(outPath(QStringLiteral("upgrade-offer")));
    EXPECT_EQ(lines, 3);
    EXPECT_FALSE(lit(x)); // shown: no longer waiting
    x.click(offer.topLeft() + kOfferCancel);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kOffer); }, kWaitMs))
        << describe(x, QStringLiteral("upgrade-offer-stays"));
    QThread::msleep(1000);
    EXPECT_EQ(queries(), 1) << "the offer asked the recorder again";

    // The settings button: the built-in client; its live page shows the
    // channel's picture with its time moving on and the channels' states.
    x.click(kSettingsButton);
    ASSERT_TRUE(waitWindow(x, kWebWindow));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kLiveNav);
        QThread::msleep(1000);
        return pictureShown(x.grab());
    }, 90000)) << describe(x, QStringLiteral("upgrade-live")) << sim.log().right(2000).toStdString();
    const QImage firstTime = x.grab().copy(kLiveTime);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(kLiveTime) != firstTime; }, 10000))
        << describe(x, QStringLiteral("upgrade-live-time"));
    EXPECT_GT(lightRows(firstTime, QRect(QPoint(0, 0), kLiveTime.size())), 0) << "no time shown";
    EXPECT_EQ(lightRows(x.grab(), kStates), 4) << describe(x, QStringLiteral("upgrade-live-states"));
    x.grab().save(outPath(QStringLiteral("upgrade-live")));

    // Maintenance: the firmware chosen in the program's chooser, started,
    // its progress to the end; the recorder's image has the file's SHA-256.
    QTemporaryDir dir;
    const QByteArray bytes = firmwareFile({90000, 20000, 777});
    const QString fw = dir.filePath(QStringLiteral("recorder.sw"));
    {
        QFile out(fw);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    auto chooserShown = [&] {
        const QColor c = x.grab().pixelColor(kChooseFirmware);
        return c.red() > 220 && c.green() > 220 && c.blue() > 220;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kMaintenanceNav);
        QThread::msleep(1000);
        return chooserShown();
    }, kWaitMs)) << describe(x, QStringLiteral("upgrade-maintenance"));
    const int windowsBefore = x.windows().size();
    x.click(kChooseFirmware);
    XServer::Window chooser;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.title == QLatin1String("Open"))
                chooser = w;
        return chooser.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("upgrade-chooser"));
    ASSERT_TRUE(x.waitForFocus(chooser.id, kWaitMs));
    x.type(fw);
    x.key("Return");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) { return ws.size() == windowsBefore; }, kWaitMs))
        << describe(x, QStringLiteral("upgrade-chooser-stays"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return lightRows(x.grab(), kChosenFile) > 0; }, kWaitMs))
        << describe(x, QStringLiteral("upgrade-chosen"));
    x.click(kStart);
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("image.sha256=") + sha); }, 60000))
        << sim.log().right(3000).toStdString();
    // The bar full: its end no longer the empty bar's light grey.
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QColor c = x.grab().pixelColor(kProgressEnd.center());
        return c.hsvSaturation() > 80;
    }, 60000)) << describe(x, QStringLiteral("upgrade-progress"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("sim1 upgrade flash done")); }, 20000))
        << sim.log().right(3000).toStdString();
    x.grab().save(outPath(QStringLiteral("upgrade-done")));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return lightRows(x.grab(), kUpgradeNote) > 0; }, kWaitMs))
        << describe(x, QStringLiteral("upgrade-note"));

    x.close(x.windowOfSize(kWebWindow).id);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kWebWindow); }, kWaitMs))
        << describe(x, QStringLiteral("upgrade-web-stays"));
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(run.waitFinished(60000));
    EXPECT_FALSE(run.crashed());
    EXPECT_FALSE(run.output().contains(QStringLiteral("ERROR: AddressSanitizer"))) << run.output().right(6000).toStdString();
}
