// The live page without video (offscreen): its controls by login mode, no
// placeholder text, layout requests by window count, the page edit, opening
// from the tree, the filter, the record-logo button, stream types of
// channels and groups with the group-channel rows, the restore it hands to
// its grid, and the device-login stream buttons, relay reports and sound
// button.
#include "grid_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devlogin_device.h"
#include "sim_devlogin_device.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "previewdevlist.h"
#include "previewptz.h"
#include "previewtree.h"
#include "previewtreelist.h"
#include "dialog_base.h"
#include "fresh_cruise_plans.h"
#include "ztchangegroupname.h"
#include "zttreeviewmodel.h"
#include "ptzcontrolwidget.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "sstoolbutton.h"
#include "widget_playback.h"
#include "widget_status.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcruiseplan.h"
#include "ztcruiseplans.h"
#include "ztcruiseplanlist.h"
#include "ztcruiseplanwidget.h"
#include "ztcruisetaskwidget.h"
#include "ztviewtable.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztpreview.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztaddcustomlayout.h"
#include "ztcustomcutwidget.h"
#include "zttreemodel.h"
#include "zttimescale.h"
#include "zttreeitem.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreen.h"
#include "ztvideoscreenlayout.h"
#include "ztview.h"
#include "ztvolumewidget.h"

#include "zt_devsim/devlogin_profiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QImage>
#include <QJsonDocument>
#include <QTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QFile>

#include <cstring>
#include <memory>
#include <vector>

using gridtest::Channels;
using gridtest::Page;
using gridtest::markPlaying;

namespace {

// Drives a live page through its widgets, slots and signals, and checks the tiles, buttons,
// pop-ups and stored rows that result. A test first prepares process-wide state (login type,
// plans, simulated devices) and the channels, then usually builds a Page, because the page takes
// much of its look from what exists at that moment. Steps then act on the page and read back its
// grid. Since the login type, the stream type and the count of main streams are static and outlive
// a test, the fixture puts them back when it is destroyed.
class PageTest : public ::testing::Test
{
protected:
    // Runs before the members below are destroyed, and also when a failed ASSERT has left the test
    // body early. The values are the starting point the tests rely on: login type 0, stream type
    // 1, no main stream open.
    ~PageTest() override
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTPreview::s_streamType = 1;
        PreviewVideo::s_mainStreamNum = 0;
    }
    // Members are built in this order and destroyed in reverse, so the databases exist before the
    // user, the devices and the pop-up spy, and go last.
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    zt_fake::FakeDevices services;
    zt_fake::PopupSpy popups;
};

// sendEvent delivers the key synchronously, so the handler has finished when this returns and the
// caller can check at once without running the event loop. Only the press is sent, no release.
void pressReturn(QWidget* w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(PageTest, ControlsFollowTheLoginMode)
{
    // One row per login type. Both lists name widgets by object name; the hidden list matters as
    // much as the shown one, since the widgets exist in both modes and only their visibility
    // differs.
    struct Row {
        int loginType;
        QStringList shown, hidden;
    };
    const Row rows[] = {
        {0,
         {"m_pGroupTree", "m_FilterEdit", "m_pBtnView", "m_pBtnSaveView", "m_pComSwitch", "m_pBtnAutoSwitchScreen",
          "m_pComSwitchScale", "m_pBtnStopAll", "m_pBtnLayout", "m_pBtnVolume"},
         {"frame", "m_pListCh", "m_pBtnOpenAll", "m_pBtnLight", "m_pBtnBuzzer", "m_pBtnDevTalk", "m_pBtnRBLight",
          "m_volWid", "m_LightWid", "m_AudioAlarmWid"}},
        {1,
         {"frame", "m_pListCh", "m_pBtnOpenAll", "m_pBtnStopAll", "m_pBtnLayout"},
         {"m_pGroupTree", "m_FilterEdit", "m_pBtnView", "m_pBtnSaveView", "m_pComSwitch", "m_pBtnAutoSwitchScreen",
          "m_pComSwitchScale", "m_pBtnLight", "m_pBtnBuzzer", "m_volWid"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.loginType);
        Channels ch(1, 2);
        // The device of a device login has to be installed before the page is built, and the login
        // type set before it too, because the page arranges its controls from them.
        if (r.loginType == 1)
            zt_fake::installDevLoginDevice({});
        Model_ServiceLocator::zt_nLoginType = r.loginType;
        Page p;
        for (const QString& n : r.shown) {
            // The ASSERT keeps a misspelt or renamed object name from ending in a null pointer,
            // and from passing unnoticed among the hidden controls.
            QWidget* w = p.page->findChild<QWidget*>(n);
            ASSERT_TRUE(w) << n.toStdString();
            // isVisibleTo asks whether the widget would be seen if the page were shown, so it
            // works although this page is never put on the screen.
            EXPECT_TRUE(w->isVisibleTo(p.page.get())) << n.toStdString();
        }
        for (const QString& n : r.hidden) {
            QWidget* w = p.page->findChild<QWidget*>(n);
            ASSERT_TRUE(w) << n.toStdString();
            EXPECT_FALSE(w->isVisibleTo(p.page.get())) << n.toStdString();
        }
        EXPECT_FALSE(p.find<QAbstractButton>("m_pBtnVolume")->isEnabled()) << "no window selected yet";
        // No visible text or tooltip is a placeholder of the language file.
        for (QWidget* w : p.page->findChildren<QWidget*>()) {
            // findChildren goes down through all descendants, hidden ones included, so the texts
            // of controls belonging to the other login mode are checked too. The texts a widget
            // can carry are joined into one string and searched once.
            QString text = w->toolTip();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                text += b->text();
            if (auto* l = qobject_cast<QLabel*>(w))
                text += l->text();
            if (auto* e = qobject_cast<QLineEdit*>(w))
                text += e->placeholderText();
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i)
                    text += c->itemText(i);
            EXPECT_FALSE(text.contains(QStringLiteral("[T"))) << w->objectName().toStdString() << " "
                                                              << text.toStdString();
        }
        // Layout index 1 is the one with four windows, which is why the grid's current layout must
        // hold four items.
        EXPECT_EQ(p.page->curLayoutIndex(), 1);
        EXPECT_EQ(p.grid()->currentLayout()->count(), 4);
        // What a person sees: the tool bar's pictures are drawn (not the bar's
        // plain background) and the grid shows its four tiles.
        const QImage shot = p.page->grab().toImage();
        // Saved before the pixels are counted, so that a run failing there leaves its picture
        // behind, one per login type.
        shot.save(clienttest::outputDir() + QStringLiteral("/live-page-%1.png").arg(r.loginType));
        for (const char* name : {"m_pBtnStopAll", "m_pBtnLayout", "m_pBtnFullScreen"}) {
            QWidget* b = p.find(name);
            const QRect area(b->mapTo(p.page.get(), QPoint(0, 0)), b->size());
            // The pixel one step inside the top-left corner stands for the background. Each pixel
            // of another colour adds one to the count, and more than 40 are asked for, so a few
            // stray pixels do not pass as a picture. QRect::bottom() and right() lie inside the
            // rectangle, hence the <= in both loops.
            const QColor plain = shot.pixelColor(area.topLeft() + QPoint(1, 1));
            int drawn = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    drawn += shot.pixelColor(x, y) != plain;
            EXPECT_GT(drawn, 40) << name << " shows its picture";
        }
        // Set back while the page and channels of this round still live: they are destroyed at the
        // closing brace, so their teardown runs with login type 0.
        Model_ServiceLocator::zt_nLoginType = 0;
    }
}

TEST_F(PageTest, LayoutRequestsByWindowCount)
{
    // The request names a number of windows and the page takes the smallest layout that holds
    // them: 5 windows give index 2, which has six, and 65 give index 18, which holds up to 128.
    // Above the largest layout nothing changes: 129 is refused for login type 0, and already 65
    // for login type 1.
    struct Row {
        int loginType;
        int windows;
        int layout; // -1: unchanged
    };
    const Row rows[] = {
        {0, 1, 0}, {0, 4, 1}, {0, 5, 2}, {0, 11, 7}, {0, 40, 16}, {0, 64, 17}, {0, 65, 18}, {0, 128, 18},
        {0, 129, -1}, {0, 200, -1}, {1, 9, 4}, {1, 64, 17}, {1, 65, -1},
    };
    Channels ch(1, 1);
    zt_fake::installDevLoginDevice({});
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.loginType << " " << r.windows);
        Model_ServiceLocator::zt_nLoginType = r.loginType;
        Page p;
        // Layout 3 is the marker for "unchanged": no row expects it as a result, so a refused
        // request cannot be confused with one that was carried out.
        p.page->switchScreenLayout(3);
        emit p.grid()->ChangeScreenLayoutRequest(r.windows);
        EXPECT_EQ(p.page->curLayoutIndex(), r.layout < 0 ? 3 : r.layout);
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    // Nineteen entries are the indexes 0 to 18, matching the highest layout the table above
    // reaches. The other argument pairs give a shorter list or one that ends at 64 windows.
    EXPECT_EQ(ZTPreview::layoutWindowCounts(false, false).size(), 19);
    EXPECT_EQ(ZTPreview::layoutWindowCounts(true, false).size(), 18);
    EXPECT_EQ(ZTPreview::layoutWindowCounts(false, true).last(), 64);
}

TEST_F(PageTest, ThePageEditTurnsPagesAndRefusesZero)
{
    Channels ch(1, 1);
    Page p;
    // Sixteen tiles, the last used one on the third page of four.
    p.page->switchScreenLayout(10);
    // Going to the sixteen-window layout first creates the tiles; the four-window layout then
    // shows them four at a time. Tile 11 lies on page 11 / 4 + 1 = 3, so with a channel in it the
    // grid has three pages.
    p.page->switchScreenLayout(1);
    p.grid()->videoList().at(11)->setChannel(ch.all.at(0), false);
    auto* edit = p.find<QLineEdit>("m_pEditPage");
    edit->setText(QStringLiteral("0"));
    // The key goes to the page and not to the edit, so it is the page's own key handling that
    // reads the text.
    pressReturn(p.page.get());
    EXPECT_TRUE(popups.showedText(195));
    EXPECT_EQ(p.grid()->beginIndex(), 0);
    // Cleared so that the count below speaks only of the second entry.
    popups.clear();
    edit->setText(QStringLiteral("3"));
    pressReturn(p.page.get());
    EXPECT_EQ(popups.count(), 0);
    // Page 3 of four tiles begins at (3 - 1) * 4 = 8.
    EXPECT_EQ(p.grid()->beginIndex(), 8) << "the third page";
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    EXPECT_EQ(p.find<QLabel>("m_pLabPage")->text(), QStringLiteral("/3"));
}

TEST_F(PageTest, TreeDoubleClicksOpenChannelsAndMaximisePlayingOnes)
{
    Channels ch(1, 3);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    Page p;
    // Neither node is a channel, so both double clicks have to leave the grid empty. They come
    // first, while no tile is in use and any opening would show.
    p.page->OnTreeItemDbClick(p.treeIndex(ch.groups.at(0)));
    p.page->OnTreeItemDbClick(p.treeIndex(ch.top));
    EXPECT_TRUE(p.grid()->isAllPreviewStop()) << "a group or the top does nothing";

    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(0)));
    EXPECT_EQ(p.tileOf(ch.all.at(0)), 0) << "the first free tile" << popups.lastText().toStdString() << " idx " << p.treeIndex(ch.all.at(0)).isValid() << " tiles " << p.grid()->videoList().size();
    // With no tile selected the page has to look for a free one itself; tile 0 is taken by the
    // first channel, so the second goes to 1.
    p.grid()->setSelectedVideo(nullptr);
    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(1)));
    EXPECT_EQ(p.tileOf(ch.all.at(1)), 1) << "the next free tile";

    // A playing channel: its tile (selected by the preceding click) is
    // maximised, then restored.
    markPlaying(p.grid()->videoList().at(0));
    // Stands for the single click that comes before a double click in real use: it makes the
    // channel's tile the current one, which the double click then maximises.
    p.page->syncCurrentVideo(p.treeIndex(ch.all.at(0)));
    EXPECT_EQ(p.grid()->curVideo(), p.grid()->videoList().at(0));
    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(0)));
    EXPECT_TRUE(p.grid()->isMaximised());
    EXPECT_EQ(p.tileOf(ch.all.at(0)), 0) << "not opened a second time";
    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(0)));
    EXPECT_FALSE(p.grid()->isMaximised());
    // The playing state was set by hand and no stop runs in this test, so it is taken back by hand
    // before the page is destroyed.
    p.grid()->videoList().at(0)->video()->m_bPlaying = false;
}

TEST_F(PageTest, TheFilterMatchesFixedTextWithoutCase)
{
    Channels ch(2, 2);
    Page p;
    auto* edit = p.find<QLineEdit>("m_FilterEdit");
    // The filter is applied by this action inside the edit, not by changes of the text, so each
    // new text below needs its own trigger().
    QAction* search = edit->findChild<QAction*>(QStringLiteral("searchAction"));
    ASSERT_TRUE(search);
    edit->setText(QStringLiteral("d1 c2"));
    EXPECT_TRUE(p.page->treeProxy()->regExp().isEmpty()) << "typing alone does not filter";
    search->trigger();
    // regExp() returns a copy of the proxy's expression. The copy does not follow later changes,
    // which is why it is fetched again after the second search.
    QRegExp re = p.page->treeProxy()->regExp();
    EXPECT_EQ(re.caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(re.patternSyntax(), QRegExp::FixedString);
    EXPECT_NE(re.indexIn(QStringLiteral("D1 C2")), -1);
    EXPECT_EQ(re.indexIn(QStringLiteral("D1 C1")), -1);
    // As a regular expression "C.*" would match "C1". Taken as fixed text it is found only where
    // those three characters stand, as in "xc.*y" at position 1, the case being ignored.
    edit->setText(QStringLiteral("C.*"));
    search->trigger();
    re = p.page->treeProxy()->regExp();
    EXPECT_EQ(re.indexIn(QStringLiteral("C1")), -1) << "no wildcard meaning";
    EXPECT_NE(re.indexIn(QStringLiteral("xc.*y")), -1);
}

TEST_F(PageTest, TheRecordLogoButtonWaitsForTheGrid)
{
    Channels ch(1, 1);
    Page p;
    auto* easy = p.find<SSToolButton>("m_peasyMode");
    ASSERT_TRUE(easy->isVisibleTo(p.page.get()));
    easy->click();
    EXPECT_TRUE(p.page->recordLogosHidden());
    EXPECT_FALSE(easy->isEnabled()) << "disabled until the grid has hidden every logo";
    // The grid hides the logos through the event loop, so the test has to let it run. The wait is
    // needed for the next step too: click() on a disabled button does nothing, and the logos would
    // stay hidden.
    EXPECT_TRUE(QTest::qWaitFor([easy] { return easy->isEnabled(); }, 10000));
    easy->click();
    EXPECT_FALSE(p.page->recordLogosHidden());
    EXPECT_TRUE(easy->isEnabled()) << "showing leaves the button enabled";
}

TEST_F(PageTest, StreamTypesRewriteTheGroupChannelRow)
{
    Channels ch(1, 3);
    QString rows;
    for (ztChannelData* c : ch.all) {
        // The type in memory and the stored row both start at 1, so a change to 0 can be seen in
        // each of them separately. The rows have to exist beforehand, because the page's change is
        // an UPDATE, as the trigger further down shows.
        c->m_streamType = 1;
        rows += QStringLiteral("INSERT INTO TGroupChannel(ID,Name,GroupID,DeviceID,NO,StreamType,Reserve2) "
                               "VALUES(%1,'%2',%3,1,%4,1,0);")
                    .arg(c->m_id)
                    .arg(c->itemName())
                    .arg(c->m_groupId)
                    .arg(c->m_chNo);
    }
    // Writes still queued by the client are finished before the file is changed from outside.
    zt_fake::ClientDatabases::flush();
    int rc = 0;
    db.sqlcipher(rows, &rc);
    ASSERT_EQ(rc, 0);
    Page p;
    // Reads the type from the database file and not from the object, after flushing pending
    // writes. The result is trimmed because the query's text output ends with a line break.
    auto streamOf = [&](ztChannelData* c) {
        zt_fake::ClientDatabases::flush();
        return db.sqlcipher(QStringLiteral("SELECT StreamType FROM TGroupChannel WHERE ID=%1;").arg(c->m_id)).trimmed();
    };
    // One channel, through the tree's current node.
    p.page->findChild<PreviewTree*>(QStringLiteral("m_pGroupTree"))->setCurrentIndex(p.treeIndex(ch.all.at(0)));
    // mainStream() without an argument works on the tree's current node, hence the setCurrentIndex
    // before it. Type 0 is the main stream and 1 the sub stream; the neighbour's row must still
    // read 1.
    p.page->mainStream();
    EXPECT_EQ(ch.all.at(0)->m_streamType, 0);
    EXPECT_EQ(streamOf(ch.all.at(0)), QStringLiteral("0"));
    EXPECT_EQ(streamOf(ch.all.at(1)), QStringLiteral("1"));
    // The whole group; a group command on a channel node does nothing.
    p.page->subStreamAll();
    // The current node is still the channel. Had the group command worked on it, the type would
    // have gone back from 0 to 1.
    EXPECT_EQ(ch.all.at(0)->m_streamType, 0);
    p.page->findChild<PreviewTree*>(QStringLiteral("m_pGroupTree"))->setCurrentIndex(p.treeIndex(ch.groups.at(0)));
    p.page->mainStreamAll();
    for (ztChannelData* c : ch.all) {
        EXPECT_EQ(c->m_streamType, 0);
        EXPECT_EQ(streamOf(c), QStringLiteral("0"));
    }
    // A refused write keeps the old type and says so.
    db.sqlcipher(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON TGroupChannel "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                 &rc);
    // From here on every UPDATE of the table is aborted by the trigger, so both attempts below
    // fail in the database itself and not in a check of the page. Reading still works, which lets
    // the last line prove that the row kept its 0.
    ASSERT_EQ(rc, 0);
    popups.clear();
    p.page->subStream(ch.all.at(2));
    EXPECT_EQ(ch.all.at(2)->m_streamType, 0);
    EXPECT_TRUE(popups.showedText(242));
    p.page->mobileStream(ch.all.at(2));
    // The pop-ups are not cleared between the two attempts; the text numbers 242 and 239 tell them
    // apart.
    EXPECT_TRUE(popups.showedText(239));
    EXPECT_EQ(streamOf(ch.all.at(2)), QStringLiteral("0"));
}

TEST_F(PageTest, TheRestoreTakesEveryLayoutOfTheListAndFallsBackForUnknownNumbers)
{
    Channels ch(1, 2);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    // "saved" is the number in the stored status, "layout" the index the page must end on. Numbers
    // the list does not know (-1, 26, 100000) fall back to 1.
    struct Row {
        int saved;
        int layout;
    };
        // A user layout saved in its slot comes back in it (installed at start).
    QVector<ztCustomScreen::ScreenInfo> user(9);
    // Nine cells, counted row by row in a 3 x 3 grid. Cell 0 spans two rows and two columns and so
    // covers cells 1, 3 and 4, whose value 0 marks them as having no window of their own. Cells 0,
    // 2, 5, 6, 7 and 8 remain: six windows.
    user[0].rowSpan = 2;
    user[0].columnSpan = 2;
    user[1].value = user[3].value = user[4].value = 0;
    // The manager is one object for the process, so the layout has to be in its slot before the
    // pages of the loop are built, and all of them share it.
    ZTVideoScreenLayoutManager::instance()->getLayout(22)->SetScreens(user, 3, 3);
    for (const Row& r : {Row{10, 10}, Row{-1, 1}, Row{19, 19}, Row{20, 20}, Row{22, 22}, Row{25, 25}, Row{26, 1},
                         Row{100000, 1}}) {
        SCOPED_TRACE(r.saved);
        Page p;
        MainViewStatus s;
        s.screenIndex = r.saved;
        StreamStatus e;
        e.groupChannelID = qint64(ch.all.at(1)->m_id);
        // Tile 2 exists even in the fallback layout, whose four windows are numbered 0 to 3, so
        // the same tile can be expected in every row.
        e.videoIndex = 2;
        s.streams << e;
        p.page->restoreLastStatus(s);
        EXPECT_EQ(p.page->curLayoutIndex(), r.layout);
        // The layout is set at once but the channels are opened later from the event loop; the
        // tile may be looked at only when nothing is pending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.grid()->isRestorePending(); }, 10000));
        EXPECT_EQ(p.tileOf(ch.all.at(1)), 2);
        MainViewStatus back;
        p.page->getLastStatus(back);
        // The page reports the layout it really uses: a saved 26 is written back as 1, not as 26.
        EXPECT_EQ(back.screenIndex, r.layout);
        ASSERT_EQ(back.streams.size(), 1);
        EXPECT_EQ(back.streams.at(0).videoIndex, 2);
    }
}

TEST_F(PageTest, DeviceLoginStreamButtonsFollowTheMainStreamLimit)
{
    // An eight-channel recorder that serves four main streams at once.
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    // The device has to be logged in before the page is built, because the channel list and the
    // stream buttons come from its login reply.
    ASSERT_TRUE(sim.online());
    DeviceIteminfo* d = sim.device();
    EXPECT_TRUE(d->m_LimitMainStream) << "taken from the login reply";
    EXPECT_EQ(d->m_MainStreamLimit, zt_devsim::kDevLoginMainStreamLimit);
    Page p;
    EXPECT_EQ(p.find<PreviewDevList>("m_pListCh")->count(), 8);
    QAbstractButton* mainBtn = p.streamButton(0);
    ASSERT_TRUE(mainBtn);
    struct Row {
        int layout;
        bool mainEnabled;
    };
    // The main stream is offered while the layout has no more windows than the limit of four:
    // layouts 0 and 1 have one and four, layout 2 has six and layout 4 nine. Layout 1 comes a
    // second time to show that the button is given back after having been disabled.
    for (const Row& r : {Row{0, true}, Row{1, true}, Row{4, false}, Row{2, false}, Row{1, true}, Row{16, false}}) {
        SCOPED_TRACE(r.layout);
        p.page->switchScreenLayout(r.layout);
        EXPECT_EQ(mainBtn->isEnabled(), r.mainEnabled);
        // This call must work the state out again from the current layout. If it simply enabled
        // the button, the rows with too many windows would fail here.
        p.page->UpdateStreamBtnStatusRsp(false);
        EXPECT_EQ(mainBtn->isEnabled(), r.mainEnabled) << "after restoring a maximised tile";
    }
    // The refusal at or above the limit (the count may pass it).
    for (int open : {3, 4, 6}) {
        SCOPED_TRACE(open);
        // The count of open main streams is set directly, so no stream is needed. With 3 open a
        // fourth is allowed and the type becomes 0; with 4 or 6 the pop-up comes and the type
        // stays 1.
        PreviewVideo::s_mainStreamNum = open;
        popups.clear();
        // Put back to 1 in each round, because the allowed change in the first round leaves it at
        // 0 and the refusals could not be told from it.
        d->m_Channels.value(0)->m_streamType = 1;
        p.page->findChild<PreviewDevList*>(QStringLiteral("m_pListCh"))->setCurrentRow(0);
        p.page->mainStream();
        EXPECT_EQ(popups.showedText(284), open >= 4);
        EXPECT_EQ(d->m_Channels.value(0)->m_streamType, open >= 4 ? 1 : 0);
    }
    // Without this the count of 6 from the last round would still stand when the button is clicked
    // below.
    PreviewVideo::s_mainStreamNum = 0;

    // The buttons set the grid's stream type (four windows: main allowed).
    p.page->switchScreenLayout(1);
    mainBtn->click();
    EXPECT_EQ(ZTPreview::s_streamType, 0);
    EXPECT_TRUE(mainBtn->isChecked());
    p.streamButton(1)->click();
    EXPECT_EQ(ZTPreview::s_streamType, 1);
    EXPECT_FALSE(mainBtn->isChecked()) << "one exclusive group";
}

TEST_F(PageTest, AnIpcLoginOpensThePtzPageAndOffersItsStreamsAndTalk)
{
    zt_fake::SimDevLoginDevice sim("login-ipc");
    ASSERT_TRUE(sim.online());
    EXPECT_FALSE(sim.device()->m_LimitMainStream) << "no \"PreviewNum\"";
    Page p;
    // The page is never shown, so visibility is asked relative to it.
    auto shown = [&p](const char* name) { return p.find(name)->isVisibleTo(p.page.get()); };
    EXPECT_FALSE(shown("m_pBtnGroup"));
    EXPECT_TRUE(shown("m_pBtnPTZ"));
    EXPECT_EQ(p.find<QStackedWidget>("m_pStackLeft")->currentWidget(), p.find("m_pWidgetPTZ"));
    EXPECT_TRUE(shown("m_pLeftWidget"));
    EXPECT_TRUE(shown("m_pBtnDevTalk")) << "the camera talks";
    EXPECT_TRUE(p.streamButton(2)->isVisibleTo(p.page.get())) << "the camera has a mobile stream";
    // The fixture leaves the stream type at 1 between tests, so the 0 expected below must have
    // been set by this page.
    EXPECT_TRUE(p.streamButton(0)->isChecked()) << "a camera starts on the main stream";
    EXPECT_EQ(ZTPreview::s_streamType, 0);
}

TEST_F(PageTest, ARelayReportMovesEveryTileToTheSubStream)
{
    // The edition that tells the page when the link is relayed.
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = true;
    // A guard object resets the flag even when an ASSERT leaves the test early. Declared before
    // the simulator and the page, it is destroyed after both, so the flag holds for their whole
    // life.
    struct Restore {
        ~Restore() { ZTAppSettings::instance()->m_bFactoryPasswordEdition = false; }
    } restore;
    zt_fake::SimDevLoginDevice sim("login-relay");
    // Built before the device is online, unlike in the other device-login tests, so that the relay
    // report of the login reaches a page that is already listening.
    Page p;
    ASSERT_TRUE(sim.online(60000));
    DeviceIteminfo* d = sim.device();
    EXPECT_EQ(d->m_RelayMode, 1);
    QAbstractButton* mainBtn = p.streamButton(0);
    EXPECT_FALSE(mainBtn->isEnabled()) << "the login came through the relay";
    EXPECT_TRUE(popups.showedText(1457));

    // Tiles on the main stream; the link goes down and comes back through
    // the relay, which the device object reports again.
    const auto& tiles = p.grid()->videoList();
    // Puts the first four tiles into the state of playing the main stream without any video. Type
    // 0 is needed so that the later 1 proves a change.
    for (int i = 0; i < 4; ++i) {
        tiles.at(i)->setChannel(d->m_Channels.at(i), false);
        markPlaying(tiles.at(i));
        tiles.at(i)->video()->m_nStreamType = 0;
    }
    // The first report disabled the button; enabling it by hand makes the second report's effect
    // visible.
    mainBtn->setEnabled(true);
    // The spy has to exist before the connections are dropped, or a quick report could be missed.
    // The wait then asks for both the report and the device being online, since the steps after it
    // need the finished login.
    QSignalSpy reports(d, &DeviceIteminfo::setRelayModeStream);
    sim.sim().drop_connections();
    ASSERT_TRUE(clienttest::waitFor([&] { return reports.count() > 0 && d->isOnlineDev(); }, 60000));
    EXPECT_TRUE(reports.first().at(0).toBool());
    EXPECT_FALSE(mainBtn->isEnabled());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tiles.at(i)->video()->streamType(), 1) << "tile " << i;

    // The logout ends the relay: the main button is offered again.
    d->logout();
    EXPECT_TRUE(mainBtn->isEnabled());
}

TEST_F(PageTest, TheSoundButtonNeedsAChannelAndTheAudioRight)
{
    Channels ch(1, 1);
    ch.all.at(0)->m_nPreviewStatus = 1;
    Page p;
    auto* volume = p.find<ZtVolumeWidget>("m_volWid");
    // Called with nothing selected, the handler has to return early: neither a pop-up nor the
    // volume panel may appear.
    p.page->doSoundButtonClicked();
    EXPECT_EQ(popups.count(), 0) << "no window: nothing";
    EXPECT_TRUE(volume->isHidden());
    p.grid()->videoList().at(0)->setChannel(ch.all.at(0), false);
    p.grid()->setSelectedVideo(p.grid()->videoList().at(0));
    EXPECT_TRUE(p.find<QAbstractButton>("m_pBtnVolume")->isEnabled());
    // The page asks the device's parameter object for its abilities. A fresh one has been told of
    // none, so the click ends in the message and the panel stays closed.
    ch.devices.at(0)->m_pParamWrap = new ZTDevParamWrap(ch.devices.at(0));
    p.page->doSoundButtonClicked();
    EXPECT_TRUE(popups.showedText(183)) << "a device without audio";
    EXPECT_TRUE(volume->isHidden());
    // setSoundResp without a selected channel changes nothing.
    p.grid()->setSelectedVideo(nullptr);
    // Even with true as argument the call must not enable the button or fail on the missing
    // channel.
    p.page->setSoundResp(true);
    EXPECT_FALSE(p.find<QAbstractButton>("m_pBtnVolume")->isEnabled());
    // The test made this object and so deletes it. The pointer is cleared because the device and
    // the page live on until the end of the scope.
    delete ch.devices.at(0)->m_pParamWrap;
    ch.devices.at(0)->m_pParamWrap = nullptr;
}

namespace {

// A capability record per channel with the given ability bits.
void giveRecords(ZTDevParamWrap* w, int channels, quint32 abilities)
{
    // The position in the list is the channel number, so the records are appended in order from 0.
    for (int i = 0; i < channels; ++i) {
        auto* r = new ChnStatusInfo;
        // Fields not named below are thereby zero, not random. This holds as long as the structure
        // is plain data without constructors or virtual methods.
        std::memset(r, 0, sizeof *r);
        r->chState = 2;
        r->abilityBits = abilities;
        w->m_chnStatus << r;
    }
}

// Text that is not valid JSON gives an empty object without an error, so a typing mistake in a
// literal shows up only in the checks that use it.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST_F(PageTest, SavedViewsOpenInTheirLayoutAndTheGridIsSavedAsOne)
{
    Channels ch(1, 3);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    // Held by pointer because the test later replaces the page with a new one, to see what was
    // really stored.
    auto p = std::make_unique<Page>();
    ztTreeItem item;
    // Layout 4 has nine windows, so the window numbers 2, 5 and 7 used as keys all exist in it.
    // Each entry holds the channel's ID and the stream type to open it with.
    item.ScreenIndex = 4;
    item.Channels[2] = ViewChInfo{ch.all.at(0)->m_id, 0};
    item.Channels[5] = ViewChInfo{987654, 1}; // a channel deleted meanwhile
    item.Channels[7] = ViewChInfo{ch.all.at(1)->m_id, 1};
    // Set to the opposite of the view's type, so that the 0 expected after opening must come from
    // the view.
    ch.all.at(0)->m_streamType = 1;
    p->page->openViewDbClick(&item);
    EXPECT_EQ(p->page->openedViewItem(), &item);
    EXPECT_EQ(p->page->curLayoutIndex(), 4);
    EXPECT_EQ(p->tileOf(ch.all.at(0)), 2);
    EXPECT_EQ(p->tileOf(ch.all.at(1)), 7);
    EXPECT_EQ(p->tileOf(ch.all.at(2)), -1);
    EXPECT_EQ(ch.all.at(0)->m_streamType, 0) << "the view's stream type";
    int busy = 0;
    // Counts the tiles in use over the whole grid, so a wrong channel in any other window would
    // show as well. Of the three entries two remain.
    for (PreviewVideoFrame* tile : p->grid()->videoList())
        busy += tile->channel() != nullptr;
    EXPECT_EQ(busy, 2) << "the deleted channel is skipped";

    // The save-view button stores the grid into the group chosen in the
    // saved-views tree, else into the top-level group, under the name asked for.
    auto* list = p->find<previewtreelist>("m_pListView");
    ASSERT_TRUE(list);
    // The model's root is not shown itself; its first child is the top-level group.
    ztTreeItem* top = list->treeModel()->root()->child(0);
    ASSERT_TRUE(top);
    // Returns an object that answers the name dialog while it lives. It has to be made before the
    // click, because the dialog is modal and the click returns only after it has closed; seen()
    // then tells how many dialogs were answered.
    auto answerName = [](const char* name) {
        return std::make_unique<clienttest::ModalAnswerer>([name](Dialog_Base* frame, QWidget* c) {
            EXPECT_EQ(frame->windowTitle(), LoadStringFromID(1369));
            auto* d = qobject_cast<ZTChangeGroupName*>(c);
            ASSERT_TRUE(d);
            d->lineEdit()->setText(name);
            d->okButton()->click();
        });
    };
    // With the device tree in sight, no group chosen: the view list comes
    // into sight, and the view lands in the top-level group.
    auto* stack = p->find<QStackedWidget>("m_pStackLeft");
    ASSERT_TRUE(stack);
    // The view list must be out of sight beforehand, or its appearance after the save would prove
    // nothing.
    ASSERT_NE(stack->currentWidget(), p->find<QWidget>("m_pWidgetView"));
    {
        auto name = answerName("Porch");
        QTest::mouseClick(p->find<QAbstractButton>("m_pBtnSaveView"), Qt::LeftButton);
        EXPECT_EQ(name->seen(), 1);
    }
    EXPECT_FALSE(popups.showedText(196));
    EXPECT_EQ(stack->currentWidget(), p->find<QWidget>("m_pWidgetView"));
    EXPECT_TRUE(p->find<QAbstractButton>("m_pBtnView")->isChecked());
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->Name, "Porch");
    // A click on the view just saved, then a save: beside it.
    QApplication::processEvents();
    // visualRect is empty for a row that has not been laid out, so pending events are processed
    // first and the ASSERT checks the result before the click relies on it.
    const QRect porchRow = list->visualRect(list->treeModel()->indexOfItem(top->child(0)));
    ASSERT_FALSE(porchRow.isEmpty()) << "the saved view is in sight";
    // Item views take their mouse events on the viewport, and visualRect is given in its
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, porchRow.center());
    {
        auto name = answerName("Hall");
        QTest::mouseClick(p->find<QAbstractButton>("m_pBtnSaveView"), Qt::LeftButton);
        EXPECT_EQ(name->seen(), 1);
    }
    ASSERT_EQ(top->childCount(), 2);
    const ztTreeItem* saved = top->child(1);
    EXPECT_EQ(saved->Name, "Hall");
    EXPECT_EQ(saved->ParentID, top->ID);
    EXPECT_EQ(saved->ScreenIndex, 4);
    // Window 5 is missing because the grid was saved as it stood: the deleted channel never got a
    // tile.
    EXPECT_EQ(saved->Channels.keys(), (QList<long long>{2, 7}));
    EXPECT_EQ(saved->Channels.value(7).ChID, quint64(ch.all.at(1)->m_id));
    EXPECT_EQ(saved->Channels.value(7).ViewChStream, 1u);
    zt_fake::ClientDatabases::flush();
    int rc = -1;
    // The join gives one line per stored channel, sorted by window so that the text can be
    // compared as a whole: window 2 with stream 0, then window 7 with stream 1.
    EXPECT_EQ(db.sqlcipher(QStringLiteral("SELECT g.Name, g.ScreenIndex, c.VideoIndex, c.ChID, c.ChStream FROM TTreeGroup g "
                                          "JOIN TTreeChannel c ON c.GroupID = g.ID WHERE g.ID = %1 ORDER BY c.VideoIndex;")
                               .arg(saved->ID),
                           &rc)
                  .trimmed(),
              QStringLiteral("Hall|4|2|%1|0\nHall|4|7|%2|1").arg(ch.all.at(0)->m_id).arg(ch.all.at(1)->m_id));

    // A new page reads it back; a double click reopens layout and channels.
    p->page->switchScreenLayout(0);
    // Layout and grid are taken away from the saved state, so that finding them again afterwards
    // has to come from the database.
    p->grid()->stopAllPreview();
    // The new page is built before the old one is destroyed, so both exist for a moment. Pointers
    // into the old page, such as the list, are dead after this line and are fetched again.
    p = std::make_unique<Page>();
    list = p->find<previewtreelist>("m_pListView");
    ztTreeItem* back = list->treeModel()->root()->child(0)->child(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, "Hall");
    list->onTreeDoubleClicked(list->treeModel()->indexOfItem(back));
    EXPECT_EQ(p->page->openedViewItem(), back);
    EXPECT_EQ(p->page->curLayoutIndex(), 4);
    EXPECT_EQ(p->tileOf(ch.all.at(0)), 2);
    EXPECT_EQ(p->tileOf(ch.all.at(1)), 7);

    // A view whose channels were all deleted stops everything and opens nothing.
    ztTreeItem gone;
    // The signal is sent by the list itself, the same way a double click ends up at the page. The
    // view's layout is still applied although none of its channels exists.
    gone.ScreenIndex = 0;
    gone.Channels[0] = ViewChInfo{987655, 0};
    emit list->openview(&gone);
    EXPECT_TRUE(p->grid()->isAllPreviewStop());
    EXPECT_EQ(p->page->curLayoutIndex(), 0);
}

TEST_F(PageTest, TheTourBoxFollowsThePlansAndAToursStepsWrap)
{
    Channels ch(1, 3);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    // The plans have to stand before the page is built, which fills its box from them.
    zt_fake::FreshCruisePlans plans;
    ASSERT_TRUE(plans.get());
    const qint64 def = plans->m_CruisePlans.first()->ID;
    Page p;
    auto* box = p.find<QComboBox>("m_pComSwitch");
    // Writes each entry as "text=ID", so one comparison covers the names, the IDs and their order.
    auto entries = [box] {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << QStringLiteral("%1=%2").arg(box->itemText(i)).arg(box->itemData(i).toLongLong());
        return out;
    };
    const QString none = LoadStringFromID(158);
    EXPECT_EQ(entries(), QStringList{LoadStringFromID(274) + "0=" + QString::number(def)}) << "the default plan";
    struct Step {
        qint64 id;
        const char* name;
        int op;
        QStringList expected;
    };
    // Operation 0 adds, 1 renames and 2 removes an entry. When the last plan goes, the box shows a
    // placeholder with the ID -1, and the next added plan replaces it. Only the signal is sent, so
    // the stored plans are not touched.
    const Step steps[] = {
        {def, "", 2, {none + "=-1"}},
        {7, "Day", 0, {"Day=7"}},
        {8, "Night", 0, {"Day=7", "Night=8"}},
        {7, "Morning", 1, {"Morning=7", "Night=8"}},
        {8, "", 2, {"Morning=7"}},
        {7, "", 2, {none + "=-1"}},
    };
    for (const Step& s : steps) {
        emit plans->planOPReq(s.id, QString::fromLatin1(s.name), s.op);
        EXPECT_EQ(entries(), s.expected) << s.name << " op " << s.op;
    }
    // The default is true, so a false result proves that plan 7 has an entry and that it is marked
    // as not running.
    EXPECT_FALSE(ZTPreview::m_allCruiseStrategy.value(7, true));

    // Three views of 5, 10 and 5 seconds, in a stored plan.
    auto* plan = new ZTCruisePlan;
    plan->Name = QStringLiteral("Gate");
    // addPlan gives the plan its ID and announces it, so the box has the entry before any view is
    // added. The views appended afterwards are found through the same plan object.
    ASSERT_TRUE(plans->addPlan(plan));
    const int dwell[] = {5, 10, 5};
    for (int i = 0; i < 3; ++i) {
        auto* view = new ZTView;
        view->ScreenIndex = i; // 1, 4 and 6 windows
        view->Time = dwell[i];
        view->Channels[0] = ViewChInfo{ch.all.at(i)->m_id, 1};
        plan->Views << view;
    }
    auto* empty = new ZTCruisePlan;
    empty->Name = QStringLiteral("Empty");
    ASSERT_TRUE(plans->addPlan(empty));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Gate=%1").arg(plan->ID), QStringLiteral("Empty=%1").arg(empty->ID)}));
    auto* timer = p.page->findChild<QTimer*>(QStringLiteral("viewTimer"));
    auto* start = p.find<QAbstractButton>("m_pBtnAutoSwitchScreen");

    // An entry is picked by its ID, since its place in the box depends on what was added before.
    box->setCurrentIndex(box->findData(empty->ID));
    start->click();
    EXPECT_FALSE(p.page->tourRunning()) << "a plan without views stops at once";
    EXPECT_TRUE(box->isEnabled());

    box->setCurrentIndex(box->findData(plan->ID));
    start->click();
    ASSERT_TRUE(p.page->tourRunning());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(ZTPreview::m_allCruiseStrategy.value(plan->ID));
    // Four looks at the tour with three steps between them: the views 0, 1, 2 and then 0 again. In
    // round 1 the grid must have layout 1 with the second channel in tile 0 and the timer must be
    // set to 10 seconds, scaled by ZtTimeScale.
    const int shown[] = {0, 1, 2, 0};
    const int waits[] = {5, 10, 5, 5};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.page->curLayoutIndex(), shown[i]);
        EXPECT_EQ(p.tileOf(ch.all.at(shown[i])), 0);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), int(ZtTimeScale::ms(waits[i] * 1000)));
        if (i < 3)
            p.page->OnTimeOut();
    }
    // Stop all ends the tour and frees the plan for the editor.
    p.find<QAbstractButton>("m_pBtnStopAll")->click();
    EXPECT_FALSE(p.page->tourRunning());
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(ZTPreview::m_allCruiseStrategy.value(plan->ID));
    EXPECT_TRUE(p.grid()->isAllPreviewStop());
}

TEST_F(PageTest, ARunningTourStepsOnItsOwnTimerAndSkipsDeletedChannels)
{
    Channels ch(1, 4);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    zt_fake::FreshCruisePlans plans;
    auto* plan = new ZTCruisePlan;
    plan->Name = QStringLiteral("Round");
    ASSERT_TRUE(plans->addPlan(plan));
    struct StepSpec {
        int layout;
        int seconds;
        QList<quint64> channels;
    };
    // The middle step's channels were all deleted: it shows an empty grid.
    const StepSpec specs[] = {{1, 5, {ch.all.at(0)->m_id, ch.all.at(1)->m_id}},
                              {2, 10, {987001, 987002}},
                              {0, 5, {ch.all.at(3)->m_id}}};
    for (const StepSpec& s : specs) {
        auto* view = new ZTView;
        view->ScreenIndex = s.layout;
        view->Time = s.seconds;
        for (int w = 0; w < s.channels.size(); ++w)
            view->Channels[w] = ViewChInfo{s.channels.at(w), 1};
        plan->Views << view;
    }
    Page p;
    auto* box = p.find<QComboBox>("m_pComSwitch");
    box->setCurrentIndex(box->findData(plan->ID));
    // Started before the click, so the first step cannot appear at a time earlier than the clock's
    // zero.
    QElapsedTimer clock;
    clock.start();
    p.find<QAbstractButton>("m_pBtnAutoSwitchScreen")->click();
    ASSERT_TRUE(p.page->tourRunning());
    // The grid walks 1, 2, 0 and wraps to 1, each after its dwell time.
    const int order[] = {1, 2, 0, 1};
    qint64 shownAt = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The wait runs the event loop, so here the page's own timer moves the tour, unlike in the
        // tests that call OnTimeOut themselves.
        ASSERT_TRUE(clienttest::waitFor([&] { return p.page->curLayoutIndex() == order[i]; }, 20000));
        const qint64 now = clock.elapsed();
        // A coarse Qt timer may fire up to 5 % early; the poll adds its own slack.
        if (i > 0) {
            // The time between two steps is that of the step just left: when layout 0 appears in
            // round 2, it is the second step's 10 seconds, scaled. Only a lower bound is checked;
            // a slow machine may take longer, up to the limit of the wait.
            const qint64 dwell = ZtTimeScale::ms(specs[i - 1].seconds * 1000);
            EXPECT_GE(now - shownAt, dwell - dwell / 20 - 20) << "not before the dwell time";
        }
        shownAt = now;
        // Goes back from the layout number to the step: 1 to entry 0, 2 to entry 1, 0 to entry 2.
        const StepSpec& s = specs[order[i] == 1 ? 0 : order[i] == 2 ? 1 : 2];
        int busy = 0;
        for (PreviewVideoFrame* tile : p.grid()->videoList())
            busy += tile->channel() != nullptr;
        EXPECT_EQ(busy, s.layout == 2 ? 0 : s.channels.size());
    }
    // The tour has wrapped, so the first step's first channel is in tile 0 again.
    EXPECT_EQ(p.tileOf(ch.all.at(0)), 0);
    p.find<QAbstractButton>("m_pBtnStopAll")->click();
    EXPECT_FALSE(p.page->tourRunning());
    EXPECT_TRUE(p.grid()->isAllPreviewStop());
}

// A tour holds its plan's steps on the tour page for as long as any live
// page runs it: a second live page opened meanwhile leaves the mark, so a
// step of the running tour cannot be deleted under it. A stop clicked while
// the grid changes to the next step holds; the steps are free again then,
// and a page closed while touring frees them too. The steps' rows show in
// the base file.
TEST_F(PageTest, ATourKeepsItsStepsLockedOnEveryPageAndAStopDuringAStepHolds)
{
    Channels ch(1, 3);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    zt_fake::FreshCruisePlans plans;
    auto* plan = new ZTCruisePlan;
    plan->Name = QStringLiteral("Round");
    ASSERT_TRUE(plans->addPlan(plan));
    for (int i = 0; i < 3; ++i) {
        auto* step = new ZTView;
        step->Name = QStringLiteral("Step%1").arg(i);
        step->ScreenIndex = 0;
        // The test steps the tour itself: a step's own time (half a minute
        // even scaled) never ends during it, however slow the machine.
        step->Time = 600;
        step->CruisePlanID = plan->ID;
        step->Channels[0] = ViewChInfo{ch.all.at(i)->m_id, 1};
        ZTViewTable table;
        // The step's own row is written first; if that fails, && leaves the channel rows out. The
        // plan object and the database thus hold the same steps.
        ASSERT_TRUE(table.addView(*step) && table.addViewChs(*step));
        plan->Views << step;
    }
    // Gives the names of the plan's steps as the file has them, in the order of their IDs. The
    // inner SELECT does the sorting, as group_concat takes the rows as they come. EXPECT is used
    // because ASSERT cannot leave a function that returns a value.
    const auto stored = [&] {
        zt_fake::ClientDatabases::flush();
        int rc = -1;
        const QString out =
            db.sqlcipher(QStringLiteral("SELECT group_concat(Name) FROM (SELECT Name FROM TView WHERE CruisePlanID = %1 "
                                        "ORDER BY ID);")
                             .arg(plan->ID),
                         &rc)
                .trimmed();
        EXPECT_EQ(rc, 0);
        return out;
    };
    ASSERT_EQ(stored(), "Step0,Step1,Step2");

    Page first;
    auto* box = first.find<QComboBox>("m_pComSwitch");
    auto* start = first.find<QAbstractButton>("m_pBtnAutoSwitchScreen");
    auto* timer = first.page->findChild<QTimer*>(QStringLiteral("viewTimer"));
    box->setCurrentIndex(box->findData(plan->ID));
    start->click();
    ASSERT_TRUE(first.page->tourRunning());
    EXPECT_EQ(first.tileOf(ch.all.at(0)), 0);

    // A second live page, and the tour page over the plan.
    auto second = std::make_unique<Page>();
    EXPECT_TRUE(isTourRunning(plan->ID)) << "the second page cleared the first page's mark";
    ZTCruisePlanWidget editor(nullptr);
    editor.resize(800, 500);
    editor.show();
    editor.OnSelPlanChanged(plan);
    ASSERT_EQ(editor.stepTiles().size(), 3);
    {
        popups.clear();
        // Ready to say yes if asked. That it sees no dialog proves the refusal comes before the
        // question, so the step is not kept merely because nobody confirmed.
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* c) { clienttest::answerConfirm(c, true); });
        editor.stepTiles().at(1)->deleteButton()->click();
        EXPECT_EQ(yes.seen(), 0);
        EXPECT_TRUE(popups.showedText(1305));
    }
    EXPECT_EQ(plan->Views.size(), 3);
    EXPECT_EQ(stored(), "Step0,Step1,Step2");
    // The first page steps on through them.
    first.page->OnTimeOut();
    EXPECT_EQ(first.tileOf(ch.all.at(1)), 0);
    EXPECT_TRUE(timer->isActive());

    // The stop clicked while the grid closes its tiles for the next step:
    // the tour stays stopped and the timer is not armed again.
    bool clicked = false;
    // A zero timer fires the next time an event loop runs. The test itself runs none before
    // OnTimeOut returns, so the click can only happen inside the step. "clicked" takes the tour's
    // state just before the click and so also shows that the click was a stop and not a start.
    QTimer::singleShot(0, [&] {
        clicked = first.page->tourRunning();
        start->click();
    });
    first.page->OnTimeOut();
    ASSERT_TRUE(clicked) << "the step ran no event loop before the grid changed";
    EXPECT_FALSE(first.page->tourRunning());
    EXPECT_FALSE(timer->isActive()) << "the step armed the stopped tour again";
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(isTourRunning(plan->ID));
    // Kept to show that nothing left in the queue changes the grid after the stop.
    const int layout = first.page->curLayoutIndex();
    // What the stopped step left queued runs; nothing arms the timer again.
    QTest::qWait(300);
    EXPECT_FALSE(timer->isActive()) << "the stopped step armed the tour later";
    EXPECT_EQ(first.page->curLayoutIndex(), layout);
    EXPECT_FALSE(first.page->tourRunning());

    // Stopped everywhere: the step can go; the tour runs on what is left.
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* c) { clienttest::answerConfirm(c, true); });
        // The same button as before, now with the question asked and answered: only the running
        // tour had kept it from going on.
        editor.stepTiles().at(1)->deleteButton()->click();
        EXPECT_EQ(yes.seen(), 1);
    }
    ASSERT_EQ(plan->Views.size(), 2);
    EXPECT_EQ(stored(), "Step0,Step2");
    start->click();
    ASSERT_TRUE(first.page->tourRunning());
    // The tour was started anew on Step0. With Step1 gone the next step is Step2, and the one
    // after wraps to Step0, so the page works with the shortened list.
    first.page->OnTimeOut();
    EXPECT_EQ(first.tileOf(ch.all.at(2)), 0);
    first.page->OnTimeOut();
    EXPECT_EQ(first.tileOf(ch.all.at(0)), 0);

    // Both pages run it; one stops, the other still holds the steps; the
    // other closed while touring frees them.
    auto* box2 = second->find<QComboBox>("m_pComSwitch");
    box2->setCurrentIndex(box2->findData(plan->ID));
    second->find<QAbstractButton>("m_pBtnAutoSwitchScreen")->click();
    ASSERT_TRUE(second->page->tourRunning());
    // The start button also stops. The mark belongs to the plan, not to one page, so it has to
    // stay while the second page still runs the tour.
    start->click();
    EXPECT_FALSE(first.page->tourRunning());
    EXPECT_TRUE(isTourRunning(plan->ID));
    // Destroys the page without a stop before it; the page itself has to give the plan free on its
    // way out.
    second.reset();
    EXPECT_FALSE(isTourRunning(plan->ID));
    EXPECT_EQ(stored(), "Step0,Step2");
}

TEST_F(PageTest, ThePtzPanelsFollowTheSelectedChannel)
{
    // Three devices with two channels each, so in ch.all the indexes 0 and 1 belong to the first
    // device, 2 and 3 to the second, 4 and 5 to the third.
    Channels ch(3, 2);
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    ASSERT_TRUE(full && lens);
    // Device 1 with the HTTP API; 2 a recorder whose channels have PTZ
    // (ability bit 10); 3 a recorder on the newer PTZ protocol.
    DeviceIteminfo* http = ch.devices.at(0);
    DeviceIteminfo* older = ch.devices.at(1);
    DeviceIteminfo* newer = ch.devices.at(2);
    http->m_IsHttps = 0;
    for (DeviceIteminfo* d : ch.devices) {
        d->m_pParamWrap = new ZTDevParamWrap(d);
        d->m_pParamWrap->m_nDevType = 3;
        // The ability bits of the HTTP device stay 0, so its enabled panel cannot come from bit
        // 10.
        giveRecords(d->m_pParamWrap, 2, d == http ? 0 : 1u << 10);
    }
    newer->m_pParamWrap->m_LoginRsp = json(R"({"autoFocus":{"PTZVersion":1}})");
    // Deletes the parameter objects even when an ASSERT ends the test early. Declared after the
    // page, it runs before the page and the channels are destroyed, so the pointers are cleared
    // for them.
    struct Cleanup {
        QList<DeviceIteminfo*> devices;
        ~Cleanup()
        {
            for (DeviceIteminfo* d : devices) {
                delete d->m_pParamWrap;
                d->m_pParamWrap = nullptr;
            }
        }
    } cleanup{ch.devices};
    // Puts the channel into tile 0, selects the tile and calls the handler directly, since without
    // video no status change would come by itself. Reusing one tile makes every call a change of
    // channel.
    auto select = [&](ztChannelData* c) {
        PreviewVideoFrame* tile = p.grid()->videoList().at(0);
        tile->setChannel(c, false);
        p.grid()->setSelectedVideo(tile);
        p.page->doCurVideoStatusChanged(tile);
    };

    select(ch.all.at(0)); // channel 0 of the HTTP device
    EXPECT_TRUE(full->isEnabled());
    EXPECT_TRUE(full->m_bPtzEnable);
    EXPECT_TRUE(full->formWidget("m_comboBoxAFMode")->isEnabled());
    EXPECT_TRUE(lens->m_bHttp);
    // The range reply decides the panel.
    emit http->sendHttpObjSigPreviewPTZ(71, json(R"({"result":"success","data":{"zoom_minus_add":{}}})"), 0);
    // The range names only zoom, so the lens panel takes the place of the full one. The two are
    // never shown together.
    EXPECT_TRUE(full->isHidden());
    EXPECT_FALSE(lens->isHidden());
    emit http->sendHttpObjSigPreviewPTZ(
        71, json(R"({"result":"success","data":{"ptz_direction_control":{"type":"button"}}})"), 0);
    EXPECT_FALSE(full->isHidden());
    EXPECT_TRUE(lens->isHidden());
    EXPECT_FALSE(full->formWidget("PtzDisc")->isHidden());
    EXPECT_TRUE(full->formWidget("PTZwidget")->isHidden()) << "the range names no presets";
    // Its empty data would otherwise read as a device without any range; the check of the result
    // must come before the panels are touched.
    emit http->sendHttpObjSigPreviewPTZ(71, json(R"({"result":"failed","data":{}})"), 0);
    EXPECT_FALSE(full->isHidden()) << "a failed reply changes nothing";

    select(ch.all.at(2)); // a recorder's channel on the older protocol
    EXPECT_TRUE(full->isEnabled());
    EXPECT_FALSE(full->isHidden());
    EXPECT_TRUE(lens->isHidden());
    EXPECT_FALSE(full->formWidget("PtzDisc")->isHidden());
    EXPECT_FALSE(full->formWidget("PTZwidget")->isHidden());
    EXPECT_TRUE(full->formWidget("m_ComUtcProtocol")->isHidden());
    EXPECT_FALSE(lens->m_bHttp);
    // The HTTP device's replies no longer reach the page.
    emit http->sendHttpObjSigPreviewPTZ(71, json(R"({"result":"success","data":{"zoom_minus_add":{}}})"), 0);
    // If the page still listened to the first device, this zoom-only range would bring up the lens
    // panel for a channel of another device.
    EXPECT_FALSE(full->isHidden());

    select(ch.all.at(4)); // the newer protocol: the lens panel
    EXPECT_TRUE(full->isHidden());
    EXPECT_FALSE(lens->isHidden());
    EXPECT_EQ(lens->m_pWrap, newer->m_pParamWrap);

    // A channel without PTZ: the panel is disabled, auto focus too.
    older->m_pParamWrap->m_chnStatus.at(1)->abilityBits = 0;
    // Index 3 is channel 1 of the second device, whose ability bits were just cleared. That has to
    // happen before the selection, which is when the page reads them.
    select(ch.all.at(3));
    EXPECT_FALSE(full->isEnabled());
    EXPECT_FALSE(full->m_bPtzEnable);
    EXPECT_FALSE(full->formWidget("m_comboBoxAFMode")->isEnabled());
    EXPECT_FALSE(lens->findChild<QComboBox*>("m_comboBoxAFMode")->isEnabled());

    // The lens-mode reply: the last element of the selected channel (1).
    emit p.page->ParsePTZJsonData(json(
        R"({"Channel":[{"Channel":1,"FocusMode":1},{"Channel":0,"FocusMode":2},{"Channel":1,"FocusMode":3}]})"));
    // The selected channel is number 1, and two elements carry it: mode 1 first and mode 3 last.
    // The box therefore stands at 3 in both panels, and the element of channel 0 is ignored.
    auto* afMode = qobject_cast<QComboBox*>(full->formWidget("m_comboBoxAFMode"));
    EXPECT_EQ(afMode->currentIndex(), 3);
    EXPECT_EQ(lens->findChild<QComboBox*>("m_comboBoxAFMode")->currentIndex(), 3);
    emit p.page->ParsePTZJsonData(json(R"({"Channel":[{"Channel":5}]})"));
    EXPECT_EQ(afMode->currentIndex(), 0) << "no element for the channel: an empty object";
}

TEST_F(PageTest, LightsAndSirenFollowTheDevicesReplies)
{
    // Thirteen channels, so that "CH12" in the alarm reports below names a channel that exists.
    Channels ch(1, 13);
    Page p;
    DeviceIteminfo* d = ch.devices.at(0);
    d->m_IsHttps = 0;
    d->m_DevType = 3;
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    auto* light = p.find<QAbstractButton>("m_pBtnLight");
    auto* buzzer = p.find<QAbstractButton>("m_pBtnBuzzer");
    auto* redBlue = p.find<QAbstractButton>("m_pBtnRBLight");
    auto* lightPanel = p.find<ZtVolumeWidget>("m_LightWid");
    auto* sirenPanel = p.find<ZtVolumeWidget>("m_AudioAlarmWid");
    // Reads the record anew at each call, since a QJsonObject is a value and an earlier copy would
    // not show later changes.
    auto data = [&p] { return p.page->lightRecord().value("data").toObject(); };

    // Red-blue before any reply: the record holds only the switch.
    tile->setChannel(ch.all.at(1), false);
    p.grid()->setSelectedVideo(tile);
    p.page->doCurVideoStatusChanged(tile);
    redBlue->click();
    EXPECT_EQ(p.page->lightRecord(), json(R"({"data":{"redBlueLight_switch":true}})"));

    // A light without dimming: the button switches it in the record sent.
    p.page->recHttpResp(98, json(R"({"result":"success","data":{"floodlight_switch":false,
        "floodlight_value":null,"audioAlarm_switch":false,"audioAlarm_value":null,"redBlueLight_switch":false}})"), 0);
    // A brightness of null says that the light has no dimming. The button then acts as a plain
    // switch, and each click turns the value in the record over.
    EXPECT_FALSE(light->isChecked());
    light->click();
    EXPECT_TRUE(data().value("floodlight_switch").toBool());
    EXPECT_EQ(data().value("operation_type").toString(), QStringLiteral("Floodlight"));
    light->click();
    EXPECT_FALSE(data().value("floodlight_switch").toBool());

    // With dimming: the button opens the brightness panel, the slider sends.
    p.page->recHttpResp(98, json(R"({"result":"success","data":{"floodlight_switch":true,"floodlight_value":40,
        "floodlight_value_range":{"min":0,"max":100},"audioAlarm_switch":false,"redBlueLight_switch":true}})"), 0);
    EXPECT_TRUE(light->isChecked());
    EXPECT_TRUE(redBlue->isChecked());
    light->click();
    // The click itself turns a checkable button over, so the page has to put the state back:
    // opening the panel does not switch the light.
    EXPECT_TRUE(light->isChecked()) << "keeps the device's state";
    EXPECT_FALSE(lightPanel->isHidden());
    // Called as the slider would; the new number must land in the record.
    p.page->setLightValueResp(60);
    EXPECT_EQ(data().value("floodlight_value").toInt(), 60);
    // A missing siren value counts as offered: the buzzer opens its panel.
    buzzer->click();
    // The last reply left the siren's value out altogether, which differs from the null of the
    // first reply. Opening this panel closes the other, as only one is shown at a time.
    EXPECT_FALSE(sirenPanel->isHidden());
    EXPECT_TRUE(lightPanel->isHidden());

    // Levels without ranges (as the simulator answers): each handle stands at
    // its number and follows a click.
    p.page->recHttpResp(98, json(R"({"result":"success","data":{"floodlight_switch":true,"floodlight_value":50,
        "audioAlarm_switch":false,"audioAlarm_value":5,"redBlueLight_switch":false}})"), 0);
    struct Level {
        ZtVolumeWidget* panel;
        QAbstractButton* opener;
        int value;
    };
    for (const Level& l : {Level{lightPanel, light, 50}, Level{sirenPanel, buzzer, 5}}) {
        SCOPED_TRACE(l.value);
        // The click would close a panel that is already open, so it is made only on a hidden one.
        if (l.panel->isHidden())
            l.opener->click();
        ASSERT_FALSE(l.panel->isHidden());
        auto* slider = l.panel->findChild<QSlider*>();
        auto* number = l.panel->findChild<QLabel*>(QStringLiteral("m_LabValue"));
        ASSERT_TRUE(slider && number);
        EXPECT_GT(slider->maximum(), slider->minimum()) << "the handle can move";
        EXPECT_EQ(slider->value(), l.value);
        EXPECT_EQ(number->text(), QString::number(l.value));
        l.panel->grab().save(clienttest::outputDir() + QStringLiteral("/live_level_%1.png").arg(l.value));
        // Two pixels from the right end, so the value has to rise from both 50 and 5.
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, slider->height() / 2));
        EXPECT_GT(slider->value(), l.value);
    }
    // Replies of other indexes and failed reads change nothing.
    const QJsonObject before = p.page->lightRecord();
    p.page->recHttpResp(99, json(R"({"result":"success","data":{"floodlight_switch":false}})"), 0);
    p.page->recHttpResp(98, json(R"({"result":"success","data":{"floodlight_switch":false}})"), 2);
    EXPECT_EQ(p.page->lightRecord(), before);

    // Switching the siren on asks first; a cancel sends nothing.
    {
        // The answerer has to be in place before the call, which returns only when the question
        // has been answered. Each block ends its life, so the next one meets a fresh dialog.
        clienttest::ModalAnswerer cancel([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, false); });
        p.page->setAudioAlarmResp(true);
        EXPECT_EQ(cancel.seen(), 1);
    }
    EXPECT_FALSE(data().value("audioAlarm_switch").toBool());
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        p.page->setAudioAlarmResp(true);
        EXPECT_EQ(yes.seen(), 1);
    }
    EXPECT_TRUE(data().value("audioAlarm_switch").toBool());
    EXPECT_EQ(data().value("operation_type").toString(), QStringLiteral("AudioAlarm"));
    p.page->setAudioAlarmResp(false); // switching off never asks
    EXPECT_FALSE(data().value("audioAlarm_switch").toBool());

    // Alarm reports: the whole trailing number names the channel (1 is "CH2").
    struct Report {
        const char* channel;
        bool applies;
    };
    // The channel numbers in the names count from 1, so the selected channel 1 is "CH2". "CH12"
    // ends in the same digit and must still not apply; "IP_CH2" has a prefix and must.
    for (const Report& r : {Report{"CH12", false}, Report{"IP_CH2", true}, Report{"CH3", false}}) {
        SCOPED_TRACE(r.channel);
        // Switched off before each report, since all of them carry a light that is on and an
        // earlier match would otherwise still show.
        light->setChecked(false);
        const QString text = QStringLiteral(R"({"result":"success","data":{"alarm_list":[{"channel_alarm":[)"
                                            R"({"channel":"%1","Floodlight_AudioAlarm":{"floodlight_switch":true,)"
                                            R"("audioAlarm_switch":false,"redBlueLight_switch":false}}]}]}})")
                                 .arg(QLatin1String(r.channel));
        p.page->analysisHttpAlaram(QJsonDocument::fromJson(text.toUtf8()).object());
        EXPECT_EQ(light->isChecked(), r.applies);
    }

    // A device report for the selected channel sets the three buttons.
    p.page->OnUpdateFloodLightBtnStaus(json(R"({"chn":1,"FloodLightMode":0,"AudioAlarmSwitch":1,"RedBlueLightSwitch":1})"));
    // In these reports "chn" counts from 0, unlike the names above, and the switches are numbers:
    // mode 0 is off.
    EXPECT_FALSE(light->isChecked());
    EXPECT_TRUE(buzzer->isChecked());
    p.page->OnUpdateFloodLightBtnStaus(json(R"({"chn":4,"FloodLightMode":1})"));
    EXPECT_FALSE(light->isChecked()) << "another channel's report";

    // Another channel selected: its predecessor's record is not sent for it.
    ASSERT_FALSE(p.page->lightRecord().isEmpty());
    tile->setChannel(ch.all.at(2), false);
    p.page->doCurVideoStatusChanged(tile);
    EXPECT_TRUE(p.page->lightRecord().isEmpty());
}

TEST_F(PageTest, TheLayoutPickersEditEntryMakesAUserLayoutThatTheGridTakes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is static, so the editor writes into the temporary folder and leaves the user's own
    // layouts alone. It has to be set before the page and the editor use it.
    ztcustomcutwidget::s_filePath = dir.filePath(QStringLiteral("screen.xml"));
    Channels ch(1, 1);
    Page p;
    // This page is really shown, because the picker's isVisible() below needs a visible window and
    // not only the wish to be visible.
    p.page->show();
    p.find<QAbstractButton>("m_pBtnLayout")->click();
    ZTVideoScreenLayoutMenu* menu = p.page->layoutMenu();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_FALSE(menu->m_pBtnEdit->isHidden());

    // In the editor: add "A1" (the name dialog answered in its own turn),
    // merge the top-left 2 x 2 cells of the 3 x 3 grid, close.
    clienttest::ModalAnswerer answer([](Dialog_Base* frame, QWidget* content) {
        // Serves two dialogs: the editor opens first, and the name dialog comes up on top of it
        // after the add button. The type of the content tells which one is asking.
        if (auto* name = qobject_cast<ZTAddCustomLayout*>(content)) {
            name->findChild<QLineEdit*>(QStringLiteral("LayName"))->setText(QStringLiteral("A1"));
            name->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
            return;
        }
        auto* editor = qobject_cast<ztcustomcutwidget*>(content);
        ASSERT_TRUE(editor);
        // The add button opens another modal dialog, so the click is put off until this answer has
        // returned and the answerer is free for the second one. With the frame as context the call
        // is dropped if the dialog is already gone.
        QTimer::singleShot(0, frame, [frame, editor] {
            editor->findChild<QPushButton*>(QStringLiteral("addBtn"))->click();
            ztCustomScreen* canvas = editor->canvas();
            // A press in the middle of cell (0,0) and a release in the middle of (1,1) mark the
            // block of four cells that the merge button joins.
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier,
                              ztCustomScreen::cellRect(0, 0, 3, 3).center());
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier,
                                ztCustomScreen::cellRect(1, 1, 3, 3).center());
            editor->findChild<QPushButton*>(QStringLiteral("mergebtn"))->click();
            // Closes the editor, which lets the click on the edit button below return.
            frame->reject();
        });
    });
    menu->m_pBtnEdit->click();
    EXPECT_EQ(answer.titles(), QStringList({LoadStringFromID(1284), LoadStringFromID(1286)}));
    ASSERT_EQ(ztcustomcutwidget::m_CustomWidgets.size(), 1);
    QFile file(ztcustomcutwidget::s_filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<screenName name=\"A1\" row=\"3\" colum=\"3\">")) << text.constData();

    // The picker offers it; picking it gives the grid its six windows.
    p.find<QAbstractButton>("m_pBtnLayout")->click();
    // The first of the buttons for user layouts; the picker keeps them hidden until a layout
    // exists.
    QToolButton* custom = menu->customButtons().at(0);
    ASSERT_FALSE(custom->isHidden());
    EXPECT_EQ(custom->text(), QStringLiteral("A1"));
    custom->click();
    // Index 21 is the place of the first user layout. Of its nine cells the merged block takes
    // four for one window, so 9 - 3 = 6 windows result.
    EXPECT_EQ(p.page->curLayoutIndex(), 21);
    EXPECT_EQ(p.grid()->videoList().size(), 6);
    MainViewStatus status;
    p.page->getLastStatus(status);
    EXPECT_EQ(status.screenIndex, 21);

    // List and path are static. They are emptied while the temporary folder still exists, so that
    // later tests start without this layout and do not point at a deleted file.
    qDeleteAll(ztcustomcutwidget::m_CustomWidgets);
    ztcustomcutwidget::m_CustomWidgets.clear();
    ztcustomcutwidget::s_filePath.clear();
}

TEST_F(PageTest, PlaybackFromTheTreeHandsTheGroupToThePlaybackPage)
{
    Channels ch(2, 2);
    Page p;
    auto* tree = p.find<PreviewTree>("m_pGroupTree");
    // The shell's own main window; the registry takes one for the process.
    static MainWindow* main = [] {
        auto* w = new MainWindow;
        Model_ServiceLocator::setMainWnd(w);
        return w;
    }();
    ASSERT_EQ(Model_ServiceLocator::getMainWnd(), main);
    main->resize(1400, 900);
    main->show();
    // Hides the window on every way out of the test, since the window itself lives on. A local
    // structure may use "main" without a capture because it is static.
    struct Hide {
        ~Hide() { main->hide(); }
    } hide;
    // No playback page may exist yet, or the first step could not show that the tree's command
    // creates it.
    ASSERT_FALSE(main->isPageExist(QStringLiteral("Remote_PlayBack")));
    struct Step {
        const char* name;
        ztItemData* node;
        // The lists are cumulative: the group of step 1 is still in the list of step 3. The
        // channel of step 2 adds nothing, so its list is the same as before.
        QList<int> groupsHanded; // indexes into ch.groups, in order so far
    };
    const Step steps[] = {
        {"a group opens the page with it", ch.groups.at(0), {0}},
        {"a channel brings the page up without a group", ch.all.at(3), {0}},
        {"another group goes to the same page", ch.groups.at(1), {0, 1}},
    };
    Widget_Playback* playback = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tree->setCurrentIndex(p.treeIndex(s.node));
        // The action works on the tree's current node, so the node is set first.
        tree->m_pPlayback->trigger();
        auto* page = qobject_cast<Widget_Playback*>(main->isPageExist(QStringLiteral("Remote_PlayBack")));
        ASSERT_TRUE(page);
        // In the first round there is no page to compare with; from the second on it has to be the
        // same object.
        if (playback) {
            EXPECT_EQ(page, playback) << "one playback page";
        }
        playback = page;
        QList<ztItemData*> expected;
        for (int g : s.groupsHanded)
            expected << ch.groups.at(g);
        EXPECT_EQ(page->m_openedGroups, expected);
        EXPECT_TRUE(page->isVisible()) << "the playback page is the current one";
    }
}
