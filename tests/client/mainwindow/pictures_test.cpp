// Every themed picture the main window, its pages, pop-ups and widgets ask
// for exists at the size of its drawing (and at the size the screens expect),
// made from a drawing in the repository.
#include "mw_test_env.h"
#include "local_record_folder.h"

#include "fake_devlogin_device.h"
#include "mainwindow.h"
#include "widget_statusbar.h"
#include "repairrecfile.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "titlebar.h"
#include "sstoolbutton.h"
#include "zttab.h"
#include "ztuser.h"
#include "widget_cpu.h"
#include "ztpopmenuwidget.h"
#include "waitingdialog.h"
#include "widget_account_lock.h"
#include "ztcloseflash.h"
#include "ztfacealarmdelegate.h"
#include "ztlocaldiskmng.h"
#include "ztsplashscreen.h"
#include "zttagdelegate.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QSvgRenderer>
#include <QTest>

#include <memory>

// Works in two halves: first the screens are built, which fills the list behind
// ResFun::askedPaths(), then that list is checked path by path. A screen not built here adds
// nothing to the list, so a new one needs a line in the first half.
TEST(Pictures, EveryPictureAskedForExistsAtItsSize)
{
    // Ask for everything these screens show.
    zt_fake::setCurrentRecordFolder(mwtest::freshDir(QStringLiteral("pic-records")));
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        // This list is static and outlives a window, so entries of an earlier test are dropped
        // before a new main window is made.
        ZTWindBase::s_preWnds.clear();
        MainWindow w;
        w.show();
        // Both ends count: 22 kinds, 0 to 21.
        for (int kind = 0; kind <= 21; ++kind)
            w.openSubWindow(kind);
        w.btnMaxClicked();
        w.statusBar()->soundButton()->click();
        w.statusBar()->soundButton()->click();
        for (ZTWindBase* s : w.subWindows())
            delete s;
    }
    {
        // The device is installed and the login type set before the constructor runs. The type
        // goes back to 0 right after it, so later windows start from the usual value; this window
        // is not shown, only built.
        zt_fake::installDevLoginDevice({true, true, true});
        Model_ServiceLocator::zt_nLoginType = 1;
        MainWindow w;
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    // The third argument tells success from failure, so the two calls cover both looks of the
    // message.
    Msg().Popup(QStringLiteral("/a/b.png"), 1, true, false, 3000, true);
    Msg().Popup(QStringLiteral("failed"), 0, false, false, 3000, true);
    Msg().NoticeInfo(QString(), QStringLiteral("notice"), 2, 0);
    // Building the object is enough to make it ask for its pictures, so it is deleted at once.
    delete new WaitingDialog(nullptr, 1);
    delete new ztFaceAlarmDelegate;
    delete new ZTTagdelegate;
    ZtSplashScreen splash(nullptr);
    Widget_Account_Lock lock;

    struct Expect {
        const char* name;
        QSize size;
    };
    // Sizes the screens rely on (strips: slices side by side).
    const Expect sizes[] = {
        {"home/Header/TitleBar_bk.png", {16, 56}},     {"home/Header/tab_dropdown.png", {96, 56}},
        {"home/Header/TabClose.png", {64, 16}},        {"common/Add.png", {80, 20}},
        {"home/Header/close.png", {64, 16}},           {"home/Header/userSwitch.png", {64, 16}},
        {"home/Header/view.png", {64, 16}},            {"home/Header/player.png", {64, 16}},
        {"home/controlPanel/01_MainView.png", {116, 116}}, {"home/controlPanel/14_Map_hover.png", {116, 116}},
        {"common/Loading.bmp", {720, 576}},            {"splash/splash.png", {598, 366}},
        {"common/switch_on.png", {47, 16}},            {"common/switch_off.png", {47, 16}},
        {"playback/TagPlay.png", {80, 20}},            {"Equipmentmanagement/Edit.png", {80, 20}},
        {"Equipmentmanagement/delete.png", {80, 20}},  {"home/controlPanel/MenuInfo.png", {27, 27}},
    };
    const QString prefix = QStringLiteral(":/png/res/darkgreen/png/");
    const QString src = qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/res/png/darkgreen/");
    // Taken only now, after the last screen was built; a path asked for later would go unchecked.
    const QStringList asked = ResFun::askedPaths();
    // Guards against an empty or short list, with which the loops below would pass while checking
    // next to nothing.
    ASSERT_GT(asked.size(), 100);
    // Without this, a listed picture that nobody asks for would skip its size check unnoticed, as
    // the loop below walks the asked paths only.
    for (const Expect& e : sizes)
        EXPECT_TRUE(asked.contains(prefix + QLatin1String(e.name))) << e.name << " was asked for";
    for (const QString& path : asked) {
        // Fatal, because the name is cut out by the length of the prefix and would be nonsense for
        // another path.
        ASSERT_TRUE(path.startsWith(prefix)) << path.toStdString();
        QString name = path.mid(prefix.size());
        const QString ext = QFileInfo(name).suffix();
        // The extra 1 is the dot: "home/Header/close.png" loses 4 characters, and the drawing is
        // looked for at home/Header/close.svg under src.
        name.chop(ext.size() + 1);
        const QString drawing = src + name + QStringLiteral(".svg");
        EXPECT_TRUE(QFileInfo::exists(drawing)) << "drawing of " << path.toStdString();
        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead()) << path.toStdString();
        // Read from the image itself and compared with the drawing's default size, so a picture
        // made at another scale fails.
        const QSize size = reader.size();
        EXPECT_EQ(size, QSvgRenderer(drawing).defaultSize()) << path.toStdString();
        // A gif stands for movement here, so a single frame is not enough.
        if (ext == QLatin1String("gif")) {
            EXPECT_GT(QMovie(path).frameCount(), 1) << path.toStdString();
        }
        for (const Expect& e : sizes)
            if (name + QLatin1Char('.') + ext == QLatin1String(e.name)) {
                EXPECT_EQ(size, e.size) << path.toStdString();
            }
    }
}

namespace {

// How far the button's drawing stands out from what lies around it: the
// largest brightness difference between a pixel of the button and the
// background just outside it, in the window as drawn.
int standsOut(QWidget* button)
{
    QWidget* host = button->window();
    // A margin of 3 pixels on each side: a 20 by 20 button at (10, 10) gives a 26 by 26 area from
    // (7, 7).
    const QRect area(button->mapTo(host, QPoint(0, 0)) - QPoint(3, 3), button->size() + QSize(6, 6));
    const QImage shot = host->grab(area).toImage();
    // One point in the margin stands for the whole surroundings, so the bar around the button has
    // to be evenly coloured.
    const int bg = qGray(shot.pixel(1, 1));
    int most = 0;
    // Skips the margin again. The 3 counts image pixels, which equal widget pixels at a device
    // pixel ratio of 1.
    for (int y = 3; y < shot.height() - 3; ++y)
        for (int x = 3; x < shot.width() - 3; ++x)
            most = qMax(most, qAbs(qGray(shot.pixel(x, y)) - bg));
    return most;
}

} // namespace

// Enabled icons read as enabled on the bar they sit on, disabled ones pale:
// each button stands out more while enabled than while disabled (the screen
// lock disables them).
TEST(Pictures, StripIconsStandOutWhenEnabledAndFadeWhenDisabled)
{
    Model_ServiceLocator::zt_nLoginType = 0;
    ZTWindBase::s_preWnds.clear();
    // Held by pointer so that the window can be destroyed before the static list is cleared at the
    // end.
    std::unique_ptr<MainWindow> w(new MainWindow);
    w->resize(1600, 900);
    w->show();
    QCoreApplication::processEvents();
    w->openSubWindow(0);
    QWidget* live = w->isPageExist(QStringLiteral("Mainview"));
    ASSERT_TRUE(live);
    // Operation icons of the device tables, on a table's white row.
    QWidget row;
    row.setStyleSheet(QStringLiteral("background-color: white;"));
    row.resize(200, 40);
    // Owned by row, which deletes both buttons when it goes out of scope.
    auto* edit = new SSToolButton(&row, false);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setFixedSize(20, 20);
    edit->move(10, 10);
    edit->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
    auto* del = new SSToolButton(&row, false);
    del->setObjectName(QStringLiteral("delete"));
    del->setFixedSize(20, 20);
    del->move(40, 10);
    del->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20, 6, 0);
    row.show();
    QList<QWidget*> buttons;
    // Hidden or absent buttons are left out, since they have no place on the bar to be measured.
    for (const char* name : {"m_pBtnOpenAll", "m_pBtnStopAll", "m_pBtnSaveView", "m_pBtnFullScreen", "m_pBtnLayout"})
        if (auto* b = live->findChild<QWidget*>(QLatin1String(name)); b && b->isVisible())
            buttons << b;
    buttons << edit << del;
    // Two are the icons made above, so at least three of the five toolbar buttons must be found
    // and visible.
    ASSERT_GE(buttons.size(), 5);
    QTest::qWait(50);
    for (QWidget* b : buttons) {
        // Set by hand, because the page may have left the button disabled.
        b->setEnabled(true);
        const int enabled = standsOut(b);
        b->setEnabled(false);
        const int disabled = standsOut(b);
        // Enabled again, so that the screenshot saved below shows the bar in its normal state.
        b->setEnabled(true);
        // With 100 while disabled, 131 is the least that passes while enabled.
        EXPECT_GT(enabled, disabled + 30) << b->objectName().toStdString() << ": enabled " << enabled << ", disabled "
                                          << disabled;
        // A floor of its own: 50 against 10 passes the comparison above but is still too faint.
        EXPECT_GT(enabled, 60) << b->objectName().toStdString() << " is hard to see while enabled";
    }
    w->grab().save(mwtest::outputDir() + QStringLiteral("/live-toolbar.png"));
    // The pages are deleted while the main window still exists, then the window, and the list is
    // cleared last for the next test.
    for (ZTWindBase* s : w->subWindows())
        delete s;
    w.reset();
    ZTWindBase::s_preWnds.clear();
}
