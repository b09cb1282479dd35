// The user layout editor in the real program: drawn with the pointer from
// the layout picker's edit entry, written to "screen.xml" and offered as the
// picker's custom button, which gives the grid its merged window.
#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"
#include "program_support.h"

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
using namespace programtest;


namespace {

void xdotool(const XServer& x, const QStringList& args)
{
    // The environment is the test's own with DISPLAY replaced, so xdotool is still found through
    // PATH but acts on this server. The call blocks for up to 20 seconds, which keeps later steps
    // from overtaking the pointer; its result is not reported.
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
    // All steps go to a single xdotool process, so the button stays down without a pause for
    // starting another. The sleeps add up to 0.3 + 0.2 + 10 * 0.05 + 0.2 = 1.2 seconds, well
    // within the wait in xdotool().
    QStringList a{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                  QStringLiteral("sleep"), QStringLiteral("0.2")};
    for (int i = 1; i <= 10; ++i) {
        // Multiplying before dividing makes step 10 land exactly on to. For a way of (222, 149)
        // the first step is (22.2, 14.9), which QPoint rounds to (22, 15).
        const QPoint p = from + (to - from) * i / 10;
        a << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y()) << QStringLiteral("sleep")
          << QStringLiteral("0.05");
    }
    a << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(x, a);
}

// The file's layouts attribute by attribute, as Python's xml.etree reads it.
QString fileAsRead(const QString& path)
{
    // The attributes are printed in the order of this list, whatever their order in the file, so
    // the comparison does not depend on how the file is laid out. A missing attribute gives None,
    // on which join() fails, and the output then cannot match.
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
    // With "-c" the path arrives as sys.argv[1]. Trimming removes the last line break, which
    // kExample does not have.
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}).trimmed();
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

// The worked example as the editor writes it.
QByteArray exampleFile()
{
    QByteArray xml = "<customScreenConfig>\n    <screenName name=\"A1\" row=\"3\" colum=\"3\">\n";
    // The cells come from kExample, so the file and the expected reading share their numbers. Its
    // first two lines match neither branch below: the name and the 3 x 3 size are written out
    // above and must be changed in both places.
    const QStringList lines = QString::fromLatin1(kExample).split(QLatin1Char('\n'));
    const char* const keys[] = {"value", "rowSpan", "columnSpan", "right_line", "buttom_line",
                                "Rect_x", "Rect_y", "Rect_w", "Rect_h"};
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.first() == QLatin1String("elementScreen")) {
            xml += "        <elementScreen";
            // Field 0 is the tag, so attribute i takes field i + 1; keys has to keep the order in
            // which fileAsRead() prints.
            for (int i = 0; i < 9; ++i)
                xml += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(keys[i]), f.at(i + 1)).toUtf8();
            xml += "/>\n";
        } else if (f.first() == QLatin1String("elementSelScreen")) {
            xml += QStringLiteral("        <elementSelScreen SelRect_left_top=\"%1\" SelRect_right_bottom=\"%2\"/>\n")
                       .arg(f.at(1), f.at(2))
                       .toUtf8();
        }
    }
    return xml + "    </screenName>\n</customScreenConfig>\n";
}

// The grid beside the side panel, 1010 x 620 from (267, 61), in the
// example's layout: the first window takes two thirds each way, five
// windows of a third around it. Empty when it is, else what is wrong.
QString exampleGridWrong(const QImage& grid)
{
    // Looks across the expected line, three pixels to either side, for one brighter than 200. That
    // margin takes up the rounding of the thirds: a vertical line is searched along x, a
    // horizontal one along y.
    auto lineAt = [&grid](QPoint p, bool vertical) {
        for (int d = -3; d <= 3; ++d) {
            const QColor c = grid.pixelColor(vertical ? p + QPoint(d, 0) : p + QPoint(0, d));
            if (qGray(c.rgb()) > 200)
                return true;
        }
        return false;
    };
    // The thirds are 336 and 206 pixels. The merged window must have no line at x 603 or y 267 but
    // must have one at x 939 and y 473; outside it, x 603 and y 267 are lines again.
    const int third = 1010 / 3, thirdH = 620 / 3;
    if (lineAt(QPoint(267 + third, 61 + thirdH / 2), true) || lineAt(QPoint(267 + third / 2, 61 + thirdH), false))
        return QStringLiteral("a line inside the merged window");
    if (!lineAt(QPoint(267 + 2 * third, 61 + thirdH / 2), true) || !lineAt(QPoint(267 + third / 2, 61 + 2 * thirdH), false))
        return QStringLiteral("no line around the merged window");
    if (!lineAt(QPoint(267 + third, 61 + 2 * thirdH + thirdH / 2), true) ||
        !lineAt(QPoint(267 + 2 * third + third / 2, 61 + thirdH), false))
        return QStringLiteral("the small windows are not apart");
    return QString();
}

// The middle of the merged window, clear of the picture's overlays.
const QPoint kMergedWindow(267 + 1010 / 3 - 60, 61 + 620 / 3 - 40);
// Screen positions: a click on kPicker opens the picker, and kCustomButton lies in the window that
// then appears. They hold for one place and size of the main window.
const QPoint kPicker(1141, 711), kCustomButton(951, 638);

} // namespace

TEST(ProgramUserLayout, DrawnInTheEditorWrittenToTheFileAndOfferedByThePicker)
{
    AppFolder f(QStringLiteral("user layout"));
    ASSERT_TRUE(f.ok());
    // Declared before the client, which keeps its address: locals are destroyed in reverse order,
    // so the client goes before its display does.
    XServer x;
    ClientRun client(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, client));
    // The layout picker above its button (once the live page takes the
    // click), its edit entry at the bottom.
    const QPoint edit(905, 638);
    const XServer::Window picker = clickForWindowAt(x, kPicker, edit);
    ASSERT_NE(picker.id, 0u) << describe(x, QStringLiteral("user-layout-no-picker"));
    ASSERT_TRUE(waitRedrawn(x, picker.geometry, QImage())) << describe(x, QStringLiteral("user-layout-picker-drawn"));
    x.grab().save(outputDir() + QStringLiteral("/user-layout-picker.png"));
    x.click(edit);
    // The editor: its list's add button, the 670 x 450 canvas at (398, 140)
    // of the screen, merge, and the frame's close button.
    const QPoint add(240, 628), merge(941, 122), close(1054, 86), canvas(398, 140);
    const QRect canvasArea(canvas, QSize(670, 450));
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.grab().pixelColor(canvas + QPoint(100, 100)) == QColor(0, 0, 0); }, kWaitMs))
        << "no editor";
    // The name dialog over the canvas, its field focused.
    const QList<unsigned long> beforeName = windowIds(x);
    x.click(add);
    const XServer::Window name = waitNewWindowAt(x, beforeName, canvasArea.center());
    ASSERT_NE(name.id, 0u) << describe(x, QStringLiteral("user-layout-no-name"));
    // Typed keys go to the window with the focus, so typing before the dialog has it would lose
    // the name.
    ASSERT_TRUE(x.waitForFocus(name.id, kWaitMs));
    x.grab().save(outputDir() + QStringLiteral("/user-layout-name.png"));
    x.type(QStringLiteral("A1"));
    x.key("Return");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == name.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("user-layout-name-stays"));
    // From the top-left cell's middle to the middle cell's: the top-left
    // 2 x 2 cells.
    drag(x, canvas + QPoint(113, 76), canvas + QPoint(335, 225));
    // Taken after the drag, so that the marking of the selected cells is already in it and is not
    // mistaken for the merge.
    const QImage unmerged = x.grab().copy(canvasArea);
    x.click(merge);
    ASSERT_TRUE(waitRedrawn(x, canvasArea, unmerged)) << describe(x, QStringLiteral("user-layout-not-merged"));
    x.grab().save(outputDir() + QStringLiteral("/user-layout-merged.png"));
    x.click(close);
    const QString file = f.appDir() + QStringLiteral("/screen.xml");
    // A new QFileInfo is made for each look because one object caches the size it has read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, kWaitMs)) << "no screen.xml";
    int code = -1;
    const QString lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    EXPECT_EQ(fileAsRead(file), QLatin1String(kExample));
    const XServer::Window custom = clickForWindowAt(x, kPicker, kCustomButton);
    ASSERT_NE(custom.id, 0u) << describe(x, QStringLiteral("user-layout-no-custom"));
    ASSERT_TRUE(waitRedrawn(x, custom.geometry, QImage()));
    x.grab().save(outputDir() + QStringLiteral("/user-layout-picker-custom.png"));
    x.click(kCustomButton);
    // The picker lies over the grid, whose lines are about to be sampled. The pause gives the
    // click time to be taken before Escape is sent.
    QThread::msleep(500);
    x.key("Escape");
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return exampleGridWrong(x.grab()).isEmpty(); }, kWaitMs))
        << exampleGridWrong(x.grab()).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/user-layout-grid.png"));
}

TEST(ProgramUserLayout, AChannelInTheUserLayoutComesBackInItAtTheNextStart)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("user layout restored"));
    ASSERT_TRUE(f.ok());
    SimRun sim;
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    // The layout is written directly, so this test does not depend on the editor. The file is
    // closed before the client starts, which makes sure that its content is on disk.
    QFile file(f.appDir() + QStringLiteral("/screen.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exampleFile());
    file.close();
    XServer x;
    {
        // The block ends the first client before the second is made, so that they do not use the
        // folder at the same time. The folder, the display and the simulator outlive it.
        ClientRun client(f, &x);
        client.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, client));
        const QList<int> rows = channelRowsOfTheTree(x, QStringLiteral("user-layout-tree"));
        ASSERT_GE(rows.size(), 4) << describe(x, QStringLiteral("user-layout-tree-rows"));
        // The user layout from the file is the picker's custom button.
        const XServer::Window picker = clickForWindowAt(x, kPicker, kCustomButton);
        ASSERT_NE(picker.id, 0u) << describe(x, QStringLiteral("user-layout-no-picker"));
        ASSERT_TRUE(waitRedrawn(x, picker.geometry, QImage()));
        x.click(kCustomButton);
        QThread::msleep(500);
        x.key("Escape");
        ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return exampleGridWrong(x.grab()).isEmpty(); },
                              kWaitMs))
            << exampleGridWrong(x.grab()).toStdString() << describe(x, QStringLiteral("user-layout-picked"));
        ASSERT_TRUE(playFirstChannel(x, rows, sim)) << sim.log().toStdString();
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kMergedWindow); }, kWaitMs))
            << describe(x, QStringLiteral("user-layout-playing"));
        x.grab().save(outputDir() + QStringLiteral("/user-layout-playing.png"));
        // The client is closed through its window and the confirmation rather than killed, and
        // must have finished before its folder is used again.
        x.close(mainWindow(x).id);
        pressInFrame(x, kConfirmFrame, "Return");
        ASSERT_TRUE(client.waitFinished(60000)) << client.output().toStdString();
    }
    // The next start: the same user layout, the channel in its big window.
    const int opened = sim.log().count(QStringLiteral("live open ch=0"));
    ClientRun again(f, &x);
    again.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, again));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().count(QStringLiteral("live open ch=0")) > opened; }, 60000))
        << sim.log().toStdString();
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        // Both checks use one picture, so the layout and the channel's image must be there at the
        // same moment.
        const QImage shot = x.grab();
        return exampleGridWrong(shot).isEmpty() && showsPicture(x, kMergedWindow);
    }, kWaitMs)) << exampleGridWrong(x.grab()).toStdString() << describe(x, QStringLiteral("user-layout-restored"));
    x.grab().save(outputDir() + QStringLiteral("/user-layout-restored.png"));
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(again.waitFinished(60000));
}
