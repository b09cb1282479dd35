// Every themed picture the main window, its pages, pop-ups and widgets ask
// for exists at the size of its drawing (and at the size the screens expect),
// made from a drawing in the repository.
#include "mw_test_env.h"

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

TEST(Pictures, EveryPictureAskedForExistsAtItsSize)
{
    // Ask for everything these screens show.
    ztLocalDiskMng::getInstance()->setRecrodDir(mwtest::freshDir(QStringLiteral("pic-records")));
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTWindBase::s_preWnds.clear();
        MainWindow w;
        w.show();
        for (int kind = 0; kind <= 20; ++kind)
            w.openSubWindow(kind);
        w.btnMaxClicked();
        w.statusBar()->soundButton()->click();
        w.statusBar()->soundButton()->click();
        for (ZTWindBase* s : w.subWindows())
            delete s;
    }
    {
        zt_fake::installDevLoginDevice({true, true, true});
        Model_ServiceLocator::zt_nLoginType = 1;
        MainWindow w;
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    Msg().Popup(QStringLiteral("/a/b.png"), 1, true, false, 3000, true);
    Msg().Popup(QStringLiteral("failed"), 0, false, false, 3000, true);
    Msg().NoticeInfo(QString(), QStringLiteral("notice"), 2, 0);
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
    const QStringList asked = ResFun::askedPaths();
    ASSERT_GT(asked.size(), 100);
    for (const Expect& e : sizes)
        EXPECT_TRUE(asked.contains(prefix + QLatin1String(e.name))) << e.name << " was asked for";
    for (const QString& path : asked) {
        ASSERT_TRUE(path.startsWith(prefix)) << path.toStdString();
        QString name = path.mid(prefix.size());
        const QString ext = QFileInfo(name).suffix();
        name.chop(ext.size() + 1);
        const QString drawing = src + name + QStringLiteral(".svg");
        EXPECT_TRUE(QFileInfo::exists(drawing)) << "drawing of " << path.toStdString();
        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead()) << path.toStdString();
        const QSize size = reader.size();
        EXPECT_EQ(size, QSvgRenderer(drawing).defaultSize()) << path.toStdString();
        if (ext == QLatin1String("gif"))
            EXPECT_GT(QMovie(path).frameCount(), 1) << path.toStdString();
        for (const Expect& e : sizes)
            if (name + QLatin1Char('.') + ext == QLatin1String(e.name))
                EXPECT_EQ(size, e.size) << path.toStdString();
    }
}
