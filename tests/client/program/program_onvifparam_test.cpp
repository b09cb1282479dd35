// The real program's ONVIF settings window against tools/onvifsim: the
// camera added with protocol ONVIF, its row's settings button, the Live tab
// with the camera's picture and its on-screen name and time; the name label
// dragged and renamed, saved: the camera's SOAP log holds the on-screen-text
// set with the new name and the position scaled to the reference grid; the
// Maintain tab's firmware upgrade confirmed with the device password: the
// camera receives the file's bytes under Digest, and after the countdown the
// program logs in again.
#include "program_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace programtest;

namespace {

const QPoint kSettingsButton(1137, 174);
const QSize kOnvifWindow(870, 630);
// Inside the settings window (from its top left), as its screenshots show:
// the preview's corner, a point on the picture, the camera's name label
// (where it is grabbed, and its top left), where it is dropped, the name
// field, Save, the System button.
const QPoint kPreviewTopLeft(476, 20), kPreviewProbe(560, 480), kNameLabel(486, 26), kNameLabelTopLeft(478, 22),
    kNameDrop(600, 200), kNameField(410, 32), kSave(813, 605), kSystemButton(52, 82), kOpenFile(788, 204),
    kUpgrade(788, 238);
const int kPreviewHeight = 536;

class CameraRun
{
public:
    CameraRun()
    {
        m_dir = outputDir() + QStringLiteral("/onvifsim-settings");
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_port = freePort();
        const QString cache = qEnvironmentVariable("ZT_TEST_CACHE_DIR", QDir::tempPath());
        const QString config = QStringLiteral(R"({"profiles": 2, "gst": ["h264", "h264slices"], )"
                                              R"("stream_paths": ["h264", "h264slices"], "gst_seconds": 300, )"
                                              R"("reboot_down": 1, "cache": "%1"})")
                                   .arg(cache);
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sim.start(QStringLiteral("/usr/bin/python3"),
                    {qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/tools/onvifsim/onvifsim.py"),
                     QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--record"), m_dir,
                     QStringLiteral("--config"), config});
    }
    ~CameraRun()
    {
        m_sim.closeWriteChannel();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
        m_sim.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    QString dir() const { return m_dir; }
    bool ready()
    {
        return QTest::qWaitFor([&] { return m_sim.canReadLine() && m_sim.readLine().startsWith("READY"); }, 60000);
    }
    QList<QJsonObject> entries() const
    {
        QList<QJsonObject> out;
        QFile f(m_dir + QStringLiteral("/requests.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd())
            out << QJsonDocument::fromJson(f.readLine()).object();
        return out;
    }
    int count(const QString& op) const
    {
        int n = 0;
        for (const QJsonObject& o : entries())
            n += o.value(QStringLiteral("op")).toString() == op;
        return n;
    }

private:
    QProcess m_sim;
    QString m_dir;
    quint16 m_port = 0;
};

QPoint inWindow(const XServer& x, const QPoint& p) { return x.windowOfSize(kOnvifWindow).geometry.topLeft() + p; }

void shoot(const XServer& x, const char* name)
{
    x.grab().save(outputDir() + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
}

void xdotool(const XServer& x, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
}

} // namespace

TEST(ProgramOnvifSettings, LiveTextSavedAndFirmwareUploadedThroughTheSettingsWindow)
{
    AppFolder f(QStringLiteral("onvif settings"));
    ASSERT_TRUE(f.ok());
    CameraRun sim;
    ASSERT_TRUE(sim.ready()) << "the ONVIF simulator did not start";
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
    // The program's whole output beside the screenshots, however the test ends.
    struct KeepOutput {
        ClientRun& run;
        ~KeepOutput()
        {
            QFile out(outputDir() + QStringLiteral("/onvif-settings-output.txt"));
            if (out.open(QIODevice::WriteOnly))
                out.write(run.output().toUtf8());
        }
    } keep{run};
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    ASSERT_NO_FATAL_FAILURE(addOnvifCamera(x, sim.port(), QStringLiteral("onvifset")));

    // The row's settings button opens the ONVIF window on Live.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        if (hasWindow(x, kOnvifWindow))
            return true;
        x.click(kSettingsButton);
        QThread::msleep(1000);
        return hasWindow(x, kOnvifWindow);
    }, kWaitMs)) << describe(x, QStringLiteral("onvifset-window"));
    // The camera's picture replaces the placeholder; its name and time lie on it.
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, inWindow(x, kPreviewProbe)); },
                          30000))
        << describe(x, QStringLiteral("onvifset-no-picture"));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), QRect(inWindow(x, kPreviewTopLeft), QSize(375, 520)), QColor(255, 0, 0)) > 20;
    }, 30000)) << "the time label";
    shoot(x, "onvifset-live");

    // Drag the name label, rename, Save.
    const QPoint grab = inWindow(x, kNameLabel), drop = inWindow(x, kNameDrop);
    xdotool(x, {QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()), QStringLiteral("sleep"),
                QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                QStringLiteral("0.3")});
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = grab + (drop - grab) * i / 10;
        xdotool(x, {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
                    QStringLiteral("0.05")});
    }
    xdotool(x, {QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"), QStringLiteral("1")});
    x.click(inWindow(x, kNameField));
    x.key("End");
    for (int i = 0; i < 16; ++i)
        x.key("BackSpace");
    x.type(QStringLiteral("Yard"));
    QThread::msleep(300);
    shoot(x, "onvifset-dragged");
    const int before = sim.count(QStringLiteral("SetOSD"));
    x.click(inWindow(x, kSave));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.count(QStringLiteral("SetOSD")) > before; }, 20000))
        << describe(x, QStringLiteral("onvifset-no-set"));
    QString nameSet;
    waitPaced([&] {
        for (const QJsonObject& o : sim.entries())
            if (o.value(QStringLiteral("op")).toString() == QStringLiteral("SetOSD")) {
                const QString file = sim.dir() + QLatin1Char('/') + o.value(QStringLiteral("file")).toString();
                if (runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                                        QStringLiteral("string(//*[local-name()='PlainText'])"), file})
                        .trimmed() == QStringLiteral("Yard"))
                    nameSet = file;
            }
        return !nameSet.isEmpty();
    }, kWaitMs);
    ASSERT_FALSE(nameSet.isEmpty()) << "no on-screen-text set with the new name";
    auto number = [&](const char* xpath) {
        return runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QLatin1String(xpath), nameSet}).trimmed().toDouble();
    };
    const double px = number("string(//*[local-name()='Position']/*[local-name()='Pos']/@x)");
    const double py = number("string(//*[local-name()='Position']/*[local-name()='Pos']/@y)");
    // The label's top left where it was dropped, in the 704 x 576 grid of
    // a 375 pixel wide preview, as the camera's -1..1 position.
    const QPoint label = kNameDrop - (kNameLabel - kNameLabelTopLeft) - kPreviewTopLeft;
    const double gx = label.x() * 704.0 / 375, gy = label.y() * 576.0 / kPreviewHeight;
    EXPECT_NEAR(px, (gx - 352) / 352, 0.06) << nameSet.toStdString();
    EXPECT_NEAR(py, -(gy - 288) / 288, 0.06) << nameSet.toStdString();
    shoot(x, "onvifset-saved");

    // System, Maintain: a firmware file chosen in the file dialog, Upgrade,
    // the device's password.
    const QRect onvifWindow = x.windowOfSize(kOnvifWindow).geometry;
    const QImage onLive = x.grab().copy(onvifWindow);
    x.click(inWindow(x, kSystemButton));
    ASSERT_TRUE(waitRedrawn(x, onvifWindow, onLive)) << describe(x, QStringLiteral("onvifset-no-system"));
    shoot(x, "onvifset-system");
    const QString firmware = outputDir() + QStringLiteral("/onvifset-firmware.bin");
    QByteArray image("ZTFW-3.0");
    for (int i = 0; i < 4096; ++i)
        image += QByteArray::number(i * 7919);
    {
        QFile fw(firmware);
        ASSERT_TRUE(fw.open(QIODevice::WriteOnly));
        fw.write(image);
    }
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    const int windowsBefore = x.windows().size();
    const QList<unsigned long> idsBefore = windowIds(x);
    auto newWindow = [&] {
        for (const XServer::Window& w : x.windows())
            if (!idsBefore.contains(w.id))
                return w;
        return XServer::Window();
    };
    x.click(inWindow(x, kOpenFile));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& w) { return w.size() > windowsBefore; }, kWaitMs))
        << describe(x, QStringLiteral("onvifset-no-file-dialog"));
    ASSERT_TRUE(x.waitForFocus(newWindow().id, kWaitMs)) << describe(x, QStringLiteral("onvifset-file-dialog-focus"));
    x.type(firmware);
    x.key("Return");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& w) { return w.size() == windowsBefore; }, kWaitMs))
        << describe(x, QStringLiteral("onvifset-file-dialog-stays"));
    QThread::msleep(500);
    shoot(x, "onvifset-file-chosen");
    x.click(inWindow(x, kUpgrade));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& w) { return w.size() > windowsBefore; }, kWaitMs))
        << describe(x, QStringLiteral("onvifset-no-password"));
    ASSERT_TRUE(x.waitForFocus(newWindow().id, kWaitMs)) << describe(x, QStringLiteral("onvifset-password-focus"));
    shoot(x, "onvifset-password");
    x.type(QStringLiteral("123456"));
    x.key("Return");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonObject& o : sim.entries())
            if (o.value(QStringLiteral("op")).toString() == QStringLiteral("upload") &&
                o.value(QStringLiteral("result")).toString() == QStringLiteral("ok"))
                return true;
        return false;
    }, 30000)) << describe(x, QStringLiteral("onvifset-no-upload"));
    QJsonObject upload;
    for (const QJsonObject& o : sim.entries())
        if (o.value(QStringLiteral("op")).toString() == QStringLiteral("upload"))
            upload = o;
    EXPECT_EQ(upload.value(QStringLiteral("sha256")).toString(), sha);
    EXPECT_EQ(upload.value(QStringLiteral("scheme")).toString(), QStringLiteral("Digest"));
    QThread::msleep(1500);
    shoot(x, "onvifset-countdown");
    // After the (time-scaled) countdown the program logs the camera in again.
    const int logins = sim.count(QStringLiteral("GetCapabilities"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.count(QStringLiteral("GetCapabilities")) > logins; }, 60000))
        << describe(x, QStringLiteral("onvifset-no-login"));
    shoot(x, "onvifset-after-login");
    x.close(x.windowOfSize(kOnvifWindow).id);
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
}
