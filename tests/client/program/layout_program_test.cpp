// The user layout editor in the real program: drawn with the pointer from
// the layout picker's edit entry, written to "screen.xml" and offered as the
// picker's custom button, which gives the grid its merged window.
#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>


using zt_fake::AppFolder;
using zt_fake::ClientRun;
using zt_fake::XServer;

namespace {

const QSize kRegisterFrame(640, 550);
constexpr int kWaitMs = 30000;

QString shots()
{
    const QString d = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/client-program");
    QDir().mkpath(d);
    return d;
}

bool waitWindowOfSize(const XServer& x, const QSize& size)
{
    return x.waitFor(
        [&](const QList<XServer::Window>& ws) {
            for (const auto& w : ws)
                if (w.geometry.size() == size)
                    return true;
            return false;
        },
        kWaitMs);
}

// The first run's registration: the password twice with "log in now", the
// two security answers.
void registerAndLogIn(XServer& x)
{
    const XServer::Window frame = x.windowOfSize(kRegisterFrame);
    ASSERT_NE(frame.id, 0u);
    ASSERT_TRUE(x.waitForFocus(frame.id, kWaitMs));
    const QString password = QStringLiteral("first2024run");
    x.type(password);
    x.key("Tab");
    x.type(password);
    x.key("Tab");
    x.key("space");
    x.key("Tab");
    x.key("space");
    x.type(QStringLiteral("Rex"));
    x.key("Tab");
    x.type(QStringLiteral("Volvo"));
    x.key("Return");
}

bool mainWindowShown(const XServer& x)
{
    return x.waitFor(
        [&](const QList<XServer::Window>& ws) {
            for (const auto& w : ws)
                if (w.title == QLatin1String("zentor"))
                    return true;
            return false;
        },
        kWaitMs);
}

} // namespace

namespace {

void xdotool(const XServer& x, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
}

// A real drag with the left button, in small steps.
void drag(const XServer& x, const QPoint& from, const QPoint& to)
{
    QStringList a{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                  QStringLiteral("sleep"), QStringLiteral("0.2")};
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        a << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y()) << QStringLiteral("sleep")
          << QStringLiteral("0.05");
    }
    a << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(x, a);
}

QString run(const QString& tool, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.waitForFinished(20000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// The file's layouts attribute by attribute, as Python's xml.etree reads it.
QString fileAsRead(const QString& path)
{
    const QString script = QStringLiteral(
        "import sys, xml.etree.ElementTree as ET\n"
        "r = ET.parse(sys.argv[1]).getroot()\n"
        "print(r.tag)\n"
        "for s in r:\n"
        "  print(s.tag, s.get('name'), s.get('row'), s.get('colum'))\n"
        "  for e in s:\n"
        "    if e.tag == 'elementScreen':\n"
        "      print(e.tag, ' '.join(e.get(k) for k in ['value','rowSpan','columnSpan','right_line','buttom_line',"
        "'Rect_x','Rect_y','Rect_w','Rect_h']))\n"
        "    else:\n"
        "      print(e.tag, e.get('SelRect_left_top'), e.get('SelRect_right_bottom'))\n");
    return run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}).trimmed();
}

// The layout named A1 of the worked example: a 3 x 3 grid whose top-left
// 2 x 2 cells are one window.
const char* const kExample =
    "customScreenConfig\n"
    "screenName A1 3 3\n"
    "elementScreen 1 2 2 1 1 2 2 222 149\n"
    "elementScreen 0 1 1 0 1 224 2 222 149\n"
    "elementScreen 1 1 1 0 0 446 2 222 149\n"
    "elementScreen 0 1 1 1 0 2 150 222 149\n"
    "elementScreen 0 1 1 0 0 224 150 222 149\n"
    "elementScreen 1 1 1 0 0 446 150 222 149\n"
    "elementScreen 1 1 1 0 0 2 299 222 149\n"
    "elementScreen 1 1 1 0 0 224 299 222 149\n"
    "elementScreen 1 1 1 0 0 446 299 222 149\n"
    "elementSelScreen 0 4";

} // namespace

TEST(ProgramUserLayout, DrawnInTheEditorWrittenToTheFileAndOfferedByThePicker)
{
    AppFolder f(QStringLiteral("user layout"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun client(f, &x);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(waitWindowOfSize(x, kRegisterFrame)) << client.output().toStdString();
    registerAndLogIn(x);
    ASSERT_TRUE(mainWindowShown(x)) << client.output().toStdString();
    QThread::msleep(3000);
    // The layout picker above its button, its edit entry at the bottom.
    const QPoint picker(1141, 711), edit(905, 638);
    x.click(picker);
    QThread::msleep(1000);
    x.grab().save(shots() + QStringLiteral("/user-layout-picker.png"));
    x.click(edit);
    // The editor: its list's add button, the 670 x 450 canvas at (398, 140)
    // of the screen, merge, and the frame's close button.
    const QPoint add(240, 628), merge(941, 122), close(1054, 86), canvas(398, 140);
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.grab().pixelColor(canvas + QPoint(100, 100)) == QColor(0, 0, 0); }, kWaitMs))
        << "no editor";
    x.click(add);
    QThread::msleep(1500);
    x.grab().save(shots() + QStringLiteral("/user-layout-name.png"));
    x.type(QStringLiteral("A1"));
    x.key("Return");
    QThread::msleep(1000);
    // From the top-left cell's middle to the middle cell's: the top-left
    // 2 x 2 cells.
    drag(x, canvas + QPoint(113, 76), canvas + QPoint(335, 225));
    QThread::msleep(300);
    x.click(merge);
    QThread::msleep(800);
    x.grab().save(shots() + QStringLiteral("/user-layout-merged.png"));
    x.click(close);
    const QString file = f.appDir() + QStringLiteral("/screen.xml");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, kWaitMs)) << "no screen.xml";
    int code = -1;
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    EXPECT_EQ(fileAsRead(file), QLatin1String(kExample));
    x.click(picker);
    QThread::msleep(1000);
    x.grab().save(shots() + QStringLiteral("/user-layout-picker-custom.png"));
    x.click(QPoint(951, 638));
    QThread::msleep(500);
    x.key("Escape");
    QThread::msleep(1500);
    const QImage grid = x.grab();
    grid.save(shots() + QStringLiteral("/user-layout-grid.png"));
    // The grid beside the side panel, 1010 x 620 from (267, 61): the first
    // window takes two thirds each way, five windows of a third around it.
    auto lineAt = [&grid](QPoint p, bool vertical) {
        for (int d = -3; d <= 3; ++d) {
            const QColor c = grid.pixelColor(vertical ? p + QPoint(d, 0) : p + QPoint(0, d));
            if (qGray(c.rgb()) > 200)
                return true;
        }
        return false;
    };
    const int third = 1010 / 3, thirdH = 620 / 3;
    EXPECT_FALSE(lineAt(QPoint(267 + third, 61 + thirdH / 2), true)) << "inside the merged window";
    EXPECT_FALSE(lineAt(QPoint(267 + third / 2, 61 + thirdH), false)) << "inside the merged window";
    EXPECT_TRUE(lineAt(QPoint(267 + 2 * third, 61 + thirdH / 2), true)) << "right of the merged window";
    EXPECT_TRUE(lineAt(QPoint(267 + third / 2, 61 + 2 * thirdH), false)) << "below the merged window";
    EXPECT_TRUE(lineAt(QPoint(267 + third, 61 + 2 * thirdH + thirdH / 2), true)) << "between the lower windows";
    EXPECT_TRUE(lineAt(QPoint(267 + 2 * third + third / 2, 61 + thirdH), false)) << "between the right windows";
}
