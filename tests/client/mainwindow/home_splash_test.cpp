// The home page's tiles by the rights of the logged-in user, its info bar
// and lock; the start splash's repair progress.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "hometoolbutton.h"
#include "mainwindow.h"
#include "widget_statusbar.h"
#include "repairrecfile.h"
#include "model_servicelocator.h"
#include "titlebar.h"
#include "sstoolbutton.h"
#include "zttab.h"
#include "ztuser.h"
#include "widget_cpu.h"
#include "ztpopmenuwidget.h"
#include "widget_account_lock.h"
#include "ztsplashscreen.h"
#include "zthomepage.h"
#include "ztuser.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {
// Returns a shown window that the caller owns. The login type is taken as it stands; a home page
// exists in account login but not in device login, which is why callers assert on homePage()
// before using it.
std::unique_ptr<MainWindow> shownMainWindow()
{
    ZTWindBase::s_preWnds.clear();
    auto w = std::make_unique<MainWindow>();
    w->resize(1600, 900);
    w->show();
    return w;
}

// Collects the ids of the tiles not hidden. It asks isHidden() and not isVisible(), since a tile
// on a page that was itself not shown counts as invisible even when its user may see it. Sorting
// frees the comparison from the order of the tiles.
QList<int> shownTiles(const ZTHomepage& page)
{
    QList<int> ids;
    for (HomeToolButton* t : page.tiles())
        if (!t->isHidden())
            ids << t->id();
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

// The page stands alone here, without a main window, and is not shown. One page object lives
// through all the user changes, so the tiles have to follow each change by themselves.
TEST(HomePage, TilesFollowTheRightsOfTheCurrentUser)
{
    ZTHomepage page;
    EXPECT_EQ(page.objectName(), QStringLiteral("ZTHomepage"));
    // The administrator sees 18 tiles, and the hidden 5, 12 and 14 make 21. Kind 17 has no tile.
    EXPECT_EQ(page.tiles().size(), 21);
    for (HomeToolButton* t : page.tiles())
        EXPECT_EQ(t->size(), QSize(116, 116)) << t->objectName().toStdString();
    // The administrator sees all but the three that never show.
    EXPECT_EQ(shownTiles(page), (QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 15, 16, 18, 19, 20, 21}));

    // The right is a pointer to a member of ZTUser, so one loop can clear a different field in
    // each row. AttendanceOP stands twice because it governs two tiles, 16 and 21.
    struct Row {
        quint8 ZTUser::*flag;
        int id;
    } rows[] = {
        {&ZTUser::LogOP, 3},        {&ZTUser::AttendanceOP, 16}, {&ZTUser::AttendanceOP, 21}, {&ZTUser::AISearchOP, 15},
        {&ZTUser::DataAnalyzeOP, 19}, {&ZTUser::AISceneOP, 20},  {&ZTUser::DeviceOP, 6},
        {&ZTUser::AlarmConfig, 7},  {&ZTUser::EmapOP, 13},       {&ZTUser::AIConfigOP, 18},
    };
    for (const Row& r : rows) {
        // A fresh user for each row, so that the cleared right is the one difference between the
        // two checks.
        ZTUser u = mwtest::ordinaryUser(QStringLiteral("op"));
        mwtest::becomeUser(u);
        EXPECT_FALSE(page.tileForPage(r.id)->isHidden()) << r.id;
        u.*r.flag = 0;
        mwtest::becomeUser(u);
        EXPECT_TRUE(page.tileForPage(r.id)->isHidden()) << r.id << ": hidden without the right, at once";
        for (int never : {5, 12, 14})
            EXPECT_TRUE(page.tileForPage(never)->isHidden());
    }
    // The current user outlives the test, so the administrator is put back; the log tile must
    // return with him.
    mwtest::becomeUser(mwtest::administrator());
    EXPECT_FALSE(page.tileForPage(3)->isHidden());
}

// Each tile the administrator sees opens the page of its own kind, named
// and titled as that kind; a second click raises it instead of a copy. (The
// local record tile first asks for a folder when none is set: left out.)
TEST(HomePage, EachShownTileOpensThePageOfItsKind)
{
    // The id is that of the tile and of the page kind, the title a text id. Kinds 5, 12 and 14 are
    // missing because their tiles stay hidden, and 17 because it has no tile.
    struct Kind {
        int id;
        const char* name;
        int title;
    } kinds[] = {{0, "Mainview", 132},         {1, "Remote_PlayBack", 216},   {2, "Local_PlayBack", 1148},
                 {3, "Local_Log", 744},        {4, "File_Management", 650},   {6, "Device_Management", 919},
                 {7, "Alarm_Config", 652},     {8, "Cruise_Setting", 653},    {9, "Account_Management", 654},
                 {11, "System_Config", 279},   {13, "Emap_Config", 1236},     {15, "AI_Search", 1677},
                 {16, "Face_Attendance", 1269}, {18, "Face_Config", 1523},    {19, "Data_Analysis", 1678},
                 {20, "AI_Scene", 1679},        {21, "Face_Attendance_Table", 9852}};
    std::unique_ptr<MainWindow> window = shownMainWindow();
    MainWindow* w = window.get();
    ZTHomepage* page = w->homePage();
    ASSERT_TRUE(page);
    for (const Kind& k : kinds) {
        HomeToolButton* tile = page->tileForPage(k.id);
        ASSERT_TRUE(tile) << k.id;
        ASSERT_FALSE(tile->isHidden()) << k.id;
        // The tile lies on the home page, so that tab has to be in front before the click.
        w->titleBar()->setCurrentIndex(0);
        QTest::mouseClick(tile, Qt::LeftButton);
        QWidget* opened = w->isPageExist(QLatin1String(k.name));
        ASSERT_NE(opened, nullptr) << k.name;
        EXPECT_EQ(w->getCurrentWidget(), opened) << k.name;
        EXPECT_EQ(w->titleBar()->getText(w->titleBar()->currentIndex()), LoadStringFromID(k.title)) << k.name;
        // Counted after the first click, so a second click that opened a copy would give one more.
        const int tabs = w->titleBar()->count();
        w->titleBar()->setCurrentIndex(0);
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(w->titleBar()->count(), tabs) << k.name << ": raised, not opened twice";
        EXPECT_EQ(w->getCurrentWidget(), opened) << k.name;
    }
}

// Follows the log tile, id 3, through hover, click, lock and unlock. The spy stays connected
// throughout, so its count must be 1 after the first click, still 1 after the locked one and 2 at
// the end.
TEST(HomePage, InfoBarClickAndLock)
{
    std::unique_ptr<MainWindow> window = shownMainWindow();
    MainWindow* w = window.get();
    ZTHomepage* page = w->homePage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->infoButton()->isHidden()) << "visible at first";
    HomeToolButton* log = page->tileForPage(3);
    // sendEvent delivers at once and does not take ownership, so events on the stack are fine and
    // the enter event can be sent twice.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(log, &enter);
    EXPECT_EQ(page->infoLabel()->text(), LoadStringFromID(660));
    // The number 99 belongs to no tile, yet the label and the button must go.
    page->clearInfo(99);
    EXPECT_TRUE(page->infoLabel()->isHidden()) << "whatever id the leave carries";
    EXPECT_TRUE(page->infoButton()->isHidden());
    // Kind 17 has an info text although it has no tile; 40 has none and must empty the label
    // rather than keep the text of 17.
    page->showInfo(17);
    EXPECT_EQ(page->infoLabel()->text(), LoadStringFromID(1276));
    page->showInfo(40);
    EXPECT_TRUE(page->infoLabel()->text().isEmpty());

    QSignalSpy open(page, &ZTHomepage::openPageRequest);
    QTest::mouseClick(log, Qt::LeftButton);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toInt(), 3);
    EXPECT_NE(w->isPageExist(QStringLiteral("Local_Log")), nullptr) << "the tile opened its page";
    w->titleBar()->setCurrentIndex(0);

    w->titleBar()->lockAction()->trigger();
    EXPECT_TRUE(w->isScreenLocked());
    // Emptied first, so that any text found after the next enter event must have been written
    // while locked.
    page->infoLabel()->clear();
    QApplication::sendEvent(log, &enter);
    QTest::mouseClick(log, Qt::LeftButton);
    EXPECT_EQ(open.count(), 1) << "locked: nothing";
    EXPECT_TRUE(page->infoLabel()->text().isEmpty());
    w->lockPanel()->passwordEdit()->setText(QStringLiteral("admin-secret"));
    // Unlocks through the lock panel's own login, the way a user would, and not by calling the
    // window directly.
    w->lockPanel()->login();
    EXPECT_FALSE(w->isScreenLocked());
    QApplication::sendEvent(log, &leave);
    QTest::mouseClick(log, Qt::LeftButton);
    EXPECT_EQ(open.count(), 2);
}

// The label needs a count before it can show a row. A count of 5 shows row 1 of 5 at once, and
// each later row number replaces the first figure.
TEST(Splash, RepairProgress)
{
    ZtSplashScreen s(nullptr);
    EXPECT_EQ(s.pixmap().size(), QSize(598, 366));
    EXPECT_TRUE(s.animation()->isValid());
    s.show();
    EXPECT_EQ(s.animation()->state(), QMovie::Running);
    s.updateCurRepairLocalRecFile(3);
    EXPECT_TRUE(s.progressLabel()->isHidden()) << "a row before any count: nothing";
    s.updateRepairLocalRecFiles(0);
    EXPECT_TRUE(s.progressLabel()->isHidden()) << "nothing to repair";
    const QString t = LoadStringFromID(1163);
    s.updateRepairLocalRecFiles(5);
    EXPECT_FALSE(s.progressLabel()->isHidden());
    // Both places in text 1163 are filled by a single arg call, first the row and then the total.
    EXPECT_EQ(s.progressLabel()->text(), t.arg(QStringLiteral("1"), QStringLiteral("5")));
    // Starts at 2 because the count itself has already shown row 1.
    for (int row = 2; row <= 5; ++row) {
        s.updateCurRepairLocalRecFile(row);
        EXPECT_EQ(s.progressLabel()->text(), t.arg(QString::number(row), QStringLiteral("5")));
    }
}

TEST(Splash, ItsAnimationStopsOnceTheMainWindowTakesOver)
{
    // The splash lives as long as the program: hidden, it must not go on
    // decoding its animation on every tick.
    ZtSplashScreen s(nullptr);
    // Connected before show(), so that the first frame cannot slip by unseen.
    QSignalSpy frames(s.animation(), &QMovie::frameChanged);
    EXPECT_NE(s.animation()->state(), QMovie::Running) << "not shown yet";
    s.show();
    ASSERT_TRUE(frames.wait(5000)) << "shown: the animation plays";
    QWidget window;
    window.show();
    s.finish(&window);
    EXPECT_TRUE(s.isHidden());
    EXPECT_EQ(s.animation()->state(), QMovie::NotRunning);
    // Drops the frames seen while the splash was up; the wait below must see new ones only.
    frames.clear();
    // Waits for three frame delays but at least 300 ms. A delay of 40 ms gives 120 and so 300, a
    // delay of 150 ms gives 450. The wait returns false when no frame came in that time.
    EXPECT_FALSE(frames.wait(std::max(3 * s.animation()->nextFrameDelay(), 300))) << "hidden: no frame decoded";
    s.show();
    EXPECT_EQ(s.animation()->state(), QMovie::Running) << "shown again";
}

// The signals are emitted on the window's own repairer and must arrive at the splash that the
// service registry holds, which is another object than the ones the tests above build.
TEST(Splash, TheRepairerReachesTheRegistrySplash)
{
    Model_ServiceLocator::createServices();
    ZtSplashScreen* s = Model_ServiceLocator::getStartSplashScreen();
    ASSERT_TRUE(s);
    ZTWindBase::s_preWnds.clear();
    MainWindow w;
    // The count alone would show 1 of 2, and the row signal turns that into 2 of 2, so the final
    // text needs both signals in this order.
    emit w.recordRepairer()->repairNullFsCount(2);
    emit w.recordRepairer()->repairCurNullFsNumber(2);
    EXPECT_EQ(s->progressLabel()->text(), LoadStringFromID(1163).arg(QStringLiteral("2"), QStringLiteral("2")));
}
