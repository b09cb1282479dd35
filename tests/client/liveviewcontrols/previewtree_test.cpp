// The live channel tree: digital device and channel tables, menu enabling,
// the drag payload, and the page's filter proxy.
#include "controls_env.h"
#include "grid_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "digitalchannel.h"
#include "model_servicelocator.h"
#include "previewtree.h"
#include "previewvideo.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztpopmenuwidget.h"
#include "ztpreview.h"
#include "ztpreviewmodeldelege.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreen.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <memory>

using controlstest::ControlsTest;

// Table checks of the two free functions that tell digital from analog, first for a whole device
// and then for one channel of it.
TEST(DigitalChannels, DevicesAndChannels)
{
    struct Dev {
        int type;
        unsigned channels, analog;
        bool digital;
    };
    // Type 0 is digital only when it has more channels than analog inputs: 12 against 8 is, 8
    // against 8 is not. Types 3 and 4 are digital here even with equal counts, and no channels at
    // all gives false.
    const Dev devs[] = {
        {0, 8, 8, false}, {0, 12, 8, true}, {3, 8, 8, true}, {4, 1, 1, true}, {1, 4, 4, false}, {0, 0, 0, false},
    };
    for (const Dev& d : devs)
        EXPECT_EQ(IsDigtalDev(d.type, d.channels, d.analog), d.digital) << d.type << " " << d.channels << "/" << d.analog;

    struct Ch {
        int type;
        unsigned channels, analog;
        uint64_t channel;
        bool digital;
    };
    // Channel numbers count from 0 and the analog inputs come first: with 12 channels and 8
    // analog, number 7 is analog and number 8 is the first digital one. Number 8 of an 8-channel
    // device lies outside and is not digital. In the type 4 row the only channel is analog,
    // although the device counts as digital above.
    const Ch chs[] = {
        {0, 12, 8, 7, false}, {0, 12, 8, 8, true}, {0, 8, 8, 8, false}, {3, 8, 0, 0, true}, {4, 1, 1, 0, false},
        {3, 16, 4, 3, false}, {3, 16, 4, 15, true},
    };
    for (const Ch& c : chs)
        EXPECT_EQ(IsDigtalChannel(c.type, c.channels, c.analog, c.channel), c.digital)
            << c.type << " " << c.channels << "/" << c.analog << " ch " << c.channel;
}

namespace {

// The tree of one top group with two recorders of four channels each, shown
// through the page's proxy.
class PreviewTreeTest : public ControlsTest
{
protected:
    // Builds the chain from the bottom up: nodes in the group model, the proxy over that model,
    // the tree over the proxy. The cases then change the nodes directly and ask the tree to
    // prepare a menu.
    void SetUp() override
    {
        channels = std::make_unique<gridtest::Channels>(2, 4);
        // Groups and channels are marked online because the menus refuse offline ones; a case that
        // tests the refusal switches one off itself.
        for (ztGroupData* g : channels->groups)
            g->m_nOffline = 0;
        for (ztChannelData* c : channels->all)
            c->m_bOnline = true;
        nvr = channels->devices.at(0);
        nvr->m_DevType = 3;
        nvr->m_ChannelNum = 4;
        proxy = std::make_unique<ztTreeModelProxy>(true);
        proxy->setRexType(1);
        proxy->setSourceModel(Model_ServiceLocator::getGroupModel());
        tree = std::make_unique<PreviewTree>();
        tree->setProxyModel(proxy.get());
        tree->resize(300, 400);
        tree->show();
        // Rows below a collapsed parent have no visible rectangle, and the drag and right-click
        // cases need one for every node they use.
        tree->expandAll();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }
    // The static talk switch goes back to its default for later tests. The tree is released before
    // the proxy because it was given only a raw pointer to it.
    void TearDown() override
    {
        PreviewTree::s_bDevTalkAvailable = true;
        tree.reset();
        proxy.reset();
        ControlsTest::TearDown();
    }
    // The channels lie device after device, four each: ch(1, 2) is entry 6.
    ztChannelData* ch(int device, int n) const { return channels->all.at(device * 4 + n); }
    // Nodes belong to the source model, but the view knows only proxy indexes, so each lookup is
    // mapped through the proxy. A node that is filtered out would give an invalid index.
    QModelIndex viewIndexOf(ztItemData* node) const
    {
        return proxy->mapFromSource(Model_ServiceLocator::getGroupModel()->indexFromObject(node));
    }
    // "main sub mobile" of the visible entries, each with (off) when disabled.
    static QString entries(const QList<QAction*>& actions, const QStringList& names)
    {
        QStringList out;
        for (int i = 0; i < actions.size(); ++i)
            if (actions.at(i)->isVisible())
                out << names.at(i) + (actions.at(i)->isEnabled() ? "" : "(off)");
        return out.join(' ');
    }
    QString channelEntries() const
    {
        return entries({tree->m_pMainStream, tree->m_pSubStream, tree->m_pMobileStream}, {"main", "sub", "mobile"});
    }

    // Each member depends on the one before it, and members are destroyed in reverse order.
    std::unique_ptr<gridtest::Channels> channels;
    std::unique_ptr<ztTreeModelProxy> proxy;
    std::unique_ptr<PreviewTree> tree;
    DeviceIteminfo* nvr = nullptr;
};

} // namespace

TEST_F(PreviewTreeTest, GroupStreamEntriesByStreamCountsAndBatteries)
{
    // Streams are given per channel, and battery lists the channel numbers that are battery
    // cameras. Main for all is disabled once every channel is on main.
    struct Row {
        const char* what;
        QList<int> streams;
        QList<int> battery;
        const char* expected;
    };
    // Battery cameras are left out of the count for sub: with one battery among four, three
    // channels on sub already disable the entry. In the fifth row two channels remain and only one
    // is on sub, so it stays enabled. A channel on mobile counts as neither main nor sub, so the
    // last row keeps both entries enabled.
    const Row rows[] = {
        {"all four on main", {0, 0, 0, 0}, {}, "mainall(off) suball"},
        {"one battery camera on main, three on sub", {0, 1, 1, 1}, {0}, "mainall suball(off)"},
        {"all on sub", {1, 1, 1, 1}, {}, "mainall suball(off)"},
        {"two and two", {0, 0, 1, 1}, {}, "mainall suball"},
        {"two batteries, one on sub, one mobile", {0, 0, 1, 2}, {0, 1}, "mainall suball"},
        {"three on sub and one mobile", {1, 1, 1, 2}, {}, "mainall suball"},
    };
    for (const Row& r : rows) {
        // Battery flags of the previous row must not leak into this one.
        controlstest::clearCaps(nvr);
        for (int i = 0; i < 4; ++i) {
            ch(0, i)->m_streamType = r.streams.at(i);
            controlstest::capsOf(nvr, i)->batteryPowered = r.battery.contains(i) ? 1 : 0;
        }
        ASSERT_TRUE(tree->prepareGroupMenu(channels->groups.at(0))) << r.what;
        EXPECT_EQ(entries({tree->m_pMainStreamAll, tree->m_pSubStreamAll}, {"mainall", "suball"}),
                  QString::fromLatin1(r.expected))
            << r.what;
        // Opening and closing all stay possible whatever the streams are.
        EXPECT_TRUE(tree->m_pOpenAll->isEnabled() && tree->m_pCloseAll->isEnabled()) << r.what;
    }
}

TEST_F(PreviewTreeTest, GroupsWithoutMenu)
{
    EXPECT_FALSE(tree->prepareGroupMenu(channels->top)) << "the top group";
    // The group stays offline for the right-click further down as well.
    channels->groups.at(1)->m_nOffline = 1;
    EXPECT_FALSE(tree->prepareGroupMenu(channels->groups.at(1))) << "an offline device's group";

    // A right-click there opens nothing; on an online group it opens the
    // group menu on that item.
    auto rightClick = [&](ztItemData* node) {
        // The event goes to the viewport, in whose coordinates visualRect answers. sendEvent
        // delivers it before returning, so the menus can be checked straight afterwards.
        const QRect r = tree->visualRect(viewIndexOf(node));
        QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), tree->viewport()->mapToGlobal(r.center()));
        QCoreApplication::sendEvent(tree->viewport(), &e);
    };
    rightClick(channels->groups.at(1));
    EXPECT_FALSE(tree->groupMenu()->isVisible());
    rightClick(channels->groups.at(0));
    EXPECT_TRUE(tree->groupMenu()->isVisible());
    EXPECT_EQ(tree->nodeAt(tree->currentIndex()), channels->groups.at(0)) << "the item under the menu is current";
    // The open menu is hidden so that the next check starts with none on screen.
    tree->groupMenu()->hide();
    // Only this channel goes offline; its group stays online, so the refusal is the channel's own.
    ch(0, 1)->m_bOnline = false;
    rightClick(ch(0, 1));
    EXPECT_FALSE(tree->channelMenu()->isVisible()) << "an offline channel";
    rightClick(ch(0, 2));
    EXPECT_TRUE(tree->channelMenu()->isVisible());
    tree->channelMenu()->hide();
}

TEST_F(PreviewTreeTest, GroupMenuEntriesAndTexts)
{
    const QList<QAction*> actions = tree->groupMenu()->actions();
    QStringList texts;
    // actions() also returns hidden entries, so this compares the full order. Separators become
    // "-" to check the grouping as well.
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    auto t = [](int n) { return LoadStringFromID(n); };
    EXPECT_EQ(texts, QStringList({t(234), t(235), "-", t(163), t(43), "-", t(216), t(266), "-", t(1285)}));
    EXPECT_FALSE(tree->m_pRefreshChName->isVisible()) << "hidden until a menu opens on a logged-in device";
    EXPECT_FALSE(tree->m_pUsbControl->isVisible()) << "only the USB edition offers it";
    // Compared by pointer: these three actions in this order and nothing else.
    EXPECT_EQ(tree->channelMenu()->actions(), QList<QAction*>({tree->m_pMainStream, tree->m_pSubStream, tree->m_pMobileStream}));
    EXPECT_EQ(tree->m_pMainStream->text(), t(238));
    EXPECT_EQ(tree->m_pSubStream->text(), t(243));
    EXPECT_EQ(tree->m_pMobileStream->text(), t(240));
    EXPECT_EQ(tree->iconSize(), QSize(21, 21));
    EXPECT_NE(qobject_cast<ZTPreviewModelDelege*>(tree->itemDelegate()), nullptr);
}

TEST_F(PreviewTreeTest, DeviceTalkEntryFollowsTheTalksOpen)
{
    PreviewTree::s_bDevTalkAvailable = true;
    ztGroupData* group = channels->groups.at(0);
    // The entry is hidden without support on the device. This device's own talk wins over the
    // others and gives text 273, enabled; otherwise any open talk leaves text 266 disabled.
    struct Row {
        const char* what;
        bool supported;
        bool mine, windowTalk, otherDevice;
        const char* expected; // "" hidden
    };
    const Row rows[] = {
        {"no device talk on the device", false, false, false, false, ""},
        {"no talk open", true, false, false, false, "266"},
        {"a window talks", true, false, true, false, "266(off)"},
        {"another device talks", true, false, false, true, "266(off)"},
        {"this device talks while a window talks", true, true, true, true, "273"},
    };
    // Only its address is used: m_pDevTalk has to be non-null for the device to count as talking.
    int dummy = 0;
    for (const Row& r : rows) {
        nvr->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("DualtalkShowTag"), r.supported ? 1 : 0);
        // This bit is set in every row, so it is not what tells the rows apart.
        controlstest::setLoginBit(nvr, "UserSetRight", 9);
        nvr->m_pDevTalk = r.mine ? &dummy : nullptr;
        PreviewVideo::m_nOpenTalk = r.windowTalk ? 1 : 0;
        // This flag is also on when the talk is this device's own, so the menu needs m_pDevTalk to
        // tell the two cases apart.
        ZTPreview::s_bOpenDevTalk = r.otherDevice || r.mine;
        ASSERT_TRUE(tree->prepareGroupMenu(group)) << r.what;
        QString got;
        if (tree->m_pDevTalk->isVisible())
            got = tree->m_pDevTalk->text() == LoadStringFromID(273) ? "273" : "266";
        if (!got.isEmpty() && !tree->m_pDevTalk->isEnabled())
            got += "(off)";
        EXPECT_EQ(got, QString::fromLatin1(r.expected)) << r.what << " text " << tree->m_pDevTalk->text().toStdString();
    }
    // The pointer leads to a local variable and must not outlive it.
    nvr->m_pDevTalk = nullptr;

    // Switched off, the entry stays hidden.
    PreviewTree::s_bDevTalkAvailable = false;
    // The last row left the device with talk support, so the entry would be shown here if the
    // switch did not hide it.
    ASSERT_TRUE(tree->prepareGroupMenu(group));
    EXPECT_FALSE(tree->m_pDevTalk->isVisible());
    PreviewTree::s_bDevTalkAvailable = true;
}

TEST_F(PreviewTreeTest, UsbAnswerEnablesTheEntryWithItsText)
{
    // The edition that offers the entry.
    Model_ServiceLocator::getSettings()->editionUsbControl = true;
    // The edition switch is read while the tree is built, so the tree from SetUp lacks the entry
    // and a new one is made. The switch can go off again right after that, and the entry remains.
    tree = std::make_unique<PreviewTree>();
    tree->setProxyModel(proxy.get());
    Model_ServiceLocator::getSettings()->editionUsbControl = false;
    EXPECT_TRUE(tree->groupMenu()->actions().contains(tree->m_pUsbControl));
    ASSERT_TRUE(tree->prepareGroupMenu(channels->groups.at(0)));
    EXPECT_FALSE(tree->m_pUsbControl->isEnabled()) << "disabled until the device answers";
    emit nvr->ParseUsbJsonData(true);
    EXPECT_FALSE(tree->m_pUsbControl->isEnabled()) << "not asked: a device without a facade sends no query";
    // The handler is called directly in place of a device's answer. It enables the entry, and its
    // argument picks the text: 1258 for true, 1257 for false.
    tree->onUsbState(true);
    EXPECT_TRUE(tree->m_pUsbControl->isEnabled());
    EXPECT_TRUE(tree->usbState());
    EXPECT_EQ(tree->m_pUsbControl->text(), LoadStringFromID(1258));
    tree->onUsbState(false);
    EXPECT_EQ(tree->m_pUsbControl->text(), LoadStringFromID(1257));
    // The entry was enabled by the answers above; preparing the menu again must drop that state
    // until a new answer comes.
    ASSERT_TRUE(tree->prepareGroupMenu(channels->groups.at(0)));
    EXPECT_FALSE(tree->m_pUsbControl->isEnabled()) << "every opening asks again";
}

TEST_F(PreviewTreeTest, ChannelStreamEntries)
{
    // Each row describes the device, one channel of it and that channel's stream. streamAfter is
    // separate because preparing the menu can move a channel to another stream.
    struct Row {
        const char* what;
        int vendor;
        int devType, channelCount, analog;
        int number;
        bool mobileAbility, battery;
        int stream;
        const char* expected;
        int streamAfter;
    };
    // Mobile needs the ability and a digital channel. In the hybrid recorder with 4 channels and 2
    // analog inputs, number 1 is analog and gets no mobile entry, while number 2 is the first
    // digital one and does. Vendor 3 loses the entry in spite of the ability. The battery camera
    // goes from stream 1 to 0 and is left with a disabled main entry.
    const Row rows[] = {
        {"main stream", 0, 3, 4, 0, 0, false, false, 0, "main(off) sub", 0},
        {"sub stream", 0, 3, 4, 0, 0, false, false, 1, "main sub(off)", 1},
        {"mobile-capable IP channel on sub", 0, 3, 4, 0, 1, true, false, 1, "main sub(off) mobile", 1},
        {"mobile stream", 0, 3, 4, 0, 1, true, false, 2, "main sub mobile(off)", 2},
        {"ONVIF device: never mobile", 3, 3, 4, 0, 1, true, false, 1, "main sub(off)", 1},
        {"analog channel of a hybrid recorder", 0, 0, 4, 2, 1, true, false, 1, "main sub(off)", 1},
        {"IP channel of a hybrid recorder", 0, 0, 4, 2, 2, true, false, 1, "main sub(off) mobile", 1},
        {"battery camera on sub: forced to main, no sub", 0, 3, 4, 0, 3, true, true, 1, "main(off)", 0},
    };
    for (const Row& r : rows) {
        nvr->m_FactoryType = VendorType(r.vendor);
        nvr->m_DevType = r.devType;
        nvr->m_ChannelNum = r.channelCount;
        nvr->m_AnalogNum = r.analog;
        // Type and counts are repeated in the parameter wrapper and the login answer, so that
        // every source the menu might read describes the same device.
        nvr->m_pParamWrap->m_nDevType = r.devType;
        nvr->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("ChannelNum"), r.channelCount);
        nvr->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("AnalogChNum"), r.analog);
        controlstest::clearCaps(nvr);
        controlstest::capsOf(nvr, 3);
        // The ability is set only where the row asks for it; clearing the capabilities above
        // removed what the previous row had set.
        if (r.mobileAbility)
            controlstest::setAbility(nvr, r.number, 2);
        controlstest::capsOf(nvr, r.number)->batteryPowered = r.battery ? 1 : 0;
        ztChannelData* c = ch(0, r.number);
        c->m_streamType = r.stream;
        ASSERT_TRUE(tree->prepareChannelMenu(c)) << r.what;
        EXPECT_EQ(channelEntries(), QString::fromLatin1(r.expected)) << r.what;
        EXPECT_EQ(c->m_streamType, r.streamAfter) << r.what;
    }
    // The second recorder was not touched by the table, so being offline is the one thing that
    // sets this channel apart.
    ch(1, 0)->m_bOnline = false;
    EXPECT_FALSE(tree->prepareChannelMenu(ch(1, 0))) << "offline";
}

TEST_F(PreviewTreeTest, DraggingAChannelOrAGroupCarriesItsTreeIndex)
{
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    const int start = QApplication::startDragDistance();

    // The distances test the limit: a move of exactly the start distance begins a drag, one pixel
    // less does not. The picture is 20 wide for a channel and 30 for a group.
    struct Row {
        const char* what;
        ztItemData* node;
        int distance;
        bool starts;
        int pictureWidth;
    };
    const Row rows[] = {
        {"a channel", ch(0, 2), start, true, 20},
        {"a group", channels->groups.at(1), start + 3, true, 30},
        {"shorter than the start distance", ch(0, 1), start - 1, false, 0},
    };
    for (const Row& r : rows) {
        const controlstest::DragSeen seen = controlstest::dragFrom(tree.get(), tree->visualRect(viewIndexOf(r.node)), r.distance);
        EXPECT_EQ(seen.started, r.starts) << r.what;
        // Without a drag there is no payload to read back.
        if (!r.starts)
            continue;
        EXPECT_EQ(seen.pictureWidth, r.pictureWidth) << r.what;
        // The grid reads the payload back as the tree model's own index.
        QMimeData mime;
        mime.setData(QStringLiteral("grouptree-drag"), seen.payload);
        EXPECT_EQ(seen.payload.size(), 24) << r.what;
        // The drag starts from a proxy index in the view, yet the payload must decode to an index
        // of the source model. Finding the same node again proves that the tree mapped it before
        // packing.
        const QModelIndex back = ZTVideoScreen::readTreeDragIndex(&mime, QStringLiteral("grouptree-drag"));
        EXPECT_EQ(model->objectPointFromIndex(back), r.node) << r.what;
    }
}

TEST_F(PreviewTreeTest, FilterMatchesFixedTextWithoutCase)
{
    // Collects the names of the rows that pass the filter, each parent before its children, by
    // walking the proxy rather than the model.
    auto shown = [&] {
        QStringList out;
        // The lambda calls itself, which needs a named std::function captured by reference.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int i = 0; i < proxy->rowCount(parent); ++i) {
                const QModelIndex idx = proxy->index(i, 0, parent);
                out << tree->nodeAt(idx)->itemName();
                walk(idx);
            }
        };
        walk(QModelIndex());
        return out;
    };
    const QStringList all = shown();
    // One top group, two recorders and eight channels make eleven rows.
    EXPECT_EQ(all.size(), 1 + 2 + 8) << all.join(',').toStdString();

    struct Row {
        const char* pattern;
        QStringList expected;
    };
    // A match keeps its ancestors visible: "d2 c3" also shows "NVR 2" and "All". It does not bring
    // its children along: "nvr 1" shows the recorder without channels. The top group stays even
    // when nothing matches, as the "." row shows.
    const Row rows[] = {
        {"d2 c3", {"All", "NVR 2", "D2 C3"}},
        {"nvr 1", {"All", "NVR 1"}},
        {"C1", {"All", "NVR 1", "D1 C1", "NVR 2", "D2 C1"}},
        {".", {"All"}},  // a fixed string: the dot matches only a dot
        {"", all},
    };
    for (const Row& r : rows) {
        // Each pattern replaces the one before it, so the empty pattern at the end must bring
        // every row back.
        proxy->setRegExp(QRegExp(QString::fromLatin1(r.pattern), Qt::CaseInsensitive, QRegExp::FixedString));
        proxy->update();
        EXPECT_EQ(shown(), r.expected) << r.pattern;
    }
}
