// The title bar's tabs: the strip button's states, the tab button, and the
// bar's placement, overflow, in-strip drag, drop index and menus.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "resfun.h"
#include "titlebar.h"
#include "sstoolbutton.h"
#include "zttab.h"
#include "ztuser.h"
#include "widget_cpu.h"
#include "ztpopmenuwidget.h"
#include "ztaccounttablemodel.h"
#include "ztpushbutton.h"
#include "zttab.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <memory>

namespace {
// Packs an object's address the way the bar carries a tab's page. The parameter type turns a
// widget into its QObject base before the address becomes a void pointer, so code that unpacks it
// has to cast back to QObject first.
QVariant data(QObject* o)
{
    return QVariant::fromValue(static_cast<void*>(o));
}

// The button's three values read at one moment, so that a step can be checked as a whole.
struct State {
    double o1, o2, o3;
};
State state(const ZtPushButton& b)
{
    return {b.o1(), b.o2(), b.o3()};
}
// Sends one event straight to a widget and lets queued work finish before the caller looks at the
// result. Button events need a real QMouseEvent, since handlers read the button from it: a press
// reports the left button as held, a release reports none.
void send(QWidget* w, QEvent::Type t)
{
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) {
        QMouseEvent e(t, QPointF(2, 2), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(t);
        QApplication::sendEvent(w, &e);
    }
    QCoreApplication::processEvents();
}

// A bar in a page window of the given width, with n tabs.
struct Bar {
    ZTWindBase window{nullptr, true};
    TitleBar* bar = nullptr;
    QList<QWidget*> pages;
    explicit Bar(int width, int tabs, bool fixedFirst = true)
    {
        bar = window.titleBar();
        // Set before any tab is added, because the setting changes where an insertion at index 0
        // ends up.
        bar->fixFirstTab(fixedFirst);
        window.resize(width, 1000);
        window.show();
        // Lets the window take its width before tabs are added, since the number of visible tabs
        // depends on that width.
        QCoreApplication::processEvents();
        for (int i = 0; i < tabs; ++i)
            add(QStringLiteral("Tab %1").arg(i));
    }
    // Adds a tab with its own page; a negative index appends. The page is a child of the window
    // and is deleted with it, and its object name equals the tab's text.
    QWidget* add(const QString& text, int index = -1)
    {
        auto* p = new QWidget(&window);
        p->setObjectName(text);
        pages.append(p);
        QVariant d = data(p);
        bar->insertTab(index < 0 ? bar->count() : index, ResFun::GetPngResUrlByName(QStringLiteral("home/Header/LogTab"), true),
                       ResFun::GetPngResUrlByName(QStringLiteral("home/Header/LogTab_on"), true), text, d, false, QString());
        return p;
    }
    QString order() const
    {
        QStringList t;
        // Drops the four characters of "Tab ", so three tabs in their first order read "0,1,2".
        for (int i = 0; i < bar->count(); ++i)
            t << bar->getText(i).mid(4);
        return t.join(QLatin1Char(','));
    }
};
} // namespace

TEST(StripButton, StateMachineFollowsTheMouse)
{
    ZtPushButton b(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/TabClose"), true), QSize(16, 16));
    b.show();
    QCoreApplication::processEvents();
    // Exact comparison of the doubles is intended: each state must have settled at whole 0 and 1
    // values, with no blend in between.
    auto is = [&](double a, double c, double d) {
        const State s = state(b);
        return s.o1 == a && s.o2 == c && s.o3 == d;
    };
    EXPECT_TRUE(is(1, 0, 0)) << "normal after construction";
    send(&b, QEvent::Enter);
    EXPECT_TRUE(is(0, 1, 0));
    send(&b, QEvent::MouseButtonPress);
    EXPECT_TRUE(is(0, 0, 1));
    // The order matters here: leaving with the button down must not change the look, and only the
    // release followed by another leave brings the normal state back.
    send(&b, QEvent::Leave);
    EXPECT_TRUE(is(0, 0, 1)) << "a leave while pressed keeps pressed";
    send(&b, QEvent::MouseButtonRelease);
    EXPECT_TRUE(is(0, 1, 0)) << "a release always leads to hover";
    send(&b, QEvent::Leave);
    EXPECT_TRUE(is(1, 0, 0));

    // Only the normal slice shows at first: the drawing is the strip's first slice.
    const QImage face = b.grab().toImage();
    // Cuts the expected face out of the picture file itself: the first 16 x 16 pixels of the
    // strip. One pixel in the middle is then compared.
    const QImage first = QImage(b.resName()).copy(0, 0, 16, 16);
    EXPECT_EQ(face.convertToFormat(QImage::Format_ARGB32).pixel(8, 8), first.convertToFormat(QImage::Format_ARGB32).pixel(8, 8));

    ZtPushButton sliced;
    // Given a number of slices instead of a size, the button works out the slice size from the
    // picture and takes it as its own size.
    sliced.setResName(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/tab_dropdown"), true), 4);
    EXPECT_EQ(sliced.sliceSize(), QSize(24, 56));
    EXPECT_EQ(sliced.size(), QSize(24, 56));
    ZtPushButton bare;
    EXPECT_TRUE(bare.resName().isEmpty()) << "no picture until a name is set";
    bare.setToolTip(QStringLiteral("kept"));
    // A null tool tip in this call means no change, so the text set before it has to survive.
    bare.setResName(QStringLiteral("x"), QSize(10, 10), QString());
    EXPECT_EQ(bare.toolTip(), QStringLiteral("kept"));
}

TEST(TabButton, HomeAlarmAndCloseRules)
{
    // The home and alarm tabs are built with the same arguments except for the title, so the
    // title, compared in the current language, is what gives them their special rules.
    ZTTab home(QString(), QString(), LoadStringFromID(1151), nullptr, true, true);
    ZTTab alarm(QString(), QString(), LoadStringFromID(4), nullptr, true, true);
    ZTTab page(QString(), QString(), QStringLiteral("Log"), nullptr, false, true);
    QSignalSpy homeSpy(&home, &ZTTab::removeTab), alarmSpy(&alarm, &ZTTab::removeTab), pageSpy(&page, &ZTTab::removeTab);
    home.closeBtnClicked();
    EXPECT_EQ(homeSpy.count(), 0) << "the home tab ignores its close button";
    // Raises the shared user object's signal by hand, as a change of user would. The home tab
    // stays; the others each ask once to be removed.
    emit Model_ServiceLocator::getUsers()->curUserChangeSingal();
    EXPECT_EQ(homeSpy.count(), 0);
    EXPECT_EQ(alarmSpy.count(), 1) << "every other tab asks to be closed on a user change";
    EXPECT_EQ(pageSpy.count(), 1) << "also one without a close button";
    EXPECT_FALSE(alarm.dragEnable()) << "the alarm tab never leaves the bar";
    EXPECT_TRUE(page.dragEnable());

    // Turning the close button on shows it without waiting for the mouse; from then on it follows
    // the mouse, so the next leave hides it.
    page.setClose(true);
    EXPECT_FALSE(page.closeButton()->isHidden()) << "shown at once";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&page, &leave);
    EXPECT_TRUE(page.closeButton()->isHidden()) << "hidden on the next leave";

    page.setEnabled(false);
    EXPECT_EQ(page.status(), ZTTab::Disabled);
    page.setPressed(true);
    // The order of the calls must not matter for a disabled tab: pressing it leaves it disabled,
    // and the same call makes it current once it is enabled again.
    EXPECT_EQ(page.status(), ZTTab::Disabled) << "disabled wins";
    page.setEnabled(true);
    page.setPressed(true);
    EXPECT_EQ(page.status(), ZTTab::Current);
}

TEST(TabButton, PageNumberIsFreedWithTheTab)
{
    // The list of used numbers is static and shared by all windows. Emptying it makes the
    // numbering start at 1, whatever earlier tests have left in it.
    ZTWindBase::s_preWnds.clear();
    ZTWindBase window(nullptr, true);
    // Asking for a number also reserves it, which is why the same call gives "2" further down
    // while "1" is held.
    const QString first = ZTWindBase::getWndIndexName();
    ASSERT_EQ(first, QStringLiteral("1"));
    auto* tab = new ZTTab(QString(), QString(), QStringLiteral("Live"), nullptr, true, true);
    tab->setAddEnable(true, first);
    EXPECT_FALSE(tab->addButton()->isHidden());
    EXPECT_EQ(tab->pageNumberLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(ZTWindBase::getWndIndexName(), QStringLiteral("2"));
    // Deleting the tab gives its number back. "2" is still reserved at this point, so the next
    // call fills the gap with "1" instead of going on to "3".
    delete tab;
    EXPECT_EQ(ZTWindBase::getWndIndexName(), QStringLiteral("1")) << "the lowest free number again";
    // Both numbers were reserved without a tab to free them, so the test returns them itself.
    ZTWindBase::clearWndIndexName(QStringLiteral("1"));
    ZTWindBase::clearWndIndexName(QStringLiteral("2"));
}

TEST(TabButton, ReleaseSlidesBackToItsPlace)
{
    QWidget strip;
    strip.resize(400, 56);
    auto* tab = new ZTTab(QString(), QString(), QStringLiteral("Log"), &strip, true, true);
    tab->setGeometry(100, 0, 56, 56);
    strip.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->homeRect(), QRect(100, 0, 56, 56)) << "a move without the mouse sets the home";
    QTest::mousePress(tab, Qt::LeftButton, {}, QPoint(10, 10));
    // A move event names no changed button but reports the left one as held. The tab was pressed
    // at x = 10 and the mouse is now at 60 in its coordinates, so it shifts by 50, from 100 to
    // 150.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tab, &move);
    EXPECT_EQ(tab->x(), 150) << "the press point stays under the mouse";
    EXPECT_EQ(tab->homeRect().x(), 100) << "the home does not follow a held tab";
    QTest::mouseRelease(tab, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(tab->animation()->duration(), 200);
    // The slide's target is the remembered home and not the place of the release, so a tab that
    // was dragged but not reordered returns to where it stood.
    EXPECT_EQ(tab->animation()->endValue().toRect(), QRect(100, 0, 56, 56));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->x() == 100; }, 2000));
}

TEST(TitleBarTabs, FixedFirstTabAndOverflowMenu)
{
    // Room for exactly five tabs in the strip.
    Bar b(1062, 1);
    // The distance between the left edges of two neighbouring tabs; the strip's layout is counted
    // in these steps.
    const int slot = b.bar->tabWidth() + b.bar->tabSpacing();
    b.add(QStringLiteral("Tab 1"), 0);
    EXPECT_EQ(b.order(), QStringLiteral("0,1")) << "index 0 goes behind a fixed first tab";
    // Three more tabs than fit. With room for five, eight are created, so some must go into the
    // menu.
    const int total = b.bar->availableWidth() / slot + 3;
    for (int i = 2; i < total; ++i)
        b.add(QStringLiteral("Tab %1").arg(i));
    const int visible = b.bar->visibleCount();
    ASSERT_GT(visible, 1);
    ASSERT_LT(visible, total);
    EXPECT_FALSE(b.bar->dropdownButton()->isHidden());
    EXPECT_EQ(b.bar->overflowMenu()->actions().size(), total - visible);
    // Choosing the last tab from the menu brings it to position 1.
    QSignalSpy changed(b.bar, &TitleBar::currentChanged);
    // Read before the menu entry is triggered, because the move shifts the indices and this tab is
    // no longer the last visible one afterwards.
    const QString lastVisible = b.bar->getText(visible - 1);
    QAction* last = b.bar->overflowMenu()->actions().last();
    // Copied before the trigger, so the check does not depend on the action outliving an update of
    // the menu.
    const QString chosen = last->text();
    last->trigger();
    // Position 1 is the foremost place a tab can take here, since the fixed first tab keeps
    // position 0.
    EXPECT_EQ(b.bar->getText(1), chosen);
    EXPECT_LT(1, b.bar->visibleCount()) << "it stands in the strip now";
    EXPECT_EQ(b.bar->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 1);
    bool inMenu = false;
    for (QAction* a : b.bar->overflowMenu()->actions())
        inMenu = inMenu || a->text() == lastVisible;
    EXPECT_TRUE(inMenu) << "the last tab of the strip went into the menu";
    for (int i = 0; i < b.bar->count(); ++i)
        if (i < b.bar->visibleCount()) {
            EXPECT_EQ(b.bar->tabRect(i).x(), b.bar->stripLeft() + i * slot) << i;
        }
}

TEST(TitleBarTabs, ExactFitKeepsEveryTabVisible)
{
    Bar b(1200, 0, false);
    const int slot = b.bar->tabWidth() + b.bar->tabSpacing();
    // One tab more than the room allows, so the test starts with the menu showing and widens
    // towards the point where it can go.
    const int n = b.bar->availableWidth() / slot + 1;
    for (int i = 0; i < n; ++i)
        b.add(QStringLiteral("Tab %1").arg(i));
    // Widen the window pixel by pixel: the menu goes exactly when the room
    // equals the tabs' width.
    bool exact = false;
    for (int w = b.window.width() + 1; w < b.window.width() + 400 && !exact; ++w) {
        b.window.resize(w, b.window.height());
        // The bar is 2 pixels narrower than its window. The room is only read once the bar has its
        // new width; if that does not happen the loop ends and the check after it fails.
        if (!QTest::qWaitFor([&] { return b.bar->width() == w - 2; }, 2000))
            break;
        QCoreApplication::processEvents();
        const int room = b.bar->availableWidth();
        const bool fits = room >= n * slot;
        EXPECT_EQ(b.bar->dropdownButton()->isHidden(), fits) << room;
        // With the menu showing, its button takes its width from the strip first. Say the room is
        // 1000, the button 24 and a step 180: (1000 - 24) / 180 leaves five whole tabs. qMax keeps
        // a very narrow bar from giving a negative count.
        EXPECT_EQ(b.bar->visibleCount(), fits ? n : qMax(0, (room - b.bar->dropdownButton()->width()) / slot)) << room;
        // Equality is the edge case of interest: at this width the menu must already be gone. A
        // rule that asked for more room than the tabs need would keep it for one pixel too long.
        exact = room == n * slot;
    }
    EXPECT_TRUE(exact) << "the exact fit was reached";
}

TEST(TitleBarTabs, RemovingTabsKeepsAValidCurrentTab)
{
    // Starting with 0,1,2,3 the removals leave 0,1,3, then 1,3, then 3 alone, then nothing.
    Bar b(1600, 4, false);
    b.bar->setCurrentIndex(2);
    b.bar->removeTab(2, false);
    EXPECT_EQ(b.bar->currentIndex(), 1) << "the tab to its left";
    b.bar->setCurrentIndex(0);
    b.bar->removeTab(0, false);
    EXPECT_EQ(b.bar->currentIndex(), 0) << "the new tab 0";
    b.bar->setCurrentIndex(1);
    // The page is remembered and not the index, because removing a tab to the left moves the
    // current one from index 1 to 0 while the page stays the same.
    const QVariant cur = b.bar->getData(1);
    b.bar->removeTab(0, false);
    EXPECT_EQ(b.bar->getData(b.bar->currentIndex()), cur) << "another removal keeps the page current";
    // Created only now, so that the changes reported by the earlier removals do not count.
    QSignalSpy changed(b.bar, &TitleBar::currentChanged);
    b.bar->removeTab(0, false);
    EXPECT_EQ(b.bar->count(), 0);
    EXPECT_EQ(changed.count(), 0) << "no tab left: no change reported";
    // Indices that do not exist must be harmless: removing and selecting do nothing, and the
    // getters give an empty variant and a null rectangle.
    b.bar->removeTab(5, false);
    b.bar->setCurrentIndex(-1);
    EXPECT_EQ(b.bar->getData(0), QVariant());
    EXPECT_EQ(b.bar->tabRect(3), QRect());
}

TEST(TitleBarTabs, AlarmPageTabHasNoCloseButton)
{
    Bar b(1600, 1, false);
    QWidget alarm;
    alarm.setObjectName(QStringLiteral("alarm"));
    QVariant d = data(&alarm);
    // The flag after the page data is the same false that Bar::add passes, so the missing close
    // button must come from the tab being the alarm page.
    b.bar->insertTab(1, QString(), QString(), LoadStringFromID(4), d, false, QString());
    EXPECT_FALSE(b.bar->tabAt(1)->closable());
    EXPECT_TRUE(b.bar->tabAt(0)->closable());
}

TEST(TitleBarTabs, DraggingSwapsAtTheMiddleAndLeavesOnce)
{
    Bar b(1600, 3, false);
    b.bar->setCurrentIndex(0);
    // Kept as a pointer because the swap below changes the tab's index but not the object.
    ZTTab* tab = b.bar->tabAt(0);
    const QRect home1 = b.bar->tabRect(1);
    const QPoint grip(50, 20);
    QTest::mousePress(tab, Qt::LeftButton, {}, grip);
    // Moves the mouse to a place given in the bar's coordinates. The point is mapped anew on each
    // call because the tab itself moves, and the same local point would mean another place in the
    // bar.
    auto moveTo = [&](int barX) {
        const QPoint local = tab->mapFrom(b.bar, QPoint(barX, grip.y()));
        QMouseEvent e(QEvent::MouseMove, local, tab->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &e);
    };
    // The neighbour's middle, taken while it is at rest. QRect::right() is the last pixel inside,
    // so + 1 gives the true width.
    const int middle1 = home1.left() + (home1.right() - home1.left() + 1) / 2;
    // Over the neighbour, but the dragged tab's right edge short of its middle.
    moveTo(home1.left() + 5);
    // The tab is held 50 pixels from its left edge. For a tab 56 wide its right edge is now 5 - 50
    // + 56 = 11 pixels into the neighbour, short of the middle at 28; at + 25 further down it is
    // at 31, past it.
    EXPECT_LT(tab->x() + tab->width(), middle1);
    EXPECT_EQ(b.order(), QStringLiteral("0,1,2")) << "not yet past the middle";
    moveTo(home1.left() + 5);
    EXPECT_EQ(b.order(), QStringLiteral("0,1,2")) << "holding still swaps nothing";
    moveTo(home1.left() + 25);
    EXPECT_GT(tab->x() + tab->width(), middle1);
    EXPECT_EQ(b.order(), QStringLiteral("1,0,2")) << "past the middle: swapped";
    EXPECT_EQ(b.bar->currentIndex(), 1) << "the current index follows the dragged tab";

    QSignalSpy leave(b.bar, &TitleBar::tabLeave);
    // 40 pixels below the bar's lower edge, far enough out for the drag to leave the strip.
    const QPoint below = tab->mapFrom(b.bar, QPoint(home1.left() + 25, b.bar->height() + 40));
    QMouseEvent out(QEvent::MouseMove, below, tab->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tab, &out);
    ASSERT_EQ(leave.count(), 1);
    // The signal carries the tab's index after the swap, 1, and not the 0 it had when the drag
    // began.
    EXPECT_EQ(leave.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(tab->mousePressed()) << "the synthetic release ended the in-strip drag";
    // The same event is sent again, because a real mouse goes on moving after it has left the bar;
    // the drag must be handed over just once.
    QApplication::sendEvent(tab, &out);
    EXPECT_EQ(leave.count(), 1) << "a released tab no longer follows the mouse";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->geometry() == b.bar->tabRect(1); }, 2000)) << "slides back";

    // A tab that may not leave the bar stays in it.
    QWidget alarm;
    alarm.setObjectName(QStringLiteral("alarm"));
    QVariant d = data(&alarm);
    b.bar->insertTab(3, QString(), QString(), LoadStringFromID(4), d, false, QString());
    ZTTab* alarmTab = b.bar->tabAt(3);
    QTest::mousePress(alarmTab, Qt::LeftButton, {}, grip);
    const QPoint below2 = alarmTab->mapFrom(b.bar, QPoint(b.bar->tabRect(3).center().x(), b.bar->height() + 40));
    QMouseEvent out2(QEvent::MouseMove, below2, alarmTab->mapToGlobal(below2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alarmTab, &out2);
    EXPECT_EQ(leave.count(), 1);
    // The alarm tab was not released by leaving the bar, so the test ends its drag itself.
    QTest::mouseRelease(alarmTab, Qt::LeftButton, {}, grip);
}

TEST(TitleBarTabs, DeviceLoginTabsNeverMove)
{
    // The login type is a global that the bar picks up while it is being built. It is set back
    // right after, before the first ASSERT could leave the test, so that other tests do not run in
    // device mode.
    Model_ServiceLocator::zt_nLoginType = 1;
    Bar b(1062, 14, false);
    Model_ServiceLocator::zt_nLoginType = 0;
    const int visible = b.bar->visibleCount();
    ASSERT_LT(visible, 14);
    QSignalSpy changed(b.bar, &TitleBar::currentChanged);
    // In a normal login choosing an entry would bring its tab to the front of the strip. Here only
    // the current index changes, to 13, and the order stays.
    b.bar->overflowMenu()->actions().last()->trigger();
    EXPECT_EQ(b.bar->currentIndex(), 13) << "current, but it stays in the menu";
    EXPECT_EQ(b.order(), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13"));
    EXPECT_EQ(changed.count(), 1);
    // A direct request is refused as well and reported as false, so the rule does not rest on the
    // menu alone.
    EXPECT_FALSE(b.bar->moveTab(0, 1));
}

TEST(TitleBarTabs, DropIndexFollowsThePointer)
{
    Bar fixed(1600, 3, true);
    Bar loose(1600, 3, false);
    auto mid = [](const QRect& r) { return r.left() + (r.right() - r.left() + 1) / 2; };
    // Both kinds of bar go through the same points. They differ only near the first tab, where the
    // fixed one answers 1, since nothing may be dropped in front of its first tab.
    for (Bar* b : {&fixed, &loose}) {
        const bool f = b == &fixed;
        const QRect t0 = b->bar->tabRect(0), t1 = b->bar->tabRect(1), t2 = b->bar->tabRect(2);
        struct Row {
            int x, index;
        } rows[] = {
            {t0.left() - 20, f ? 1 : 0},
            {t0.left() + 2, f ? 1 : 0},
            {mid(t1) - 1, 1},
            {mid(t1) + 1, 2},
            {t2.right() + 1, 3},
            {t2.right() + 60, 3},
        };
        // The index changes at a tab's middle: one pixel before the middle of tab 1 still means in
        // front of it, one pixel after means behind it. Anything past the last tab gives the
        // count, 3.
        for (const Row& r : rows)
            EXPECT_EQ(b->bar->dropIndexAt(r.x), r.index) << (f ? "fixed " : "loose ") << r.x;
    }
    // Asked once more because dropIndexAt also places the indicator, and the last row of the loop
    // has left it at the end of the strip.
    EXPECT_EQ(loose.bar->dropIndexAt(loose.bar->tabRect(0).left() - 20), 0);
    EXPECT_EQ(loose.bar->dropIndicator()->geometry().right(), loose.bar->stripLeft() - 1) << "at the start";
    Bar empty(1600, 0, true);
    // With no tabs there is no fixed first one to stay behind, so index 0 is valid even in a bar
    // that fixes it.
    EXPECT_EQ(empty.bar->dropIndexAt(500), 0);
}

TEST(TitleBarTabs, DropsThatDidNotStartHereAreRefused)
{
    Bar b(1600, 2, false);
    ZTWindBase source(nullptr, true);
    QSignalSpy dragIn(b.bar, &TitleBar::dragIn);
    QByteArray live;
    const ZTWindBase::ZTTabDragData* record = &source.dragRecord();
    // The data carries the record's address and not its contents, so the bytes have a meaning only
    // inside the process that wrote them and only while the source window lives.
    live.append(reinterpret_cast<const char*>(&record), sizeof(record));
    // Eight bytes, the size of a pointer on a 64-bit machine, so a check of the length alone would
    // let them pass.
    const QByteArray bogus(8, '\x41');
    for (const QByteArray& bytes : {live, bogus, QByteArray("short")}) {
        QMimeData mime;
        mime.setData(QStringLiteral("tab-drag-data"), bytes);
        // Built here, so Qt knows no source for it: treated as foreign.
        QDragEnterEvent enter(QPoint(400, 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b.bar, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(400, 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b.bar, &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    EXPECT_EQ(dragIn.count(), 0);
    // Even handed to the window directly, only a living record is read.
    QMimeData mime;
    mime.setData(QStringLiteral("tab-drag-data"), bogus);
    // This call goes past the checks in the bar's own event handlers, so the window has to reject
    // the unknown address itself.
    b.window.dragInWindow(0, &mime);
    EXPECT_EQ(b.bar->count(), 2);
    // The record check itself: the living record with a source, nothing else.
    QMimeData good;
    good.setData(QStringLiteral("tab-drag-data"), live);
    EXPECT_EQ(ZTWindBase::dragRecordOf(&good, b.bar), &source.dragRecord());
    // The same living record is refused when there is no source widget, so both conditions have to
    // hold together.
    EXPECT_EQ(ZTWindBase::dragRecordOf(&good, nullptr), nullptr);
    EXPECT_EQ(ZTWindBase::dragRecordOf(&mime, b.bar), nullptr);
}

TEST(TitleBarMenus, DoubleClickSwitchUserAndWindowSizes)
{
    Bar b(1600, 1, false);
    QSignalSpy maxReq(b.bar, &TitleBar::showMaxRequest), minReq(b.bar, &TitleBar::showMinRequest);
    // A point in the free part of the bar, to the right of its single tab. Two double-clicks must
    // give one request of each kind, so the bar switches between them.
    QTest::mouseDClick(b.bar, Qt::LeftButton, {}, QPoint(600, 40));
    QTest::mouseDClick(b.bar, Qt::LeftButton, {}, QPoint(600, 40));
    EXPECT_EQ(maxReq.count(), 1);
    EXPECT_EQ(minReq.count(), 1);

    zt_fake::PopupSpy spy;
    b.bar->switchUser();
    EXPECT_TRUE(spy.showedText(288)) << "a single account: nobody to switch to";

    // The spies on all three sizes show that each entry raises its own signal only, and the hidden
    // entry's signal stays at 0.
    QSignalSpy s1(b.bar, &TitleBar::show1024768), s2(b.bar, &TitleBar::show1280800), s3(b.bar, &TitleBar::show19201080);
    EXPECT_FALSE(b.bar->viewAction(0)->isVisible()) << "1024 x 768 is hidden";
    b.bar->viewAction(1)->trigger();
    b.bar->viewAction(2)->trigger();
    EXPECT_EQ(s2.count(), 1);
    EXPECT_EQ(s3.count(), 1);
    EXPECT_EQ(s1.count(), 0);

    QSignalSpy lock(b.bar, &TitleBar::lockApp);
    b.bar->lockAction()->trigger();
    EXPECT_EQ(lock.count(), 1);
    EXPECT_TRUE(b.bar->userMenu()->actions().contains(b.bar->lockAction()));
    b.bar->hideUserToolMenu();
    // Hiding takes the entries out of the menu, so the test looks at the menu's list of actions
    // and not at their visibility.
    EXPECT_FALSE(b.bar->userMenu()->actions().contains(b.bar->lockAction()));
    EXPECT_FALSE(b.bar->userMenu()->actions().contains(b.bar->switchUserAction()));
    EXPECT_FALSE(b.bar->userMenu()->actions().contains(b.bar->logoutAction())) << "log-out is for device login";
}

TEST(TitleBarMenus, BusyIndicatorIsLimitedTo30Seconds)
{
    Bar b(1600, 0, false);
    // ZT_TIME_SCALE=20: 30 s are 1.5 s.
    QElapsedTimer t;
    t.start();
    // The call blocks and returns only when the indicator is gone. Nobody stops it here, so the
    // time measured is the limit itself, and the dialog pointer must be null again afterwards.
    b.bar->startWaitForDialg(&b.window);
    EXPECT_EQ(b.bar->busyDialog(), nullptr);
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_LT(t.elapsed(), 10000);
    // Queued before the blocking call and run by the event loop inside it, 100 ms after the
    // indicator has appeared.
    QTimer::singleShot(100, b.bar, [&] {
        EXPECT_NE(b.bar->busyDialog(), nullptr);
        b.bar->startWaitForDialg(&b.window); // a second one does nothing
        b.bar->stopWaitForDialg();
    });
    t.restart();
    b.bar->startWaitForDialg(&b.window);
    // Well below the scaled limit of 1500 ms, so the stop after 100 ms must have ended the wait,
    // and the second start did not extend it.
    EXPECT_LT(t.elapsed(), 1000) << "stopped before its limit";
}

namespace {
// Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted by how
// bright it looks to the eye. Black gives 0 and white gives 1. Channel values up to 10 take the
// straight branch, since 10 / 255 is about 0.0392.
double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}
} // namespace

// The tab's tool tip (its page title) is readable: dark text on its light
// ground, drawn as the application style sheet draws it.
TEST(TabButton, TheToolTipIsReadable)
{
    // Set explicitly because the value is global and the main window is built for the normal login
    // here.
    Model_ServiceLocator::zt_nLoginType = 0;
    std::unique_ptr<MainWindow> w(new MainWindow);
    w->resize(1400, 900);
    w->show();
    QCoreApplication::processEvents();
    ZTTab* tab = w->titleBar()->tabAt(0);
    ASSERT_TRUE(tab);
    // Stands in for the pointer coming over the tab; the tip then appears after a delay, which is
    // why the test waits for it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(tab, &enter);
    QWidget* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Qt shows tool tips in a private widget class and gives no access to the object, so
            // it is found by its class name among the top-level windows.
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->inherits("QTipLabel") && t->isVisible())
                    tip = t;
            return tip != nullptr;
        },
        3000));
    const QImage shot = tip->grab().toImage();
    shot.save(mwtest::outputDir() + QStringLiteral("/tab-tooltip.png"));
    // Taken in the middle of the second row from the top edge, inside the border and above the
    // text, so it gives the ground colour.
    const QRgb ground = shot.pixel(shot.width() / 2, 2);
    // Finds the text colour as the pixel that differs most from the ground. The smoothed edges of
    // letters lie between the two colours, so the largest difference belongs to the full strokes.
    // On an empty tip this stays the ground colour, and the ratio of 1 fails the check.
    QRgb text = ground;
    double most = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const double d = std::abs(luminance(shot.pixel(x, y)) - luminance(ground));
            if (d > most) {
                most = d;
                text = shot.pixel(x, y);
            }
        }
    // Sorted by brightness, so the ratio is at least 1 for dark text on light ground and the other
    // way round.
    const double l1 = std::max(luminance(text), luminance(ground));
    const double l2 = std::min(luminance(text), luminance(ground));
    // The WCAG contrast ratio, with 4.5 as the minimum for normal text. Black on white gives 1.05
    // / 0.05 = 21.
    EXPECT_GE((l1 + 0.05) / (l2 + 0.05), 4.5) << "text " << std::hex << text << " on " << ground;
    // The tip is a window of its own, so it is hidden here and does not stay on screen for the
    // next test.
    QToolTip::hideText();
}
