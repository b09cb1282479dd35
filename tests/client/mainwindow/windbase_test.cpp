// Page windows: one copy of a page across windows, the live-page limit and
// index names, size presets and restore, detached windows and their pages,
// lock and unlock, the alarm tab docking back, drag-out in process.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "titlebar.h"
#include "sstoolbutton.h"
#include "zttab.h"
#include "ztuser.h"
#include "widget_cpu.h"
#include "ztpopmenuwidget.h"
#include "widget_account_lock.h"
#include "widget_statusbar.h"
#include "ztlocalrecordoperator.h"
#include "ztdockwidget.h"
#include "ztlogpage.h"
#include "ztpreview.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

namespace {
// Packs a page pointer as a void* variant, so that a comparison with the title bar's tab data has
// the same type on both sides.
QVariant data(QWidget* p)
{
    return QVariant::fromValue(static_cast<void*>(p));
}

// Owns one main window for the length of a test and resets the static state that windows share, so
// that nothing carries over from the test before.
struct Main {
    MainWindow* w = nullptr;
    Main()
    {
        // The login type is set before the window is constructed, because the start-up pages
        // depend on it: with type 1 a live page is there from the start, with 0 there is none.
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTWindBase::s_preWnds.clear();
        w = new MainWindow;
        w->resize(1400, 900);
        w->show();
        // Lets the events queued by show() run, so that a test starts on a window that has been
        // laid out.
        QCoreApplication::processEvents();
    }
    ~Main()
    {
        // Detached windows go first, while the main window that lists them still exists.
        for (ZTWindBase* s : w->subWindows())
            delete s;
        delete w;
        ZTWindBase::s_preWnds.clear();
        // The hook is static and may hold a lambda that captured a test's locals by reference, so
        // it must not outlive the test.
        ZTWindBase::s_dragExec = nullptr;
    }
    // Counts over the static page list, so live pages in detached windows count as well as those
    // in the main window. The object name marks a page as live.
    int livePages() const
    {
        int n = 0;
        for (QWidget* p : ZTWindBase::m_pPages)
            n += p->objectName() == QLatin1String("Mainview");
        return n;
    }
};

// Drags tab index of window out and lets the drop land outside every bar.
void dragOut(ZTWindBase* from, int index)
{
    // The hook stands in for the drag's own event loop, so no mouse is needed. IgnoreAction
    // reports that no target took the tab, which makes dragWidget open a new window for the page.
    ZTWindBase::s_dragExec = [](QDrag*) { return Qt::IgnoreAction; };
    from->dragWidget(index);
    ZTWindBase::s_dragExec = nullptr;
}

// Drags tab index of `from` onto the bar of `to` at the drop index.
void dragInto(ZTWindBase* from, int index, ZTWindBase* to, int dropIndex)
{
    // The drop runs while dragWidget of the source is still on the stack, as a real drop runs
    // inside QDrag::exec. MoveAction then tells the source that the page has been taken.
    ZTWindBase::s_dragExec = [to, dropIndex](QDrag* drag) {
        to->dragInWindow(dropIndex, drag->mimeData());
        return Qt::MoveAction;
    };
    from->dragWidget(index);
    ZTWindBase::s_dragExec = nullptr;
}
} // namespace

TEST(PageWindows, LivePagesAreLimitedToFourAndNamedLowestFirst)
{
    Main m;
    zt_fake::PopupSpy spy;
    // With false as the second argument each call adds another live page instead of going back to
    // the one already open.
    for (int i = 0; i < 3; ++i)
        m.w->openSubWindow(0, false);
    ASSERT_EQ(m.livePages(), 3);
    EXPECT_FALSE(m.w->isBeyondPreViewNum());
    QStringList names;
    // Tabs of other kinds have an empty page number and are left out of the comparison.
    for (int i = 0; i < m.w->titleBar()->count(); ++i)
        if (!m.w->titleBar()->tabAt(i)->pageNumber().isEmpty())
            names << m.w->titleBar()->tabAt(i)->pageNumber();
    names.sort();
    EXPECT_EQ(names, (QStringList{"1", "2", "3"}));

    // The tab named "2" closes; the next live page takes "2".
    for (int i = 0; i < m.w->titleBar()->count(); ++i) {
        if (m.w->titleBar()->tabAt(i)->pageNumber() == QLatin1String("2")) {
            // Removing a tab shifts the indices after it, so the loop stops here.
            m.w->removeTab(i);
            break;
        }
    }
    // "1" and "3" are still taken, so the lowest free name is "2" and not "4".
    m.w->openSubWindow(0, false);
    bool two = false;
    for (int i = 0; i < m.w->titleBar()->count(); ++i)
        two = two || m.w->titleBar()->tabAt(i)->pageNumber() == QLatin1String("2");
    EXPECT_TRUE(two);
    m.w->openSubWindow(0, false);
    EXPECT_EQ(m.livePages(), 4);
    EXPECT_TRUE(m.w->isBeyondPreViewNum());
    EXPECT_EQ(ZTWindBase::getWndIndexName(), QString()) << "all four names in use";

    // A fifth through insertTab with the limit: text 295, nothing added.
    const int tabs = m.w->titleBar()->count();
    // Built by hand rather than through openSubWindow, so that the limit inside insertTab itself
    // is what gets tested.
    auto* fifth = new ZTPreview(m.w);
    fifth->setObjectName(QStringLiteral("Mainview"));
    m.w->insertTab(0, fifth, QString(), QString(), QStringLiteral("Live"), true);
    EXPECT_TRUE(spy.showedText(295));
    EXPECT_EQ(m.w->titleBar()->count(), tabs);
    EXPECT_EQ(m.w->pageStack()->indexOf(fifth), -1);
    // insertTab did not take the refused page, so it still belongs to the test.
    delete fifth;
}

TEST(PageWindows, DeviceLoginKeepsOneLivePage)
{
    // The fixture would force login type 0, so this test builds its window itself after setting
    // type 1.
    Model_ServiceLocator::zt_nLoginType = 1;
    ZTWindBase::s_preWnds.clear();
    auto* w = new MainWindow;
    const int tabs = w->titleBar()->count();
    auto* second = new ZTPreview(w);
    second->setObjectName(QStringLiteral("Mainview"));
    w->titleBar()->setCurrentIndex(1);
    w->insertTab(0, second, QString(), QString(), QStringLiteral("Live"), true);
    EXPECT_EQ(w->titleBar()->count(), tabs) << "the existing live page is raised instead";
    EXPECT_EQ(w->getCurrentWidget(), w->livePage());
    delete second;
    delete w;
    // The login type is static and would otherwise stay at 1 for whatever runs next.
    Model_ServiceLocator::zt_nLoginType = 0;
}

TEST(PageWindows, OneCopyAcrossWindowsAndDetachedClosing)
{
    Main m;
    m.w->openSubWindow(3);
    // A QPointer turns null when its page is destroyed, which is how the closing step further down
    // is observed.
    QPointer<QWidget> log = m.w->isPageExist(QStringLiteral("Local_Log"));
    ASSERT_TRUE(log);
    const int logTab = m.w->titleBar()->currentIndex();
    dragOut(m.w, logTab);
    ASSERT_EQ(m.w->subWindows().size(), 1);
    ZTWindBase* sub = m.w->subWindows().first();
    // Looks for the same page object at index 0, so a page recreated in the new window would fail
    // here.
    EXPECT_EQ(sub->pageStack()->indexOf(log), 0) << "the page moved into a new window";
    EXPECT_EQ(sub->size(), QSize(800, 600));
    // Frameless but an ordinary managed window: listed, stacked and moved by
    // the window manager, never over every other window.
    EXPECT_TRUE(sub->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::BypassWindowManagerHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(sub->titleBar()->isFirstTabFixed());

    // Opening the kind again selects it there and adds nothing here.
    const int tabs = m.w->titleBar()->count();
    m.w->openSubWindow(3);
    EXPECT_EQ(m.w->titleBar()->count(), tabs);
    EXPECT_EQ(sub->getCurrentWidget(), log.data());

    // Another page inserted into the main window with the same name is refused there.
    m.w->openSubWindow(2);
    // A different object with the same object name: pages count as copies by that name, not by
    // their address.
    auto* dup = new ZTLogPage(m.w);
    dup->setObjectName(QStringLiteral("Local_Log"));
    m.w->insertTab(0, dup, QString(), QString(), QStringLiteral("dup"), true);
    EXPECT_EQ(m.w->pageStack()->indexOf(dup), -1);
    EXPECT_EQ(sub->getCurrentWidget(), log.data());
    delete dup;

    // The detached window's close button deletes its pages.
    QPointer<ZTWindBase> guard = sub;
    // The pages and the entry in the window list go at once, while the window object itself is
    // deleted later from the event loop. Hence the plain checks on the first two and the wait on
    // the guard.
    sub->closeWindBase();
    EXPECT_TRUE(log.isNull());
    EXPECT_FALSE(ZTWindBase::m_pPages.contains(log.data()));
    EXPECT_TRUE(m.w->subWindows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000)) << "deleted on close";
    m.w->openSubWindow(3);
    EXPECT_NE(m.w->pageStack()->indexOf(m.w->isPageExist(QStringLiteral("Local_Log"))), -1) << "a new page here";
}

TEST(PageWindows, LastTabLeavingClosesTheDetachedWindowNeverTheMain)
{
    Main m;
    m.w->openSubWindow(3);
    m.w->openSubWindow(4);
    dragOut(m.w, m.w->titleBar()->currentIndex());
    // value(0) gives null on an empty list where first() would be undefined, so a failed drag ends
    // in the assertion below.
    ZTWindBase* a = m.w->subWindows().value(0);
    ASSERT_TRUE(a);
    // Its only tab dragged onto the desktop: a closes, b opens at the cursor.
    QPointer<ZTWindBase> guardA = a;
    dragOut(a, 0);
    // One window and not two: the emptied one has already left the list, although its deletion is
    // still pending.
    ASSERT_EQ(m.w->subWindows().size(), 1);
    ZTWindBase* b = m.w->subWindows().first();
    EXPECT_NE(b, a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guardA.isNull(); }, 2000));
    EXPECT_EQ(b->pageStack()->count(), 1);

    // Dropped back on the main window's bar: the page returns, b closes.
    QPointer<ZTWindBase> guardB = b;
    // The raw pointer stays usable across the drop because the page is moved, not rebuilt.
    QWidget* file = b->pageStack()->widget(0);
    // Index 1 puts the tab directly behind the first one, and the tab data at 1 is then checked
    // for this very page.
    dragInto(b, 0, m.w, 1);
    EXPECT_NE(m.w->pageStack()->indexOf(file), -1);
    EXPECT_EQ(m.w->titleBar()->getData(1), data(file)) << "at the drop position";
    EXPECT_TRUE(m.w->subWindows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guardB.isNull(); }, 2000));

    // Closing the main window's tabs never closes it.
    while (m.w->titleBar()->count() > 1)
        m.w->removeTab(m.w->titleBar()->count() - 1);
    // The loop removes tabs from the end until a single one is left. A detached window would have
    // closed on losing its last page.
    EXPECT_TRUE(m.w->isVisible());
}

TEST(PageWindows, MovingALivePageRenamesIt)
{
    Main m;
    m.w->openSubWindow(0, false);
    m.w->openSubWindow(0, false);
    const int index = m.w->titleBar()->currentIndex();
    EXPECT_EQ(m.w->titleBar()->tabAt(index)->pageNumber(), QStringLiteral("2"));
    auto* live = qobject_cast<ZTPreview*>(m.w->pageStack()->currentWidget());
    ASSERT_TRUE(live);
    // The pin exists only while the drag runs, so it has to be checked from inside the hook.
    ZTWindBase::s_dragExec = [&](QDrag*) {
        EXPECT_TRUE(live->windStick()) << "pinned while dragged";
        return Qt::IgnoreAction;
    };
    m.w->dragWidget(index);
    ZTWindBase::s_dragExec = nullptr;
    ZTWindBase* sub = m.w->subWindows().value(0);
    ASSERT_TRUE(sub);
    // The name was given back with the old tab; the new tab takes the lowest.
    EXPECT_EQ(sub->titleBar()->tabAt(0)->pageNumber(), QStringLiteral("2"));
    dragInto(sub, 0, m.w, 1);
    EXPECT_FALSE(live->windStick()) << "unpinned when dropped";
}

TEST(PageWindows, ATornOffWindowLiesWhollyOnTheScreenOfTheDropPoint)
{
    // All rows are derived from the real screen area, so the test does not depend on one
    // resolution.
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // At most half the area each way, so that the first row fits with its offset. On a 1920 x 1080
    // area this gives 800 x 540.
    const QSize s(qMin(800, a.width() / 2), qMin(600, a.height() / 2));
    struct Row {
        const char* name;
        QPoint wanted;
        // QRect's right() and bottom() are the last pixel inside, hence the + 1 in the rows. With
        // an area 1920 wide from 0 and a window of 800, the left edge is 1919 - 800 + 1 = 1120,
        // and the window ends at pixel 1919.
        QRect expected;
    } rows[] = {
        {"inside stays", a.topLeft() + QPoint(10, 20), QRect(a.topLeft() + QPoint(10, 20), s)},
        {"over the right edge", QPoint(a.right() - 5, a.top() + 30),
         QRect(QPoint(a.right() - s.width() + 1, a.top() + 30), s)},
        {"over the bottom edge", QPoint(a.left() + 40, a.bottom() - 2),
         QRect(QPoint(a.left() + 40, a.bottom() - s.height() + 1), s)},
        {"over the corner", a.bottomRight(), QRect(a.bottomRight() - QPoint(s.width(), s.height()) + QPoint(1, 1), s)},
    };
    // The second argument is the drop point, which selects the screen to fit the window to.
    for (const Row& r : rows)
        EXPECT_EQ(ZTWindBase::fittedOnScreen(QRect(r.wanted, s), r.wanted), r.expected) << r.name;
    // Larger than the screen: cut to it.
    EXPECT_EQ(ZTWindBase::fittedOnScreen(QRect(a.topLeft() + QPoint(5, 5), a.size() + QSize(100, 100)), a.center()), a);
}

TEST(PageWindows, SizePresetsAndRestore)
{
    Main m;
    ZTWindBase w(nullptr, true);
    w.setSubWindowFlag();
    w.show();
    const QRect a = w.screen()->availableGeometry();
    struct Row {
        // The index of the preset's action in the title bar's view menu, used below to find the
        // one that must be checked.
        int entry;
        // Entry 2 means 1920 x 1080, whatever the digits in its handler's name.
        QSize size;
    } rows[] = {{0, {1024, 768}}, {1, {1280, 800}}, {2, {1920, 1080}}};
    for (const Row& r : rows) {
        if (r.entry == 0)
            w.show1024768Response();
        else if (r.entry == 1)
            w.show1280800Response();
        else
            w.show19201280Response();
        // The preset is centred only if the screen area has strictly more pixels. On 1920 x 1080,
        // 1024 x 768 lands at (448, 156), while 1920 x 1080 is equal and goes to the top left
        // corner. qAbs matters when one side is too long: 1280 x 800 on 2000 x 700 starts 50
        // pixels down, not 50 above the area.
        QRect expect;
        if (qint64(a.width()) * a.height() > qint64(r.size.width()) * r.size.height())
            expect = QRect(a.x() + qAbs(a.width() - r.size.width()) / 2, a.y() + qAbs(a.height() - r.size.height()) / 2,
                           r.size.width(), r.size.height());
        else
            expect = QRect(a.topLeft(), r.size);
        // Both are checked because the normal geometry is what a later restore returns to.
        EXPECT_EQ(w.normalGeometry(), expect) << r.entry;
        EXPECT_EQ(w.geometry(), expect) << r.entry;
        EXPECT_FALSE(w.isMaximizedState());
        // The view actions exclude one another: choosing a preset must also uncheck the previous
        // one.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.titleBar()->viewAction(i)->isChecked(), i == r.entry) << r.entry << " " << i;
    }
    // Restore brings the normal geometry back; a corner outside the area
    // centres the size, or puts it on the area's edge when it is wider.
    w.show1280800Response();
    // Maximising must leave the normal geometry set by the preset untouched, since the restore
    // below reads it back.
    w.maxWindowRespone();
    EXPECT_TRUE(w.isMaximizedState());
    EXPECT_EQ(w.geometry(), a);
    w.showMinResponse();
    EXPECT_EQ(w.geometry(), w.normalGeometry());
    w.showMinResponse();
    EXPECT_EQ(w.geometry(), w.normalGeometry()) << "not maximised: nothing happens";
}

TEST(PageWindows, LockAndUnlockFollowTheMainWindow)
{
    Main m;
    m.w->openSubWindow(3);
    dragOut(m.w, m.w->titleBar()->currentIndex());
    ZTWindBase* sub = m.w->subWindows().value(0);
    ASSERT_TRUE(sub);
    // isHidden() reads the field's own hidden flag. isVisible() would be false here anyway,
    // because the lock panel is not the header's current page.
    EXPECT_TRUE(sub->lockPanel()->passwordEdit()->isHidden()) << "detached windows show only the padlock";
    // Locking starts from the main window's action alone, and the detached window has to follow
    // without being touched.
    m.w->titleBar()->lockAction()->trigger();
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->lockPanel());
    EXPECT_EQ(sub->headerStack()->currentWidget(), sub->lockPanel());
    EXPECT_FALSE(sub->getCurrentWidget()->isEnabled());
    EXPECT_FALSE(m.w->getCurrentWidget()->isEnabled());
    EXPECT_FALSE(m.w->alarmDock()->isEnabled());

    // A wrong password keeps the lock; the current account's unlocks.
    m.w->lockPanel()->passwordEdit()->setText(QStringLiteral("wrong"));
    // Return in the field and the login button are both tried as ways to submit, one with the
    // wrong password and one with the right one.
    QTest::keyClick(m.w->lockPanel()->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->lockPanel());
    m.w->lockPanel()->passwordEdit()->setText(QStringLiteral("admin-secret"));
    m.w->lockPanel()->loginButton()->click();
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->titleBar());
    EXPECT_EQ(sub->headerStack()->currentWidget(), sub->titleBar());
    EXPECT_TRUE(sub->getCurrentWidget()->isEnabled());
    EXPECT_TRUE(m.w->alarmDock()->isEnabled());
    // Locks again for the user change below, which happens while the windows are locked.
    m.w->titleBar()->lockAction()->trigger();
    EXPECT_TRUE(m.w->lockPanel()->passwordEdit()->text().isEmpty()) << "a new lock starts empty";
    // After a user change the new user's password unlocks, the old one not.
    ZTUser other = mwtest::ordinaryUser(QStringLiteral("operator"));
    ZTUser cur = mwtest::administrator();
    Model_ServiceLocator::setCurUser(&other);
    m.w->lockPanel()->passwordEdit()->setText(QStringLiteral("admin-secret"));
    m.w->lockPanel()->login();
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->lockPanel());
    m.w->lockPanel()->passwordEdit()->setText(QStringLiteral("user-secret"));
    m.w->lockPanel()->login();
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->titleBar());
    // The typed text is checked against the stored hash, never compared
    // with what is stored.
    other.Password = QStringLiteral("user-secret");
    // Set again after the stored password was changed. That value now equals the text typed below,
    // so a plain comparison would unlock while a hash check must refuse.
    Model_ServiceLocator::setCurUser(&other);
    m.w->titleBar()->lockAction()->trigger();
    m.w->lockPanel()->passwordEdit()->setText(QStringLiteral("user-secret"));
    m.w->lockPanel()->login();
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->lockPanel());
    // Puts the administrator back and unlocks, so the test does not end with the altered user
    // current.
    Model_ServiceLocator::setCurUser(&cur);
    m.w->lockPanel()->passwordEdit()->setText(QStringLiteral("admin-secret"));
    m.w->lockPanel()->login();
    EXPECT_EQ(m.w->headerStack()->currentWidget(), m.w->titleBar());
}

TEST(PageWindows, AlarmTabDocksBack)
{
    Main m;
    Widget_StatusBar* bar = m.w->statusBar();
    ZtDockWidget* dock = m.w->alarmDock();
    // The panel must come back in the state it left, so the round trip is made once from collapsed
    // and once from expanded.
    for (bool collapsed : {true, false}) {
        // The button toggles, so it is clicked only when the bar is not yet in the wanted state.
        if (bar->isHide() != collapsed)
            bar->hideButton()->click();
        ASSERT_EQ(bar->isHide(), collapsed);
        bar->maxButton()->click();
        const int index = m.w->titleBar()->currentIndex();
        ASSERT_EQ(m.w->getCurrentWidget(), dock) << "the panel is a page now";
        EXPECT_FALSE(m.w->titleBar()->tabAt(index)->closable());
        EXPECT_FALSE(bar->buttonsVisible());
        EXPECT_TRUE(bar->m_bMaximised);
        bar->restoreButton()->click();
        EXPECT_EQ(dock->parentWidget(), m.w);
        EXPECT_TRUE(bar->buttonsVisible());
        EXPECT_FALSE(bar->m_bMaximised);
        const int H = m.w->height(), W = m.w->width();
        if (collapsed) {
            // Collapsed, a strip 30 high stays with one pixel free beneath it: for H = 900 it
            // covers rows 869 to 898.
            EXPECT_EQ(dock->geometry(), QRect(0, H - 31, W, 30));
            EXPECT_TRUE(dock->widget()->isHidden());
        } else {
            // Expanded, the panel reaches the bottom edge: for H = 900 it starts at 670 and is 230
            // high.
            EXPECT_EQ(dock->geometry(), QRect(0, H - 230, W, 230));
            EXPECT_FALSE(dock->widget()->isHidden());
        }
        EXPECT_NE(m.w->getCurrentWidget(), dock);
    }
}

// While every save folder is full the status bar says so, as long as it lasts.
TEST(PageWindows, TheStatusBarShowsAFullDiskWhileItLasts)
{
    Main m;
    Widget_StatusBar* bar = m.w->statusBar();
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    ASSERT_TRUE(bar && recorder);
    EXPECT_TRUE(bar->recordNotice()->isHidden());
    // The recorder's signal is emitted by hand, so no disk has to be full.
    emit recorder->diskFullChanged(true);
    // Polls instead of checking at once, so the test also holds if the notice is updated through
    // the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->recordNotice()->isHidden(); }, 5000));
    EXPECT_EQ(bar->recordNotice()->text(), LoadStringFromID(1125));
    emit recorder->diskFullChanged(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->recordNotice()->isHidden(); }, 5000));
}

TEST(PageWindows, PageChangesPauseAndResumeByKind)
{
    Main m;
    m.w->openSubWindow(0);
    auto* live = qobject_cast<ZTPreview*>(m.w->isPageExist(QStringLiteral("Mainview")));
    ASSERT_TRUE(live);
    m.w->openSubWindow(3);
    EXPECT_TRUE(live->isPageHidden()) << "paused when left";
    // Goes back to the existing live page, which is why the pointer taken earlier can show the
    // restart.
    m.w->openSubWindow(0);
    EXPECT_FALSE(live->isPageHidden()) << "restarted when entered";
    m.w->openSubWindow(3);
    // The live page is already paused here, so an index of -1 that wrongly resumed it would show
    // up below.
    m.w->setWidget(-1);
    EXPECT_TRUE(live->isPageHidden()) << "index -1 does nothing";
}
