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
#include "model_servicelocator.h"
#include "previewdevlist.h"
#include "previewtree.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "sstoolbutton.h"
#include "widget_status.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztpreview.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreen.h"
#include "ztvideoscreenlayout.h"
#include "ztvolumewidget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <memory>

using gridtest::Channels;

namespace {

class PageTest : public ::testing::Test
{
protected:
    ~PageTest() override
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTPreview::s_streamType = 1;
        PreviewVideo::s_mainStreamNum = 0;
    }
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    zt_fake::FakeDevices services;
    zt_fake::PopupSpy popups;
};

struct Page {
    Page()
    {
        page = std::make_unique<ZTPreview>(nullptr);
        page->resize(1375, 754);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return page->findChild<T*>(QLatin1String(name));
    }
    ZTVideoScreen* grid() const { return page->videoScreen(); }
    // The stream row's buttons share one style name: main, sub, mobile.
    QAbstractButton* streamButton(int type) const
    {
        return find("frame")->findChildren<QAbstractButton*>(QStringLiteral("streamBtn")).value(type);
    }
    int tileOf(ztChannelData* c) const
    {
        const auto& list = grid()->videoList();
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->channel() == c)
                return i;
        return -1;
    }
    QModelIndex treeIndex(ztItemData* node) const
    {
        return page->treeProxy()->mapFromSource(Model_ServiceLocator::getGroupModel()->getModelIndex(node));
    }
    std::unique_ptr<ZTPreview> page;
};

void pressReturn(QWidget* w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Marks a bound tile as playing, as a running stream would.
void markPlaying(PreviewVideoFrame* tile)
{
    tile->video()->m_bPlaying = true;
}

} // namespace

TEST_F(PageTest, ControlsFollowTheLoginMode)
{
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
        if (r.loginType == 1)
            zt_fake::installDevLoginDevice({});
        Model_ServiceLocator::zt_nLoginType = r.loginType;
        Page p;
        for (const QString& n : r.shown) {
            QWidget* w = p.page->findChild<QWidget*>(n);
            ASSERT_TRUE(w) << n.toStdString();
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
        EXPECT_EQ(p.page->curLayoutIndex(), 1);
        EXPECT_EQ(p.grid()->currentLayout()->count(), 4);
        // What a person sees: the tool bar's pictures are drawn (not the bar's
        // plain background) and the grid shows its four tiles.
        const QImage shot = p.page->grab().toImage();
        shot.save(clienttest::outputDir() + QStringLiteral("/live-page-%1.png").arg(r.loginType));
        for (const char* name : {"m_pBtnStopAll", "m_pBtnLayout", "m_pBtnFullScreen"}) {
            QWidget* b = p.find(name);
            const QRect area(b->mapTo(p.page.get(), QPoint(0, 0)), b->size());
            const QColor plain = shot.pixelColor(area.topLeft() + QPoint(1, 1));
            int drawn = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    drawn += shot.pixelColor(x, y) != plain;
            EXPECT_GT(drawn, 40) << name << " shows its picture";
        }
        Model_ServiceLocator::zt_nLoginType = 0;
    }
}

TEST_F(PageTest, LayoutRequestsByWindowCount)
{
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
        p.page->switchScreenLayout(3);
        emit p.grid()->ChangeScreenLayoutRequest(r.windows);
        EXPECT_EQ(p.page->curLayoutIndex(), r.layout < 0 ? 3 : r.layout);
        Model_ServiceLocator::zt_nLoginType = 0;
    }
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
    p.page->switchScreenLayout(1);
    p.grid()->videoList().at(11)->setChannel(ch.all.at(0), false);
    auto* edit = p.find<QLineEdit>("m_pEditPage");
    edit->setText(QStringLiteral("0"));
    pressReturn(p.page.get());
    EXPECT_TRUE(popups.showedText(195));
    EXPECT_EQ(p.grid()->beginIndex(), 0);
    popups.clear();
    edit->setText(QStringLiteral("3"));
    pressReturn(p.page.get());
    EXPECT_EQ(popups.count(), 0);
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
    p.page->OnTreeItemDbClick(p.treeIndex(ch.groups.at(0)));
    p.page->OnTreeItemDbClick(p.treeIndex(ch.top));
    EXPECT_TRUE(p.grid()->isAllPreviewStop()) << "a group or the top does nothing";

    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(0)));
    EXPECT_EQ(p.tileOf(ch.all.at(0)), 0) << "the first free tile" << popups.lastText().toStdString() << " idx " << p.treeIndex(ch.all.at(0)).isValid() << " tiles " << p.grid()->videoList().size();
    p.grid()->setSelectedVideo(nullptr);
    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(1)));
    EXPECT_EQ(p.tileOf(ch.all.at(1)), 1) << "the next free tile";

    // A playing channel: its tile (selected by the preceding click) is
    // maximised, then restored.
    markPlaying(p.grid()->videoList().at(0));
    p.page->syncCurrentVideo(p.treeIndex(ch.all.at(0)));
    EXPECT_EQ(p.grid()->curVideo(), p.grid()->videoList().at(0));
    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(0)));
    EXPECT_TRUE(p.grid()->isMaximised());
    EXPECT_EQ(p.tileOf(ch.all.at(0)), 0) << "not opened a second time";
    p.page->OnTreeItemDbClick(p.treeIndex(ch.all.at(0)));
    EXPECT_FALSE(p.grid()->isMaximised());
    p.grid()->videoList().at(0)->video()->m_bPlaying = false;
}

TEST_F(PageTest, TheFilterMatchesFixedTextWithoutCase)
{
    Channels ch(2, 2);
    Page p;
    auto* edit = p.find<QLineEdit>("m_FilterEdit");
    QAction* search = edit->findChild<QAction*>(QStringLiteral("searchAction"));
    ASSERT_TRUE(search);
    edit->setText(QStringLiteral("d1 c2"));
    EXPECT_TRUE(p.page->treeProxy()->regExp().isEmpty()) << "typing alone does not filter";
    search->trigger();
    QRegExp re = p.page->treeProxy()->regExp();
    EXPECT_EQ(re.caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(re.patternSyntax(), QRegExp::FixedString);
    EXPECT_NE(re.indexIn(QStringLiteral("D1 C2")), -1);
    EXPECT_EQ(re.indexIn(QStringLiteral("D1 C1")), -1);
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
        c->m_streamType = 1;
        rows += QStringLiteral("INSERT INTO TGroupChannel(ID,Name,GroupID,DeviceID,NO,StreamType,Reserve2) "
                               "VALUES(%1,'%2',%3,1,%4,1,0);")
                    .arg(c->m_id)
                    .arg(c->itemName())
                    .arg(c->m_groupId)
                    .arg(c->m_chNo);
    }
    zt_fake::ClientDatabases::flush();
    int rc = 0;
    db.sqlcipher(rows, &rc);
    ASSERT_EQ(rc, 0);
    Page p;
    auto streamOf = [&](ztChannelData* c) {
        zt_fake::ClientDatabases::flush();
        return db.sqlcipher(QStringLiteral("SELECT StreamType FROM TGroupChannel WHERE ID=%1;").arg(c->m_id)).trimmed();
    };
    // One channel, through the tree's current node.
    p.page->findChild<PreviewTree*>(QStringLiteral("m_pGroupTree"))->setCurrentIndex(p.treeIndex(ch.all.at(0)));
    p.page->mainStream();
    EXPECT_EQ(ch.all.at(0)->m_streamType, 0);
    EXPECT_EQ(streamOf(ch.all.at(0)), QStringLiteral("0"));
    EXPECT_EQ(streamOf(ch.all.at(1)), QStringLiteral("1"));
    // The whole group; a group command on a channel node does nothing.
    p.page->subStreamAll();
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
    ASSERT_EQ(rc, 0);
    popups.clear();
    p.page->subStream(ch.all.at(2));
    EXPECT_EQ(ch.all.at(2)->m_streamType, 0);
    EXPECT_TRUE(popups.showedText(242));
    p.page->mobileStream(ch.all.at(2));
    EXPECT_TRUE(popups.showedText(239));
    EXPECT_EQ(streamOf(ch.all.at(2)), QStringLiteral("0"));
}

TEST_F(PageTest, TheRestoreFallsBackToTheStartLayoutForUnknownNumbers)
{
    Channels ch(1, 2);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    struct Row {
        int saved;
        int layout;
    };
    for (const Row& r : {Row{10, 10}, Row{-1, 1}, Row{19, 1}, Row{100000, 1}}) {
        SCOPED_TRACE(r.saved);
        Page p;
        MainViewStatus s;
        s.screenIndex = r.saved;
        StreamStatus e;
        e.groupChannelID = qint64(ch.all.at(1)->m_id);
        e.videoIndex = 2;
        s.streams << e;
        p.page->restoreLastStatus(s);
        EXPECT_EQ(p.page->curLayoutIndex(), r.layout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.grid()->isRestorePending(); }, 10000));
        EXPECT_EQ(p.tileOf(ch.all.at(1)), 2);
        MainViewStatus back;
        p.page->getLastStatus(back);
        EXPECT_EQ(back.screenIndex, r.layout);
        ASSERT_EQ(back.streams.size(), 1);
        EXPECT_EQ(back.streams.at(0).videoIndex, 2);
    }
}

TEST_F(PageTest, DeviceLoginStreamButtonsFollowTheMainStreamLimit)
{
    DeviceIteminfo* d = zt_fake::installDevLoginDevice({});
    d->m_LimitMainStream = true;
    d->m_MainStreamLimit = 4;
    d->m_ChannelNum = 2;
    for (int i = 0; i < 2; ++i) {
        auto* c = new ztChannelData(d);
        c->m_deviceId = quint64(d->m_ID);
        c->m_chNo = i;
        d->m_Channels << c;
    }
    struct Cleanup {
        DeviceIteminfo* d;
        ~Cleanup()
        {
            qDeleteAll(d->m_Channels);
            d->m_Channels.clear();
            d->m_ChannelNum = 0;
            d->m_LimitMainStream = false;
        }
    } cleanup{d};
    Model_ServiceLocator::zt_nLoginType = 1;
    Page p;
    EXPECT_EQ(p.find<PreviewDevList>("m_pListCh")->count(), 2);
    QAbstractButton* mainBtn = p.streamButton(0);
    ASSERT_TRUE(mainBtn);
    struct Row {
        int layout;
        bool mainEnabled;
    };
    for (const Row& r : {Row{0, true}, Row{1, true}, Row{4, false}, Row{2, false}, Row{1, true}, Row{16, false}}) {
        SCOPED_TRACE(r.layout);
        p.page->switchScreenLayout(r.layout);
        EXPECT_EQ(mainBtn->isEnabled(), r.mainEnabled);
        p.page->UpdateStreamBtnStatusRsp(false);
        EXPECT_EQ(mainBtn->isEnabled(), r.mainEnabled) << "after restoring a maximised tile";
    }
    // The refusal at or above the limit (the count may pass it).
    for (int open : {3, 4, 6}) {
        SCOPED_TRACE(open);
        PreviewVideo::s_mainStreamNum = open;
        popups.clear();
        d->m_Channels.value(0)->m_streamType = 1;
        p.page->findChild<PreviewDevList*>(QStringLiteral("m_pListCh"))->setCurrentRow(0);
        p.page->mainStream();
        EXPECT_EQ(popups.showedText(284), open >= 4);
        EXPECT_EQ(d->m_Channels.value(0)->m_streamType, open >= 4 ? 1 : 0);
    }
    PreviewVideo::s_mainStreamNum = 0;

    // A relay report disables the main button, and its end enables it.
    emit d->setRelayModeStream(true);
    EXPECT_FALSE(mainBtn->isEnabled());
    emit d->setRelayModeStream(false);
    EXPECT_TRUE(mainBtn->isEnabled());

    // The buttons set the grid's stream type.
    mainBtn->click();
    EXPECT_EQ(ZTPreview::s_streamType, 0);
    EXPECT_TRUE(mainBtn->isChecked());
    p.streamButton(1)->click();
    EXPECT_EQ(ZTPreview::s_streamType, 1);
    EXPECT_FALSE(mainBtn->isChecked()) << "one exclusive group";
}

TEST_F(PageTest, TheSoundButtonNeedsAChannelAndTheAudioRight)
{
    Channels ch(1, 1);
    ch.all.at(0)->m_nPreviewStatus = 1;
    Page p;
    auto* volume = p.find<ZtVolumeWidget>("m_volWid");
    p.page->doSoundButtonClicked();
    EXPECT_EQ(popups.count(), 0) << "no window: nothing";
    EXPECT_TRUE(volume->isHidden());
    p.grid()->videoList().at(0)->setChannel(ch.all.at(0), false);
    p.grid()->setSelectedVideo(p.grid()->videoList().at(0));
    EXPECT_TRUE(p.find<QAbstractButton>("m_pBtnVolume")->isEnabled());
    ch.devices.at(0)->m_pParamWrap = new ZTDevParamWrap(ch.devices.at(0));
    p.page->doSoundButtonClicked();
    EXPECT_TRUE(popups.showedText(183)) << "a device without audio";
    EXPECT_TRUE(volume->isHidden());
    // setSoundResp without a selected channel changes nothing.
    p.grid()->setSelectedVideo(nullptr);
    p.page->setSoundResp(true);
    EXPECT_FALSE(p.find<QAbstractButton>("m_pBtnVolume")->isEnabled());
    delete ch.devices.at(0)->m_pParamWrap;
    ch.devices.at(0)->m_pParamWrap = nullptr;
}
