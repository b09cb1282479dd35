// The common widgets of the main window's pages: image-strip buttons, home
// tiles and the CPU meter, the delegates and small editors, the busy
// indicator.
#include "mw_test_env.h"

#include "hometoolbutton.h"
#include "hotkeyitemdelegate.h"
#include "hotkeylineedit.h"
#include "model_servicelocator.h"
#include "myprogressbar1.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "ssradiobutton.h"
#include "ssstrip.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "widget_cpu.h"
#include "deviceiteminfo.h"
#include "fake_devlogin_device.h"
#include "ztcputooltip.h"
#include "ztfacealarmdelegate.h"
#include "ztlineedit.h"
#include "ztpopmenuwidget.h"
#include "ztslider.h"
#include "zttagdelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

namespace {
// Turns a strip name such as "Alarm/Clear" into the resource url that the tests put into style
// sheets, hand to setStatusIcon and wrap in a QIcon for comparison.
QString strip(const char* name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true);
}
} // namespace

// --- image-strip buttons ----------------------------------------------------------

TEST(StripButtons, SlicesByDirectionAndSize)
{
    const QString s80 = strip("Alarm/Clear"); // 80 x 20
    struct Row {
        QString path;
        // On this strip, directions 3 and 4 cut it across its width, from the left and from the
        // right, and 1 and 2 cut its height, from the top and from the bottom. The rows with 0 and
        // 5 expect one uncut slice.
        int direction, size;
        // Slices are joined by colons, each with the four cuts of a border image in the order top,
        // right, bottom, left. With size 20 on the 80 wide strip, "0 60 0 0" drops 60 on the right
        // and leaves x 0 to 20, and "0 40 0 20" leaves 20 to 40. An empty text means no slice: a
        // size of 96 exceeds the width, a size of 0 cuts nothing, and a missing picture has no
        // size.
        const char* slices;
    } rows[] = {
        {s80, 3, 20, "0 60 0 0:0 40 0 20:0 20 0 40:0 0 0 60"},
        {s80, 4, 20, "0 0 0 60:0 20 0 40:0 40 0 20:0 60 0 0"},
        {s80, 1, 10, "0 0 10 0:10 0 0 0"},
        {s80, 2, 10, "10 0 0 0:0 0 10 0"},
        {s80, 3, 96, ""},
        {s80, 0, 20, "0 0 0 0"},
        {s80, 5, 20, "0 0 0 0"},
        {s80, 3, 0, ""},
        {QStringLiteral(":/no/such/picture.png"), 3, 20, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SSStrip::slices(r.path, r.direction, r.size), QLatin1String(r.slices))
            << r.direction << " " << r.size;
}

TEST(StripButtons, KindsBuildTheirRulesOnEachButton)
{
    const QString p = strip("Alarm/Clear");
    // Both places are filled by one arg call, so percent signs inside the url are not taken for
    // further places.
    auto rule = [&](const char* tmpl, const char* slice) { return QString::fromLatin1(tmpl).arg(p, QLatin1String(slice)); };
    struct Row {
        // The first number picks the slice of the first state, and the states after it take the
        // following slices. Kind 6 from slice 2 gives normal slice 2 and hover slice 3; pressed
        // and disabled run past the fourth slice, and their rules stay with an empty slice text.
        // In kind 7 unchecked shares the normal slice and checked the pressed one.
        int kind, first;
        // The order of the rules is part of the expectation. For states of equal weight Qt lets
        // the later rule win, so pressed must follow hover, or a button pressed under the mouse
        // would go on showing its hover slice.
        QStringList tool; // empty: no change
    };
    const char* N = "QToolButton{border-image:url(%1) %2;}";
    const char* U = "QToolButton:unchecked{border-image:url(%1) %2;}";
    const char* H = "QToolButton:hover{border-image:url(%1) %2;}";
    const char* P = "QToolButton:pressed{border-image:url(%1) %2; padding: 1px; margin: 1px;}";
    const char* C = "QToolButton:checked{border-image:url(%1) %2;}";
    const char* D = "QToolButton:disabled{border-image:url(%1) %2;}";
    const Row rows[] = {
        {0, 0, {rule(N, "0 60 0 0")}},
        {1, 1, {rule(H, "0 40 0 20")}},
        {3, 0, {rule(N, "0 60 0 0"), rule(H, "0 40 0 20")}},
        {6, 0, {rule(N, "0 60 0 0"), rule(H, "0 40 0 20"), rule(P, "0 20 0 40"), rule(D, "0 0 0 60")}},
        {6, 2, {rule(N, "0 20 0 40"), rule(H, "0 0 0 60"), rule(P, ""), rule(D, "")}},
        {7, 0, {rule(N, "0 60 0 0"), rule(U, "0 60 0 0"), rule(H, "0 40 0 20"), rule(P, "0 20 0 40"),
                rule(C, "0 20 0 40"), rule(D, "0 0 0 60")}},
        {8, 0, {rule(N, "0 60 0 0"), rule(D, "0 40 0 20")}},
        {10, 0, {rule(N, "0 20 0 40"), rule(D, "0 0 0 60")}},
        {9, 0, {}},
        {11, 0, {}},
    };
    for (const Row& r : rows) {
        SSToolButton b(nullptr, false);
        // A marker sheet tells "left alone" from "set to nothing": an unknown kind must keep this
        // text, and a known kind must replace it rather than append to it.
        b.setStyleSheet(QStringLiteral("kept{}"));
        b.setBorderImage(p, 3, 20, r.kind, r.first);
        EXPECT_EQ(b.styleSheet(), r.tool.isEmpty() ? QStringLiteral("kept{}") : r.tool.join(QString())) << r.kind;
    }
    // The push button knows kinds 0 to 6 only; the radio button draws the indicator.
    for (int kind : {7, 8, 10}) {
        SSPushButton b(nullptr);
        b.setStyleSheet(QStringLiteral("kept{}"));
        b.setBorderImage(p, 3, 20, kind, 0);
        EXPECT_EQ(b.styleSheet(), QStringLiteral("kept{}")) << kind;
    }
    SSPushButton push(nullptr);
    push.setBorderImage(p, 3, 20, 6, 0);
    EXPECT_TRUE(push.styleSheet().startsWith(QStringLiteral("QPushButton{border-image:url(%1) 0 60 0 0;}").arg(p)));
    SSRadioButton radio(nullptr);
    // The radio button takes one more number than the other two: 20 is the slice size in the
    // strip, 24 the side of the drawn indicator.
    radio.setBorderImage(p, 3, 20, 4, 24, 0);
    EXPECT_EQ(radio.styleSheet(), QStringLiteral("QRadioButton::indicator { width: 24px;height: 24px; }"
                                                 "QRadioButton::indicator:unchecked{image:url(%1) 0 60 0 0;}"
                                                 "QRadioButton::indicator:hover{image:url(%1) 0 40 0 20;}"
                                                 "QRadioButton::indicator:pressed{image:url(%1) 0 20 0 40;}")
                                      .arg(p));
}

TEST(StripButtons, WholePicturesPerState)
{
    SSPushButton push(nullptr);
    // An empty picture name leaves out the rule of its state, so hover and pressed are missing
    // here.
    push.setImage(QStringLiteral("n.png"), QString(), QString(), QStringLiteral("d.png"), 1);
    EXPECT_EQ(push.styleSheet(), QStringLiteral("QPushButton{image: url(n.png);}QPushButton:disabled{image: url(d.png);}"));
    // With 0 as the last argument, an empty pressed name still yields a pressed rule that holds
    // just the padding and margin. The new sheet replaces the former one, so the disabled rule is
    // gone.
    push.setImage(QStringLiteral("n.png"), QString(), QString(), QString(), 0);
    EXPECT_EQ(push.styleSheet(), QStringLiteral("QPushButton{image: url(n.png);}QPushButton:pressed{padding: 1px; margin: 1px;}"));
    SSToolButton tool(nullptr, false);
    tool.setImage(QStringLiteral("n.png"), QStringLiteral("h.png"), QStringLiteral("p.png"), QString());
    EXPECT_EQ(tool.styleSheet(), QStringLiteral("QToolButton{image: url(n.png);}QToolButton:hover{image: url(h.png);}"
                                                "QToolButton:pressed{image: url(p.png);padding: 1px; margin: 1px;}"));
    SSRadioButton radio(nullptr);
    // The pressed picture serves twice, for pressed and for checked, so a chosen radio button
    // keeps it after the release. The checked rule carries no padding.
    radio.setImage(QStringLiteral("u.png"), QString(), QStringLiteral("p.png"), QString(), 32);
    EXPECT_EQ(radio.styleSheet(), QStringLiteral("QRadioButton::indicator { width: 32px;height: 32px; }"
                                                 "QRadioButton::indicator:unchecked{image: url(u.png);}"
                                                 "QRadioButton::indicator:pressed{image: url(p.png);padding: 1px; margin: 1px;}"
                                                 "QRadioButton::indicator:checked{image: url(p.png);}"));
}

TEST(StripButtons, IconSwappingFollowsHoverPressAndCheck)
{
    const QString n = strip("Alarm/Hide"), h = strip("Alarm/Max"), p = strip("Alarm/Restore");
    // QIcon has no comparison operator, so icons are compared by their pixels, rendered at one
    // common size.
    auto key = [](const QIcon& i) { return i.pixmap(20, 20).toImage(); };
    SSToolButton b(nullptr, true);
    b.setCheckable(true);
    b.setStatusIcon(n, h, p, QString());
    QSignalSpy enter(&b, &SSToolButton::MouseEnter), leave(&b, &SSToolButton::MouseLeave);
    // The events are made by hand and delivered at once by sendEvent, so neither a real pointer
    // nor a shown window is needed.
    QEvent in(QEvent::Enter), out(QEvent::Leave);
    QApplication::sendEvent(&b, &in);
    EXPECT_EQ(key(b.icon()), key(QIcon(h)));
    QApplication::sendEvent(&b, &out);
    EXPECT_EQ(key(b.icon()), key(QIcon(n)));
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);

    b.setChecked(true);
    QEvent other(QEvent::Paint);
    QApplication::sendEvent(&b, &other);
    EXPECT_EQ(key(b.icon()), key(QIcon(p))) << "checked shows the pressed icon";
    QApplication::sendEvent(&b, &in);
    // The leave matters as much as the enter: it must return to the pressed icon, not to the
    // normal one that it restores on an unchecked button.
    QApplication::sendEvent(&b, &out);
    EXPECT_EQ(key(b.icon()), key(QIcon(p))) << "hover does not change a checked button";
    b.setChecked(false);
    QApplication::sendEvent(&b, &other);
    EXPECT_EQ(key(b.icon()), key(QIcon(n))) << "unchecked again: the normal icon";
    // The button's own record of the shown icon has to go back together with the icon.
    EXPECT_FALSE(b.pressedIconShown());
}

// --- home tiles and the CPU meter ---------------------------------------------------------

TEST(HomeTiles, PicturesHoverAndDisable)
{
    HomeToolButton png(nullptr);
    png.setStatusIcon(strip("home/controlPanel/01_MainView"), strip("home/controlPanel/01_MainView_hover"), QString(),
                      QString());
    EXPECT_FALSE(png.hasSvgRenderer());
    // Both tiles are built alike and the test resizes neither, so the difference between 116 x 116
    // and 20 x 20 comes from setStatusIcon.
    EXPECT_EQ(png.size(), QSize(116, 116));
    HomeToolButton svg(nullptr);
    svg.setStatusIcon(ResFun::GetSvgResUrlByName(QStringLiteral("common/CustomDialog/info"), true), QString(),
                      QString(), QString());
    EXPECT_TRUE(svg.hasSvgRenderer());
    EXPECT_EQ(svg.size(), QSize(20, 20));

    // The id given here returns as the argument of mouseClicked, by which a receiver can tell the
    // tiles apart.
    png.setTextAndID(QStringLiteral("Live"), 7);
    png.show();
    // Taken before any enter event, this is the reference for the hover picture and later for the
    // disabled tile.
    const QImage normal = png.grab().toImage();
    QSignalSpy enter(&png, &HomeToolButton::mouseEnter), click(&png, &HomeToolButton::mouseClicked),
        leave(&png, &HomeToolButton::mouseLeave);
    QEvent in(QEvent::Enter), out(QEvent::Leave);
    QApplication::sendEvent(&png, &in);
    const QImage hovered = png.grab().toImage();
    EXPECT_NE(hovered, normal) << "the hover picture is drawn";
    QTest::mouseClick(&png, Qt::LeftButton);
    QApplication::sendEvent(&png, &out);
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click.at(0).at(0).toInt(), 7);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);

    png.setDisable(true);
    QApplication::sendEvent(&png, &in);
    QTest::mouseClick(&png, Qt::LeftButton);
    EXPECT_EQ(png.grab().toImage(), normal) << "a disabled tile keeps its picture";
    // Both counts still stand at 1 from the enabled part, so the disabled tile reported neither
    // the click nor the enter.
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(enter.count(), 1);
}

TEST(CpuMeter, LoadArithmetic)
{
    using T = Widget_Cpu::Ticks;
    struct Row {
        // The third field is idle time and the others count as busy. From {10, 10, 10, 10} to {20,
        // 10, 30, 20} the busy fields grow by 10, 0 and 10 and idle by 20: 20 of 40 ticks, a load
        // of 50.
        T prev, cur;
        // False when no counter moved: the total is then 0 and there is nothing to divide by, so
        // no load is compared.
        bool shown;
        quint64 load;
    } rows[] = {
        {{0, 0, 0, 0}, {100, 50, 850, 0}, true, 15},
        {{100, 50, 850, 0}, {100, 50, 850, 0}, false, 0},
        {{0, 0, 0, 0}, {1, 1, 1, 0}, true, 67},         // 33.33 + 33.33 + 0.5
        {{10, 10, 10, 10}, {20, 10, 30, 20}, true, 50},  // busy 20, idle 20
        {{0, 0, 0, 0}, {2, 0, 1, 0}, true, 67},          // 66.66 + 0.5
        {{0, 0, 0, 0}, {0, 0, 7, 0}, true, 0},           // idle only
    };
    for (const Row& r : rows) {
        // A start value that no row expects, so a load left unwritten cannot pass for a result.
        quint64 load = 999;
        EXPECT_EQ(Widget_Cpu::loadBetween(r.prev, r.cur, &load), r.shown);
        if (r.shown) {
            EXPECT_EQ(load, r.load) << r.cur.user << " " << r.cur.system << " " << r.cur.idle;
        }
    }
    // A wrapped counter gives a load above 100, which the bar does not show.
    quint64 load = 0;
    EXPECT_TRUE(Widget_Cpu::loadBetween({10, 0, 0, 0}, {5, 0, 10, 0}, &load));
    EXPECT_GT(load, 100u);
}

TEST(CpuMeter, ReadsTheKernelStatisticsAndShowsTheLoad)
{
    const QString stat = mwtest::freshDir(QStringLiteral("stat")) + QStringLiteral("/stat");
    // Opening for writing empties the file, so each call replaces the whole statistics, and the
    // QFile closes at the end of the lambda, before the meter reads. A failed ASSERT leaves just
    // the lambda, not the test.
    auto write = [&](const char* line) {
        QFile f(stat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line);
    };
    // The path is shared by all meters, so it must be put back, or later meters would read the
    // test's file. No assertion between here and the restoring line can end the test early.
    const QString saved = Widget_Cpu::statPath();
    Widget_Cpu::statPath() = stat;
    // A fresh meter measures from zero: 100 user and 50 system ticks of 1000 give 15. The cpu0
    // line is there to be ignored; its 6 busy ticks of 10 would give 60.
    write("cpu  100 0 50 850 3 0 0\ncpu0 1 2 3 4\n");
    Widget_Cpu meter(nullptr);
    meter.cpuUpDate();
    EXPECT_EQ(meter.lastLoad(), 15u);
    EXPECT_DOUBLE_EQ(meter.bar()->value(), 15.0);
    write("cpu  100 0 50 850 3 0 0\n");
    meter.cpuUpDate();
    EXPECT_DOUBLE_EQ(meter.bar()->value(), 15.0) << "no tick passed: unchanged";
    write("garbage\n");
    meter.cpuUpDate();
    EXPECT_DOUBLE_EQ(meter.bar()->value(), 15.0) << "an unreadable file keeps the value";
    // User time grows by 200 and nothing else moves, hence 100. This also shows that the garbage
    // line did not disturb the stored sample: measured from zero, the load would be 350 of 1200,
    // about 29.
    write("cpu  300 0 50 850 3 0 0\n");
    meter.cpuUpDate();
    EXPECT_EQ(meter.lastLoad(), 100u);
    Widget_Cpu::statPath() = saved;
    Widget_Cpu real(nullptr);
    real.cpuUpDate();
    EXPECT_LE(real.lastLoad(), 100u) << "the machine's own statistics read";

    EXPECT_EQ(Widget_Cpu::getStringDevType(4), QStringLiteral("IPC"));
    // Type 5 lies between two named types and gets the fallback text.
    EXPECT_EQ(Widget_Cpu::getStringDevType(5), QStringLiteral("Unknow"));
    EXPECT_EQ(Widget_Cpu::getStringDevType(6), QStringLiteral("HDVR"));
}

TEST(CpuMeter, ToolTipTellsWhoIsLoggedIn)
{
    Widget_Cpu meter(nullptr);
    meter.show();
    QEvent in(QEvent::Enter), out(QEvent::Leave);
    QApplication::sendEvent(&meter, &in);
    EXPECT_TRUE(meter.isToolTipShow());
    EXPECT_EQ(meter.toolTipWindow()->m_pLab1Value->text(), QStringLiteral("admin"));
    EXPECT_EQ(meter.toolTipWindow()->m_pLabTime->text(), QStringLiteral("2026-01-02 08:00:00"));
    EXPECT_EQ(meter.toolTipWindow()->width(), meter.width() + 5);
    QApplication::sendEvent(&meter, &out);
    EXPECT_FALSE(meter.isToolTipShow());

    DeviceIteminfo* dev = zt_fake::installDevLoginDevice({});
    // The tip names the device once this shared type is 1; the device's own type then decides
    // between its id (1) and its address (0).
    Model_ServiceLocator::zt_nLoginType = 1;
    dev->m_LoginType = 1;
    QApplication::sendEvent(&meter, &in);
    EXPECT_EQ(meter.toolTipWindow()->m_pLab1Value->text(), QStringLiteral("ZT0123456789")) << "a P2P device: its id";
    EXPECT_EQ(meter.toolTipWindow()->m_pLab2Value->text(), QStringLiteral("NVR"));
    dev->m_LoginType = 0;
    // No leave event comes between the two enters, so an enter must refill the texts of a tip that
    // is already showing.
    QApplication::sendEvent(&meter, &in);
    EXPECT_EQ(meter.toolTipWindow()->m_pLab1Value->text(), QStringLiteral("127.0.0.1"));
    // The login type is static and outlives this test, so it goes back to 0 for the tests that
    // follow.
    Model_ServiceLocator::zt_nLoginType = 0;
    meter.toolTipWindow()->close();
    EXPECT_TRUE(meter.toolTipWindow()->isHidden()) << "a close only hides it";
}

TEST(CpuMeter, BarGridAndValue)
{
    myProgressBar1 bar;
    // At a width of 70 one tenth is 7 pixels, and the value 50 ends at x = 35. The probes at 17
    // and 52 lie on either side of that end and 3 pixels from the nearest grid line, so they read
    // the plain colours.
    bar.resize(70, 8);
    bar.setValue(50);
    const QImage img = bar.grab().toImage();
    EXPECT_EQ(QColor(img.pixel(17, 4)), QColor(255, 210, 55)) << "value part";
    EXPECT_EQ(QColor(img.pixel(52, 4)), QColor(80, 183, 250)) << "track";
    // Antialiased grid lines at each tenth darken the pixels beside x = 7, 14, ...
    for (int x : {7, 14, 42, 49})
        EXPECT_LT(qGray(img.pixel(x, 4)), qGray(img.pixel(x + 3, 4)) - 40) << x;
}

// --- delegates and small editors --------------------------------------------------------

TEST(SmallEditors, HotKeyCellTakesOnlyBindableKeys)
{
    struct Row {
        int key;
        // A function key drops its modifier, as Shift+F1 gives F1, while a letter needs Ctrl
        // alone: Ctrl+Shift+B is refused.
        Qt::KeyboardModifiers mods;
        const char* text; // null: swallowed
        // F1 to F12 are 0 to 11 and Ctrl+A to Ctrl+Z are 12 to 37, so Ctrl+B is 12 + 1 = 13. The
        // -1 of the swallowed keys is not compared, as they send no signal.
        int index;
    } rows[] = {
        {Qt::Key_B, Qt::ControlModifier, "Ctrl+B", 13},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A", 12},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z", 37},
        {Qt::Key_F12, Qt::NoModifier, "F12", 11},
        {Qt::Key_F1, Qt::ShiftModifier, "F1", 0},
        {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, nullptr, -1},
        {Qt::Key_B, Qt::NoModifier, nullptr, -1},
        {Qt::Key_Backspace, Qt::NoModifier, nullptr, -1},
        {Qt::Key_Left, Qt::NoModifier, nullptr, -1},
    };
    for (const Row& r : rows) {
        HotkeyLineEdit e(4, nullptr);
        // A text that no row types, so a swallowed key shows as F5 unchanged. Backspace and Left
        // belong here too: the cell is not edited like ordinary text.
        e.setText(QStringLiteral("F5"));
        QSignalSpy spy(&e, &HotkeyLineEdit::ModifyHot);
        QTest::keyClick(&e, Qt::Key(r.key), r.mods);
        if (r.text) {
            EXPECT_EQ(e.text(), QLatin1String(r.text));
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
            EXPECT_EQ(spy.at(0).at(1).toInt(), r.index);
        } else {
            EXPECT_EQ(e.text(), QStringLiteral("F5")) << r.key;
            EXPECT_EQ(spy.count(), 0);
        }
    }
    QStandardItemModel model(3, 2);
    model.setData(model.index(2, 1), QStringLiteral("F3"));
    HotkeyItemDelegate d;
    QSignalSpy req(&d, &HotkeyItemDelegate::ModifyHotReq);
    QWidget parent;
    // Column 0 gets no editor and so stays read-only; hotkeys are edited in column 1.
    EXPECT_EQ(d.createEditor(&parent, QStyleOptionViewItem(), model.index(2, 0)), nullptr);
    auto* editor = qobject_cast<HotkeyLineEdit*>(d.createEditor(&parent, QStyleOptionViewItem(), model.index(2, 1)));
    ASSERT_NE(editor, nullptr);
    d.setEditorData(editor, model.index(2, 1));
    EXPECT_EQ(editor->text(), QStringLiteral("F3"));
    QTest::keyClick(editor, Qt::Key_F7);
    d.setModelData(editor, &model, model.index(2, 1));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("F7"));
    // The delegate passes the editor's change on with the row of the cell, here 2, and the key's
    // index, 6 for F7.
    ASSERT_EQ(req.count(), 1);
    EXPECT_EQ(req.at(0).at(0).toInt(), 2);
    EXPECT_EQ(req.at(0).at(1).toInt(), 6);
}

TEST(SmallEditors, FaceAlarmSwitchFlipsOnALeftClickInsideIt)
{
    QStandardItemModel model(2, 2);
    QTableView view;
    view.setModel(&model);
    view.setColumnWidth(1, 350);
    // setItemDelegate does not take ownership, so the view is made the parent to free the
    // delegate.
    auto* d = new ztFaceAlarmDelegate(&view);
    view.setItemDelegate(d);
    view.resize(800, 200);
    view.show();
    const QModelIndex cell = model.index(1, 1);
    // A value other than 0 and 1 shows two things: an ignored click leaves exactly 5, and any
    // nonzero value counts as on. The first click therefore gives 0, and the second gives 1, not 5
    // again.
    model.setData(cell, 5, ztFaceAlarmDelegate::kSwitchRole);
    // visualRect is in viewport coordinates, which is why the clicks and the grabs go to the
    // viewport and not to the view.
    const QRect sw = ztFaceAlarmDelegate::switchRect(view.visualRect(cell));
    EXPECT_EQ(sw.size(), QSize(47, 16));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, sw.center());
    EXPECT_EQ(model.data(cell, ztFaceAlarmDelegate::kSwitchRole).toInt(), 5);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, sw.topLeft() - QPoint(4, 0));
    EXPECT_EQ(model.data(cell, ztFaceAlarmDelegate::kSwitchRole).toInt(), 5) << "beside the switch";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, sw.center());
    EXPECT_EQ(model.data(cell, ztFaceAlarmDelegate::kSwitchRole).toInt(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, sw.center());
    EXPECT_EQ(model.data(cell, ztFaceAlarmDelegate::kSwitchRole).toInt(), 1);
    EXPECT_EQ(view.currentIndex().row(), 1) << "the click still selects the row";
    // The switch is drawn in column 1 only, on and off differently.
    const QImage on = view.viewport()->grab(sw).toImage();
    // The switch was on (1) in the picture just taken; setting the role directly redraws it as off
    // without another click.
    model.setData(cell, 0, ztFaceAlarmDelegate::kSwitchRole);
    EXPECT_NE(view.viewport()->grab(sw).toImage(), on);
}

TEST(SmallEditors, TagButtonsReportTheirCell)
{
    QStandardItemModel model(4, 8);
    QTableView view;
    view.setModel(&model);
    auto* d = new ZTTagdelegate(&view);
    view.setItemDelegate(d);
    view.resize(900, 300);
    view.show();
    QSignalSpy spy(d, &ZTTagdelegate::SendOperatesig);
    // The clickable area is worked out from the cell's rectangle, so the test clicks where the
    // delegate itself expects the button.
    const QRect del = d->buttonRect(view.visualRect(model.index(2, 7)));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, del.center());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, del.center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 7);
    // A release inside after a press elsewhere counts too.
    const QRect play = d->buttonRect(view.visualRect(model.index(1, 5)));
    // The press lands 8 pixels left of the button. The release point alone decides, so no press
    // has to be remembered.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, play.topLeft() - QPoint(8, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, play.center());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 5);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 2)).center());
    EXPECT_EQ(spy.count(), 2) << "other columns have no buttons";
}

TEST(SmallEditors, SliderReportsTheReleasePointInPercent)
{
    ztSlider s;
    s.setOrientation(Qt::Horizontal);
    // The expected numbers follow x / 200 * 100 + 0.5, cut toward zero: 199 gives 99.5 + 0.5 =
    // 100, and -10 gives -5 + 0.5 = -4.5, so -4. Nothing is clamped, and a receiver must expect
    // values below 0 and above 100.
    s.resize(200, 20);
    QSignalSpy spy(&s, &ztSlider::sliderClickSig);
    for (int x : {50, -10, 199, 250}) {
        // Sent without a press and straight to the slider, so the point may lie outside it, as
        // when a drag ends beyond the edge.
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&s, &e);
    }
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 25);
    EXPECT_EQ(spy.at(1).at(0).toInt(), -4);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 100);
    EXPECT_EQ(spy.at(3).at(0).toInt(), 125);
}

TEST(SmallEditors, PasswordEditKeepsOnlyAllowedText)
{
    ztLineEdit e;
    e.SetLength(16);
    e.show();
    QSignalSpy spy(&e, &ztLineEdit::pwdChanged);
    QTest::keyClicks(&e, QStringLiteral("abcdefghijklmnop"));
    QTest::keyClick(&e, Qt::Key_Q);
    EXPECT_EQ(e.text(), QStringLiteral("abcdefghijklmnop")) << "a 17th character goes again";
    struct Row {
        const char* start;
        const char* typed;
        const char* after;
    } rows[] = {{"abc", " ", ""}, {"abc", ";", "abc"}, {"ab", "+", "ab"}, {"ab", "&", "ab"}, {"ab", "'", "ab"},
                {"ab", "\"", "ab"}, {"ab", ":", "ab"}, {"ab", "x", "abx"}};
    for (const Row& r : rows) {
        e.setText(QLatin1String(r.start));
        // The space is typed in front of "abc" and empties the whole field, whereas the other
        // characters are typed at the end, where a refused one just disappears.
        e.setCursorPosition(QString::fromLatin1(r.start) == QLatin1String("abc") && QLatin1String(r.typed) == QLatin1String(" ") ? 0 : e.text().size());
        QTest::keyClicks(&e, QLatin1String(r.typed));
        EXPECT_EQ(e.text(), QLatin1String(r.after)) << r.start << " + '" << r.typed << "'";
    }
    EXPECT_GT(spy.count(), 0);
    EXPECT_EQ(spy.last().at(0).toString(), e.text());

    // The clipboard must hold text, or Ctrl+V would change nothing even in an edit that allows
    // pasting.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    e.setText(QStringLiteral("abc"));
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("abc")) << "no paste";
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.selectedText(), QStringLiteral("abc")) << "Ctrl+A selects all";
    // Ctrl+A left everything selected; without this a selection seen after Shift+Home could be the
    // old one. The cursor still moves to the start, but selects nothing on its way.
    e.deselect();
    QTest::keyClick(&e, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_FALSE(e.hasSelectedText());
    EXPECT_EQ(e.cursorPosition(), 0);
    QTest::mouseDClick(&e, Qt::LeftButton, {}, QPoint(5, e.height() / 2));
    EXPECT_FALSE(e.hasSelectedText()) << "a double click selects nothing";
}

TEST(SmallEditors, MenuHidesInsteadOfClosing)
{
    ztPopMenuWidget m;
    QAction* a = m.addAction(QStringLiteral("x"));
    m.show();
    // close returns false because the close event is refused, yet the menu is hidden. It keeps its
    // actions and can be shown again.
    EXPECT_FALSE(m.close());
    EXPECT_TRUE(m.isHidden());
    EXPECT_EQ(m.actions().value(0), a);
}

// --- busy indicator ----------------------------------------------------------------------------

TEST(BusyIndicator, StopsOnceAndClosesOnlyWithItsButton)
{
    // The second argument decides about the close button: 1 hides it, 0 shows it. The animation
    // already runs after construction, without a call of Start.
    auto* d = new WaitingDialog(nullptr, 1);
    EXPECT_FALSE(d->isStopped());
    EXPECT_EQ(d->movie()->state(), QMovie::Running);
    EXPECT_TRUE(d->movie()->isValid()) << "the loading animation";
    EXPECT_TRUE(d->closeButton()->isHidden());
    d->Stop();
    EXPECT_TRUE(d->isStopped());
    // A second Stop must be harmless, and Start must still work after it.
    d->Stop();
    EXPECT_TRUE(d->isStopped());
    d->Start();
    EXPECT_FALSE(d->isStopped());
    EXPECT_EQ(d->mask().boundingRect(), QRect(0, 0, 130, 89)) << "the rounded 130 x 89 shape";
    EXPECT_FALSE(d->mask().contains(QPoint(0, 0))) << "rounded corners";
    EXPECT_TRUE(d->mask().contains(QPoint(65, 44)));
    delete d;

    // The QPointer turns null when the dialog is destroyed, which makes the deletion visible. This
    // dialog deletes itself after its button is clicked, so unlike the first one it must not be
    // deleted here.
    QPointer<WaitingDialog> withButton = new WaitingDialog(nullptr, 0);
    EXPECT_FALSE(withButton->closeButton()->isHidden());
    QSignalSpy cancel(withButton.data(), &WaitingDialog::canselProcessReq);
    withButton->show();
    withButton->closeButton()->click();
    EXPECT_EQ(cancel.count(), 1);
    (void)QTest::qWaitFor([&] { return withButton.isNull(); }, 2000);
    // The deletion may need a turn of the event loop, hence the wait of up to two seconds before
    // this. Its result can be dropped, since a timeout fails here.
    EXPECT_TRUE(withButton.isNull()) << "closing deleted it";
}
