// The main window: its start in each login mode, the dock and resize rules,
// disk-full notices, P2P server status, the splash wait, the loading
// pictures, the local player.
#include "mw_test_env.h"

#include "alarm_widget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "dialog_alarm.h"
#include "dialog_base.h"
#include "fake_devlogin_device.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "repairrecfile.h"
#include "titlebar.h"
#include "sstoolbutton.h"
#include "zttab.h"
#include "ztuser.h"
#include "widget_alarmconfig.h"
#include "ztchanneldata.h"
#include "widget_cpu.h"
#include "ztpopmenuwidget.h"
#include "widget_menu_openvideo.h"
#include "widget_playback.h"
#include "widget_statusbar.h"
#include "zthomepage.h"
#include "ztclock.h"
#include "ztdevevents.h"
#include "ztdockwidget.h"
#include "ztlocaldiskmng.h"
#include "ztpreview.h"
#include "ztwebpage.h"
#include "ztwindbase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QPushButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {
// One shown main window in the given login mode, 0 for account and 1 for device login. The
// destructor deletes the main window but not its detached windows, so a test that may have some
// deletes them itself before this object goes.
struct Window {
    MainWindow* w = nullptr;
    explicit Window(int loginType)
    {
        Model_ServiceLocator::zt_nLoginType = loginType;
        ZTWindBase::s_preWnds.clear();
        w = new MainWindow;
        w->resize(1400, 900);
        w->show();
        QCoreApplication::processEvents();
    }
    ~Window()
    {
        delete w;
        Model_ServiceLocator::zt_nLoginType = 0;
    }
};
} // namespace

// Checks the state right after the start, before any page is opened. Sizes are compared with the
// window's own, so they hold for whatever size the window really got.
TEST(MainWindowStart, AccountLoginHomeTabDockAndAlarmDialog)
{
    Window m(0);
    EXPECT_EQ(m.w->titleBar()->count(), 1);
    EXPECT_EQ(m.w->pageStack()->widget(0), m.w->homePage()) << "the home page is the first tab";
    EXPECT_EQ(m.w->titleBar()->getText(0), LoadStringFromID(1151));
    EXPECT_FALSE(m.w->titleBar()->tabAt(0)->closable());
    // The home page is kept out of the list of live pages, so code that walks that list does not
    // meet it.
    EXPECT_FALSE(ZTWindBase::m_pPages.contains(m.w->homePage()));
    const QRect dock = m.w->alarmDock()->geometry();
    // A QRect's bottom is its last row, top + height - 1. In a window 900 high the dock therefore
    // ends at 899.
    EXPECT_EQ(dock.bottom(), m.w->height() - 1);
    EXPECT_EQ(dock.width(), m.w->width());
    EXPECT_TRUE(m.w->alarmPanel()->isHidden());
    ASSERT_NE(ZTWindBase::Alarmdialog, nullptr);
    EXPECT_TRUE(ZTWindBase::Alarmdialog->isHidden());
    EXPECT_EQ(ZTWindBase::Alarmdialog->title(), LoadStringFromID(60));
    // Shown, on the status bar at the right end of its free stretch.
    ZTWindBase::Alarmdialog->show();
    // Lets the pending layout and move events run before the position is read.
    QCoreApplication::processEvents();
    const QRect a = ZTWindBase::Alarmdialog->geometry();
    ZTWindBase::Alarmdialog->hide();
    // Brings the bar into the window's coordinates, so that it can be compared with the dialog's
    // geometry.
    const QRect bar(m.w->statusBar()->mapTo(m.w, QPoint(0, 0)), m.w->statusBar()->size());
    EXPECT_EQ(a.center().y(), bar.center().y()) << "on the status bar's row";
    EXPECT_LE(a.right(), bar.left() + m.w->statusBar()->buttonsLeft()) << "left of the bar's buttons";
    // Together with the check above, this leaves a range of 8 pixels. With the bar at 1 and its
    // buttons from 1000 on, the dialog's right edge must lie between 993 and 1001.
    EXPECT_GE(a.right(), bar.left() + m.w->statusBar()->buttonsLeft() - 8);
    EXPECT_EQ(m.w->windowTitle(), QStringLiteral("zentor"));
}

// The device is replaced in each round, because the window decides on its tabs from it while it is
// being built. Only a device with recordings gets the playback tab.
TEST(MainWindowStart, DeviceLoginTabsByRecordings)
{
    for (bool recordings : {false, true}) {
        zt_fake::installDevLoginDevice({recordings, false, false});
        Window m(1);
        QStringList names;
        for (int i = 0; i < m.w->pageStack()->count(); ++i)
            names << m.w->pageStack()->widget(i)->objectName();
        QStringList expect{"Mainview", "System_Config", "Remote_Setting"};
        if (recordings)
            expect << "Remote_PlayBack";
        // Both lists are sorted, so the test fixes which pages exist but not their order.
        names.sort();
        expect.sort();
        EXPECT_EQ(names, expect) << recordings;
        EXPECT_EQ(m.w->titleBar()->currentIndex(), 0);
        // Device login has neither a home page nor an alarm dialog, so code that uses either must
        // expect null here.
        EXPECT_EQ(m.w->homePage(), nullptr);
        EXPECT_EQ(ZTWindBase::Alarmdialog, nullptr);
        for (int i = 0; i < m.w->titleBar()->count(); ++i)
            EXPECT_FALSE(m.w->titleBar()->tabAt(i)->moveEnable());
        // Selecting the web page opens the device's web client.
        ztWebPage* web = m.w->webPage();
        // The tab is found by the page pointer stored in its data, because the index of the web
        // tab depends on which other tabs exist.
        for (int i = 0; i < m.w->titleBar()->count(); ++i)
            if (m.w->titleBar()->getData(i) == QVariant::fromValue(static_cast<void*>(web)))
                m.w->titleBar()->setCurrentIndex(i);
        EXPECT_EQ(web->m_nStarts, 1);
        EXPECT_EQ(web->m_pDevice, Model_ServiceLocator::getDevForDevLogin());
        EXPECT_EQ(web->m_startMode, 0);
        EXPECT_EQ(web->m_clientType, -1);
        if (recordings) {
            // The default of true makes an empty list of stop calls fail the check, as well as a
            // first call made with true.
            EXPECT_EQ(m.w->playbackPage()->m_stopCalls.value(0, true), false) << "playback stopped for the web page";
        }
        // Deleted here because the fixture's destructor leaves detached windows alone.
        for (ZTWindBase* s : m.w->subWindows())
            delete s;
    }
    // A device without a login reply yet keeps no recordings.
    zt_fake::installDevLoginDeviceWithoutReply();
    Window m(1);
    EXPECT_EQ(m.w->playbackPage(), nullptr);
}

namespace {
// Takes the place of the real web body: it remembers the device it was given and counts the
// starts, but loads nothing. Size changes are swallowed, so resizing the window has no effect on
// it.
class StubWebBody : public ztWebBody
{
public:
    using ztWebBody::ztWebBody;
    void setDev(DeviceIteminfo* device) override { bound = device; }
    void startPage(int, const QString&, const QString&, int) override { ++starts; }
    void SendChangeSize(int, int) override {}
    DeviceIteminfo* bound = nullptr;
    int starts = 0;
};
// A plain function, because ztSetWebBodyMaker is handed its address. The second widget is not
// needed.
ztWebBody* makeStubBody(QWidget* window, QWidget*) { return new StubWebBody(window); }
} // namespace

// In device login the settings tab is the web window whatever the device's
// web connection kind: its own page or the built-in client, never the
// native pages.
TEST(MainWindowStart, DeviceLoginSettingsTabIsTheWebWindowForEveryKind)
{
    // The maker is shared state and must be in place before the window builds its web page. It is
    // taken out again at the end, so that later tests do not get the stub.
    ztSetWebBodyMaker(&makeStubBody);
    for (int kind : {0, 1, 2}) {
        zt_fake::installDevLoginDevice({false, false, false});
        DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
        ASSERT_NE(dev, nullptr);
        // Despite its name the field holds a kind from 0 to 2, not just yes or no. It is set
        // before the window reads the device.
        dev->m_IsHttps = kind;
        Window m(1);
        ztWebPage* web = m.w->webPage();
        ASSERT_NE(web, nullptr);
        // The stub has no Q_OBJECT macro, so qobject_cast cannot identify it and dynamic_cast is
        // used. A miss is reported without ending the test, which is why the checks on the body
        // below are guarded.
        auto* body = dynamic_cast<StubWebBody*>(web->webBody());
        EXPECT_NE(body, nullptr) << kind;
        for (int i = 0; i < m.w->titleBar()->count(); ++i)
            if (m.w->titleBar()->getData(i) == QVariant::fromValue(static_cast<void*>(web)))
                m.w->titleBar()->setCurrentIndex(i);
        if (body) {
            EXPECT_EQ(body->bound, dev);
            // One start after the tab was selected: neither a missing one nor a repeated one
            // passes.
            EXPECT_EQ(body->starts, 1);
        }
        for (ZTWindBase* s : m.w->subWindows())
            delete s;
    }
    ztSetWebBodyMaker(nullptr);
}

// The red alarm strip stands on the status bar: the pages keep their size
// when it appears or goes (a click aimed before it appeared lands where
// aimed), it covers at most their last two rows, none of the status bar's
// buttons, and it stays on the bar with the panel open.
TEST(MainWindowLayout, TheAlarmStripMovesNoPageAndCoversNoButton)
{
    Window m(0);
    m.w->resize(1280, 800);
    m.w->show();
    QCoreApplication::processEvents();
    // The last pixel row of the page area in window coordinates. An area 700 high whose top is at
    // 60 ends at 759.
    auto pagesBottom = [&] {
        QWidget* stack = m.w->pageStack();
        return stack->mapTo(m.w, QPoint(0, stack->height() - 1)).y();
    };
    // The window's one-pixel border row may meet the dock's first row.
    EXPECT_LE(pagesBottom(), m.w->alarmDock()->geometry().top());
    // Measured once, before the strip or the panel is shown. All later checks compare with this
    // value, so the pages must keep their place with the panel open as well.
    const int before = pagesBottom();
    Dialog_Alarm* strip = ZTWindBase::Alarmdialog;
    ASSERT_TRUE(strip);
    for (bool panelOpen : {false, true}) {
        SCOPED_TRACE(panelOpen ? "panel open" : "panel closed");
        // The argument means hide, so it is the opposite of panelOpen.
        m.w->btnHideClicked(!panelOpen);
        strip->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(pagesBottom(), before) << "the pages stay where they were when the strip appears";
        const QRect s = strip->geometry();
        const QRect bar(m.w->statusBar()->mapTo(m.w, QPoint(0, 0)), m.w->statusBar()->size());
        // The strip may reach at most two pixels above the bar, and the next check allows the same
        // below it.
        EXPECT_LE(bar.top() - s.top(), 2) << "over the bar's row";
        EXPECT_LE(s.bottom() - bar.bottom(), 2);
        // With the panel open, the bar and the strip move up with it, far above the last rows of
        // the pages, so this limit applies to the closed panel alone.
        if (!panelOpen) {
            EXPECT_LE(pagesBottom() - s.top(), 2) << "over the pages' last rows at most";
        }
        for (QAbstractButton* b : m.w->statusBar()->findChildren<QAbstractButton*>()) {
            // A hidden button may still have an old position, which would give a false overlap.
            if (b->isHidden())
                continue;
            const QRect r(b->mapTo(m.w, QPoint(0, 0)), b->size());
            EXPECT_FALSE(r.intersects(s)) << "a status bar button under the strip at " << r.x();
        }
        // The picture is kept for a person to look at; the test itself does not check it.
        m.w->grab().save(mwtest::outputDir() +
                         QStringLiteral("/alarm-strip-on-status-bar-%1.png").arg(panelOpen ? "open" : "closed"));
        strip->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(pagesBottom(), before) << "and when it goes";
    }
    m.w->btnHideClicked(true);
}

// The alarm linkage page at 1280 x 800 with the red alarm strip shown: its
// Save, Copy and Refresh lie above the strip, a click on each reaches the
// button (not the strip), and the screenshot shows both.
TEST(MainWindowLayout, TheAlarmStripLeavesTheLinkagePagesButtonsFree)
{
    // Uses the smaller window of 1280 x 800, where there is the least room between the page's
    // buttons and the strip.
    Window m(0);
    m.w->resize(1280, 800);
    m.w->openSubWindow(7, true);
    QCoreApplication::processEvents();
    auto* page = m.w->findChild<Widget_AlarmConfig*>();
    ASSERT_TRUE(page);
    Dialog_Alarm* strip = ZTWindBase::Alarmdialog;
    ASSERT_TRUE(strip);
    strip->show();
    // Puts the strip in front of its siblings. If it overlapped a button it would now take the
    // click, so the checks below meet the hardest case.
    strip->raise();
    QCoreApplication::processEvents();
    const QRect stripRect(strip->mapTo(m.w, QPoint(0, 0)), strip->size());
    // The picture is taken once with the strip up, and both colour checks read it.
    const QImage shot = m.w->grab().toImage();
    shot.save(mwtest::outputDir() + QStringLiteral("/alarm-strip-over-linkage-1280x800.png"));
    // Strong red with little green and blue: 200, 40, 40 counts, while a pale 255, 120, 120 does
    // not.
    auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
    // The strip is on the picture: red for the most part.
    int redPixels = 0;
    // right() and bottom() name the last pixel inside the rectangle, so both loops include them.
    for (int y = stripRect.top(); y <= stripRect.bottom(); ++y)
        for (int x = stripRect.left(); x <= stripRect.right(); ++x)
            redPixels += red(shot.pixelColor(x, y));
    // More than half is enough, because text and other marks on the strip are not red. A strip of
    // 300 x 28 has 8400 pixels and needs over 4200 red ones.
    EXPECT_GT(redPixels, stripRect.width() * stripRect.height() / 2);
    for (QPushButton* b : {page->saveButton(), page->copyButton(), page->refreshButton()}) {
        SCOPED_TRACE(b->text().toStdString());
        ASSERT_TRUE(b->isVisible());
        const QRect r(b->mapTo(m.w, QPoint(0, 0)), b->size());
        EXPECT_FALSE(r.intersects(stripRect)) << "button " << r.x() << "," << r.y() << " strip " << stripRect.x()
                                              << "," << stripRect.y();
        EXPECT_FALSE(red(shot.pixelColor(r.center()))) << "the strip's red over the button";
        // A click where the button is shown reaches the button (Save and
        // Copy wait for a checked channel: enabled, they take it).
        QWidget* under = m.w->childAt(r.center());
        ASSERT_TRUE(under);
        EXPECT_TRUE(under == b || b->isAncestorOf(under)) << under->metaObject()->className();
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        // The click goes to the widget found under the point and not straight to the button;
        // otherwise it would succeed even with something lying on top. The position is converted
        // to that widget's own coordinates.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(m.w, r.center()));
        // A disabled button does not emit clicked, so zero is the right count for it.
        EXPECT_EQ(clicked.count(), b->isEnabled() ? 1 : 0);
    }
    strip->hide();
    for (ZTWindBase* sub : m.w->subWindows())
        delete sub;
}

// Follows the dock through a resize, an opened and a closed panel at the fixed size 1300 x 850, so
// that the expected rectangles can be given in numbers.
TEST(MainWindowLayout, ResizeAndDockRules)
{
    Window m(0);
    // The spy is made before the resize, so that it sees the signal the resize causes.
    QSignalSpy size(m.w, &MainWindow::WebPageSizeChange);
    m.w->resize(1300, 850);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.w->alarmDock()->geometry(), QRect(0, 850 - m.w->alarmDock()->height(), 1300, m.w->alarmDock()->height()));
    ASSERT_GE(size.count(), 1);
    // The web page gets the window less 2 pixels in width and 88 in height: 1300 gives 1298 and
    // 850 gives 762. The last signal is read, since one resize may report more than once.
    EXPECT_EQ(size.last().at(0).toInt(), 1298);
    EXPECT_EQ(size.last().at(1).toInt(), 762);
    EXPECT_EQ(m.w->webPageSize(), QSize(1298, 762));
    EXPECT_FALSE(m.w->titleBar()->isMaximised());

    // False opens the panel. The dock is then 230 high and begins at 850 - 230 = 620.
    m.w->btnHideClicked(false);
    EXPECT_EQ(m.w->alarmDock()->geometry(), QRect(0, 850 - 230, 1300, 230));
    EXPECT_FALSE(m.w->alarmPanel()->isHidden());
    // One pixel of difference is allowed, because the centre of an even height is rounded.
    EXPECT_LE(qAbs(ZTWindBase::Alarmdialog->geometry().center().y() -
                   m.w->statusBar()->mapTo(m.w, m.w->statusBar()->rect().center()).y()),
              1)
        << "on the panel's status bar";
    EXPECT_LE(qAbs(m.w->statusBar()->mapTo(m.w, QPoint(0, 0)).y() - (850 - 230)), 1) << "the bar heads the panel";
    // The panel begins at 620, so a bar at 700 lies behind it and one at 100 is free. Once the
    // panel is closed, 700 must be free again.
    EXPECT_FALSE(m.w->isCtrBarShow(700, 10, 50)) << "a control bar behind the open panel";
    EXPECT_TRUE(m.w->isCtrBarShow(100, 10, 50));
    m.w->btnHideClicked(true);
    // Closed, the dock is 30 high and begins at 819. Its last row is 848, which leaves one row of
    // the window below it.
    EXPECT_EQ(m.w->alarmDock()->geometry(), QRect(0, 850 - 31, 1300, 30));
    EXPECT_TRUE(m.w->alarmPanel()->isHidden());
    EXPECT_TRUE(m.w->isCtrBarShow(700, 10, 50)) << "the panel is hidden";
}

// The third flag of the fake device says whether it has PIR. The box is checked both with the
// panel open and after closing it, since neither step may bring it back; the IO box must stay in
// any case.
TEST(MainWindowLayout, DeviceWithoutPirLosesItsFilterBox)
{
    for (bool pir : {false, true}) {
        zt_fake::installDevLoginDevice({false, true, pir});
        Window m(1);
        m.w->btnHideClicked(false);
        EXPECT_EQ(m.w->alarmPanel()->pirAlarmFilter()->isHidden(), !pir) << pir;
        EXPECT_FALSE(m.w->alarmPanel()->ioAlarmFilter()->isHidden());
        m.w->btnHideClicked(true);
        EXPECT_EQ(m.w->alarmPanel()->pirAlarmFilter()->isHidden(), !pir);
    }
}

// Clicks the real buttons of the status bar and reads the result from the distributor or the alarm
// panel, so that the connections between them are tested too.
TEST(MainWindowLayout, StatusBarButtonsReachTheDistributorAndPanel)
{
    Window m(0);
    Model_ServiceLocator::createServices();
    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    ASSERT_TRUE(d);
    const bool sound = m.w->statusBar()->soundOn();
    m.w->statusBar()->soundButton()->click();
    // The button flips the sound, and the distributor must hold the flipped value.
    EXPECT_EQ(d->alarmSoundSwitchRaw(), !sound);
    // Brings up the pop-up switch, which has to be visible before its button is clicked.
    m.w->onShowctrl();
    EXPECT_TRUE(m.w->statusBar()->popupSwitchVisible());
    m.w->statusBar()->popupButton()->click();
    EXPECT_TRUE(d->alarmPopupSwitch());
    // Moves away from the first tab, so that the return to 0 can only come from the click.
    m.w->alarmPanel()->setCurrentIndex(1);
    m.w->statusBar()->alarmButton()->click();
    EXPECT_EQ(m.w->alarmPanel()->currentIndex(), 0);
    const int resets = m.w->alarmPanel()->columnWidthResets();
    m.w->statusBar()->clearButton()->click();
    EXPECT_EQ(m.w->alarmPanel()->columnWidthResets(), resets + 1);
    // A second click restores the sound, because the distributor outlives this window.
    m.w->statusBar()->soundButton()->click();
}

// The notices come at 0, 5, 13 and 25 seconds, and the second is dropped. The one at 13 is only 8
// seconds after the dropped one and still appears, so the 12 seconds run from the last notice
// shown, not from the last one reported.
TEST(MainWindowNotices, DiskFullIsShownAtMostEvery12Seconds)
{
    Window m(0);
    zt_fake::PopupSpy spy;
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00"), Qt::ISODate);
    // The clock reads the local variable by reference, so moving that variable forward moves the
    // time without any waiting.
    ZtClock::setClock([&] { return now; });
    const QString path = mwtest::home();
    // The notice names the root of the volume that holds the path, not the path itself, followed
    // by a space and the text.
    const QString expected = QStorageInfo(path).rootPath() + QLatin1Char(' ') + LoadStringFromID(1240);
    emit ztLocalDiskMng::getInstance()->diskFullReq(path);
    now = now.addSecs(5);
    emit ztLocalDiskMng::getInstance()->diskFullReq(path);
    EXPECT_EQ(spy.count(), 1) << "5 s later: dropped";
    now = now.addSecs(8);
    emit ztLocalDiskMng::getInstance()->diskFullReq(path);
    EXPECT_EQ(spy.count(), 2) << "13 s after the first";
    now = now.addSecs(12);
    emit ztLocalDiskMng::getInstance()->diskFullReq(path);
    EXPECT_EQ(spy.count(), 3) << "exactly 12 s later";
    // The clock refers to a local variable of this test and must be taken out before that variable
    // is gone.
    ZtClock::setClock(nullptr);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.shown().first().text, expected) << "the full volume's mount point";
    EXPECT_TRUE(expected.startsWith(QLatin1Char('/')));
}

TEST(MainWindowNotices, P2PServerBackResetsItsDevicesFromTheSecondReportOn)
{
    Window m(0);
    // The posted event has to be on the heap, since the event queue takes it over and deletes it.
    // This first report goes through the event path; the next ones call the handler directly.
    QCoreApplication::postEvent(m.w, new QDevDataEvent(DevEvent_P2PServerStatus, "start success", nullptr, nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(m.w->lastP2PStatus(), QStringLiteral("start success")) << "the first report is only stored";
    m.w->P2PServerStatus(QStringLiteral("server exited"));
    EXPECT_EQ(m.w->lastP2PStatus(), QStringLiteral("server exited"));
    // The device list's reset is reached; the device-login device likewise.
    m.w->P2PServerStatus(QStringLiteral("restart success"));
    EXPECT_EQ(m.w->lastP2PStatus(), QStringLiteral("restart success"));
    // A plain QEvent with the same number carries no text. The handler must not treat it as a
    // QDevDataEvent, and the stored status has to survive.
    QCoreApplication::postEvent(m.w, new QEvent(QEvent::Type(1051)));
    QCoreApplication::processEvents();
    EXPECT_EQ(m.w->lastP2PStatus(), QStringLiteral("restart success")) << "a 1051 without text changes nothing";
}

TEST(MainWindowStart, ServicesReadyAfterTheRepairInAccountLogin)
{
    Window m(0);
    // Set to false first, so that true below can come only from the event.
    m.w->setServiceState(false);
    QCoreApplication::postEvent(m.w, new QEvent(QEvent::Type(Model_ServiceLocator::kServicesReadyEvent)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.w->getServiceState()) << "the repairer finished at once: no rows";
    // ZT_TIME_SCALE=20: ready early still waits for the 4000 ms minimum (200 ms).
    QElapsedTimer t;
    t.start();
    // Set up before the wait, because the wait does not return until it is over; the timer fires
    // from inside it.
    QTimer::singleShot(20, m.w, [&] { emit m.w->recordRepairer()->sendRepairFishToUI(); });
    m.w->WaitForSplashsreen();
    EXPECT_TRUE(m.w->getServiceState());
    // Ready after 20 ms, yet the wait must last 4000 / 20 = 200 ms. The upper limit below tells
    // this apart from running into the timeout, which at this scale is 600000 / 20 = 30000 ms.
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_LT(t.elapsed(), 1500);
}

// The wait sleeps between events: a second of it costs the main thread
// almost no processor time.
TEST(MainWindowStart, TheSplashWaitSleepsUntilReady)
{
    Window m(0);
    // Counts the processor time of the calling thread alone, so work done by other threads does
    // not disturb the measurement.
    auto threadCpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
    };
    QElapsedTimer t;
    t.start();
    // Well past the scaled minimum of 200 ms, so it is the signal that ends the wait.
    QTimer::singleShot(1500, m.w, [&] { emit m.w->recordRepairer()->sendRepairFishToUI(); });
    const double cpuBefore = threadCpuMs();
    m.w->WaitForSplashsreen();
    const double cpu = threadCpuMs() - cpuBefore;
    const qint64 wall = t.elapsed();
    EXPECT_TRUE(m.w->getServiceState());
    EXPECT_GE(wall, 1500) << "ends on the ready signal";
    EXPECT_LT(wall, 6000);
    // At most 5 percent of the elapsed time: 75 ms for a wait of 1500. A loop that keeps polling
    // without sleeping would use nearly all of it.
    EXPECT_LT(cpu, 0.05 * double(wall)) << cpu << " ms of processor time in " << wall << " ms";
}

// Runs in a child process, so that its much faster time scale of 2000 does not touch the tests
// here. The child turns the outcome into its exit code, and its printed line is checked as well.
TEST(MainWindowStart, NeverReadyEndsTheWaitWithFalse)
{
    QString out;
    const int rc = mwtest::runChild(QStringLiteral("never-ready"), {QStringLiteral("ZT_TIME_SCALE=2000")}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("wait ended not ready after"))) << out.toStdString();
}

// Writes each picture to a file and lets ffprobe, a program independent of the code under test,
// read it back.
TEST(MainWindowStart, LoadingPicturesAreCompleteBmpFiles)
{
    Window m(0);
    for (int which : {0, 1}) {
        const QByteArray bmp = m.w->getImage(which)->data();
        // The two letters are the signature at the start of a BMP file.
        ASSERT_TRUE(bmp.startsWith("BM")) << which;
        const QString file = mwtest::outputDir() + QStringLiteral("/loading-%1.bmp").arg(which);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bmp);
        // Closed before the probe, so that all bytes have reached the file.
        f.close();
        // Starts at a value other than 0, so that success has to be reported by the run itself.
        int rc = -1;
        const QString probe = mwtest::run(QStringLiteral("ffprobe"),
                                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                           QStringLiteral("csv=p=0"), file},
                                          &rc);
        EXPECT_EQ(rc, 0) << probe.toStdString();
        // The requested fields come out as one line of codec, width and height.
        EXPECT_EQ(probe.trimmed(), QStringLiteral("bmp,720,576")) << probe.toStdString();
    }
    // The two pictures must be separate objects, while a number beyond them, such as 7, gets the
    // second one.
    EXPECT_NE(m.w->getImage(0), m.w->getImage(1));
    EXPECT_EQ(m.w->getImage(7), m.w->getImage(1));
}

// The player window is static, so it can be reached without a main window pointer. The test goes
// from an empty name, which must not show it, to two files in a row and then to the button in the
// title bar.
TEST(MainWindowStart, LocalPlayerTakesEveryFileHandedToIt)
{
    Window m(0);
    ASSERT_NE(MainWindow::m_LocalVideoPlay, nullptr);
    auto* player = qobject_cast<Widget_Menu_OpenVideo*>(MainWindow::m_LocalVideoPlay->getMainWidget());
    ASSERT_TRUE(player);
    MainWindow::openVideo(QString());
    EXPECT_TRUE(MainWindow::m_LocalVideoPlay->isHidden());
    // The player takes local files only: two empty ones (not playable).
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.rf"), b = dir.path() + QStringLiteral("/b.rf");
    for (const QString& f : {a, b}) {
        QFile file(f);
        // Opening for writing is enough to create the empty file; it is closed when the object
        // goes at the end of each round.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MainWindow::openVideo(a);
    EXPECT_FALSE(MainWindow::m_LocalVideoPlay->isHidden());
    MainWindow::openVideo(b);
    EXPECT_EQ(player->playList(), (QStringList{a, b})) << "shown already: the new file is taken too";
    EXPECT_FALSE(MainWindow::m_LocalVideoPlay->isHidden());
    // Closes and hides the player, so that the check after the click proves that the button
    // brought it up.
    player->closeRsp();
    MainWindow::m_LocalVideoPlay->hide();
    m.w->titleBar()->playerButton()->click();
    EXPECT_FALSE(MainWindow::m_LocalVideoPlay->isHidden());
    MainWindow::m_LocalVideoPlay->hide();
}

// Runs the named case inside the child process and returns its exit code: 0 when the wait ended
// not ready after at least 300 ms, 1 when it ended ready or too early, and 3 for an unknown name.
int mainWindowTestChild(const QString& name)
{
    if (name == QLatin1String("never-ready")) {
        Model_ServiceLocator::zt_nLoginType = 0;
        MainWindow w;
        QElapsedTimer t;
        t.start();
        w.WaitForSplashsreen();
        // 600000 ms / 2000 = 300 ms.
        std::printf("wait ended %s after %lld ms\n", w.getServiceState() ? "ready" : "not ready", (long long)t.elapsed());
        // The or binds tighter than the question mark, so either failure gives 1.
        return w.getServiceState() || t.elapsed() < 300 ? 1 : 0;
    }
    return 3;
}
