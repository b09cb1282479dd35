// The face-group check list (what it offers, its all-groups entry under
// real clicks, what it emits on hiding) and the face device tiles page (its
// tiles following the devices' states, double clicks, the slide to a
// device's face search page and back, a deleted device), also as the AI
// search page's fourth page.
#include "face_test_support.h"

#include "alarmgrpwidget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztfaceid.h"
#include "ztfaceidex.h"
#include "ztfacesearch.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QJsonObject groupObject(qint64 id, const char* name)
{
    return QJsonObject{{"Id", double(id)}, {"Name", QLatin1String(name)}};
}

QStringList entryTexts(const AlarmGrpWidget& w)
{
    QStringList out;
    for (QListWidgetItem* i : w.getItems())
        out << i->text();
    return out;
}

// A click on the entry's check box, or on its text, as the user makes it.
void clickEntry(QListWidget* list, int row, bool onBox)
{
    QListWidgetItem* item = list->item(row);
    const QRect rect = list->visualItemRect(item);
    QPoint at = rect.center();
    if (onBox) {
        QStyleOptionViewItem opt;
        opt.initFrom(list);
        opt.rect = rect;
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = item->text();
        at = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list).center();
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

Qt::CheckState stateOf(const AlarmGrpWidget& w, int row)
{
    return w.m_pListAlarmGrp->item(row)->checkState();
}

DeviceIteminfo* faceDevice(zt_fake::FakeDevices& devices, qint64 id, const char* name, bool online)
{
    zt_fake::DeviceSpec s;
    s.id = id;
    s.name = QLatin1String(name);
    s.face = true;
    s.faceGroups = zt_fake::standardFaceGroups();
    DeviceIteminfo* d = devices.addDevice(s);
    d->m_LoginStatus = online ? 1 : 0;
    return d;
}

// A double click on the tile as the user makes it.
void doubleClick(QWidget* tile)
{
    QTest::mouseDClick(tile, Qt::LeftButton, {}, tile->rect().center());
}

} // namespace

TEST(FaceGroupCheckList, OffersItsGroupsAndTheAllEntryFollowsTheClicks)
{
    modeltest::Registry r;
    const QMap<qint64, QJsonObject> groups{{1, groupObject(1, "Stranger")}, {2, groupObject(2, "Allow")},
                                           {3, groupObject(3, "Block")},   {4, groupObject(4, "Internal")},
                                           {7, groupObject(7, "Stranger")}, {8, groupObject(8, "stranger")}};
    const QString all = LoadStringFromID(230);
    struct Case {
        const char* name;
        bool filter, keep;
        QStringList offered;
    };
    const Case cases[] = {
        {"filtered", true, false, {all, "Allow", "Block", "stranger"}},
        {"kept", true, true, {all, "Stranger", "Allow", "Block", "Internal", "Stranger", "stranger"}},
        {"unfiltered", false, false, {all, "Stranger", "Allow", "Block", "Internal", "Stranger", "stranger"}},
    };
    AlarmGrpWidget w;
    EXPECT_EQ(entryTexts(w), QStringList{all});
    EXPECT_FALSE(w.m_pBtnUpdata->isVisibleTo(&w));
    EXPECT_EQ(w.m_pBtnUpdata->objectName(), QStringLiteral("updataBtn"));
    for (const Case& c : cases) {
        w.updateAlarmGrpItem(groups, c.filter, true, c.keep);
        EXPECT_EQ(entryTexts(w), c.offered) << c.name;
    }

    w.updateAlarmGrpItem(groups, true, false, false); // all, Allow 2, Block 3, stranger 8
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* list = w.m_pListAlarmGrp;
    clickEntry(list, 1, true);
    clickEntry(list, 2, true);
    EXPECT_EQ(stateOf(w, 0), Qt::Unchecked) << "one group left unchecked";
    clickEntry(list, 3, true);
    EXPECT_EQ(stateOf(w, 0), Qt::Checked) << "the last group checked checks the all entry";
    clickEntry(list, 2, true);
    EXPECT_EQ(stateOf(w, 0), Qt::Unchecked);
    // A click on the all entry's text, its box untouched, still hands its
    // (unchecked) state to every group.
    clickEntry(list, 0, false);
    for (int i = 1; i < list->count(); ++i)
        EXPECT_EQ(stateOf(w, i), Qt::Unchecked) << i;
    clickEntry(list, 0, true);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(stateOf(w, i), Qt::Checked) << i;
    QList<qint64> ids;
    w.getCheckedItems(ids);
    EXPECT_EQ(ids, (QList<qint64>{2, 3, 8})) << "never the all entry's -1";

    // Closing hides it; the hide tells the checked entries.
    QSignalSpy picked(&w, &AlarmGrpWidget::clickedGroup);
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<QList<QListWidgetItem*>>().size(), 4);

    // A refill unchecks everything; checking every group checks the all entry too.
    w.updateAlarmGrpItem(groups, true, false, false);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(stateOf(w, i), Qt::Unchecked);
    w.setCheckedItems({2, 3, 8, 99});
    EXPECT_EQ(stateOf(w, 0), Qt::Unchecked) << "four ids for three groups";
    w.setCheckedItems({2, 3, 8});
    EXPECT_EQ(stateOf(w, 0), Qt::Checked);

    // No groups: the all entry alone, and what the hide emits.
    w.updateAlarmGrpItem({}, true, false, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    clickEntry(list, 0, true);
    picked.clear();
    w.hide();
    ASSERT_EQ(picked.count(), 1);
    const auto only = picked.at(0).at(0).value<QList<QListWidgetItem*>>();
    ASSERT_EQ(only.size(), 1);
    EXPECT_EQ(only.at(0)->text(), all);

    // The refresh button asks the host; the label says what it does.
    QSignalSpy refresh(&w, &AlarmGrpWidget::updateGroup);
    w.setItemStatus(true);
    EXPECT_TRUE(w.m_pBtnUpdata->isVisibleTo(&w));
    EXPECT_FALSE(w.LabHaveText());
    w.setLabText(QStringLiteral("Reading..."));
    EXPECT_TRUE(w.LabHaveText());
    w.show();
    QTest::mouseClick(w.m_pBtnUpdata, Qt::LeftButton);
    EXPECT_EQ(refresh.count(), 1);
}

TEST(FaceDeviceTiles, TilesFollowTheDevicesAndADoubleClickSlidesInTheFacePage)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* a = faceDevice(devices, 41, "Lobby NVR", true);
    DeviceIteminfo* b = faceDevice(devices, 42, "Gate NVR", false);
    ZTEquipmentModel* model = Model_ServiceLocator::getDevicesModel();
    ASSERT_NE(model, nullptr);
    ZTFaceIDEx page;
    page.resize(1024, 728);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ZTFaceDevWidget* grid = page.grid();
    EXPECT_EQ(page.m_pLabFaceDevTitle->text(), LoadStringFromID(804));
    ASSERT_EQ(grid->tiles().size(), 2);
    EXPECT_TRUE(grid->tileOf(41)->isEnabled());
    EXPECT_FALSE(grid->tileOf(42)->isEnabled()) << "offline";
    EXPECT_EQ(grid->tileOf(41)->m_pLabName->text(), QStringLiteral("Lobby NVR"));

    // A disabled tile ignores double clicks.
    QSignalSpy open(grid, &ZTFaceDevWidget::openFaceIDOPReq);
    doubleClick(grid->tileOf(42));
    EXPECT_EQ(open.count(), 0);

    // Status changes, a table: what the tile of each device becomes.
    DeviceIteminfo* c = faceDevice(devices, 43, "Yard NVR", false);
    struct Step {
        const char* name;
        DeviceIteminfo* device;
        quint64 id;
        int login;
        bool face;
        bool tile, enabled;
    };
    const Step steps[] = {
        {"comes online", b, 42, 1, true, true, true},
        {"unlisted comes online: appended", c, 43, 1, true, true, true},
        {"goes offline", c, 43, 0, true, true, false},
        {"online without its face library: removed", c, 43, 1, false, false, false},
        {"unknown id", nullptr, 999, 0, false, false, false},
    };
    for (const Step& s : steps) {
        if (s.device) {
            s.device->m_LoginStatus = s.login;
            s.device->m_SupportFaceOP = s.face;
        }
        model->sendDevConnectStatus(s.id);
        ZTFaceDevItem* tile = grid->tileOf(s.id);
        EXPECT_EQ(tile != nullptr, s.tile) << s.name;
        if (tile) {
            EXPECT_EQ(tile->isEnabled(), s.enabled) << s.name;
        }
    }
    EXPECT_EQ(grid->tiles().size(), 2);
    c->m_SupportFaceOP = true;
    model->sendDevConnectStatus(43);
    ASSERT_EQ(grid->tiles().size(), 3);
    EXPECT_EQ(grid->tiles().last(), grid->tileOf(43)) << "at the end of the flow";

    // A double click slides the face page in: grabs during the slide differ
    // and the stack switches only at its end.
    doubleClick(grid->tileOf(41));
    ASSERT_EQ(open.count(), 1);
    ASSERT_NE(page.facePage(), nullptr);
    EXPECT_EQ(page.currentDevice(), a);
    EXPECT_TRUE(a->m_bFaceOpOpen);
    ASSERT_NE(page.slide(), nullptr);
    QTest::qWait(200);
    const QImage early = page.grab().toImage();
    EXPECT_EQ(page.stack()->currentIndex(), 0) << "mid-slide";
    QTest::qWait(250);
    const QImage later = page.grab().toImage();
    EXPECT_NE(early, later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stack()->currentWidget() == page.facePage(); }, 5000));
    EXPECT_TRUE(page.m_pBtnBack->isVisible());

    // Back slides the tiles in again.
    QTest::mouseClick(page.m_pBtnBack, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stack()->currentWidget() == page.m_pDevPage; }, 5000));
    EXPECT_FALSE(page.m_pBtnBack->isVisible());
    EXPECT_EQ(page.m_pDevPage->geometry(), page.stack()->rect());

    // The same device again keeps its page; another replaces it and moves the mark.
    ZTFaceID* first = page.facePage();
    doubleClick(grid->tileOf(41));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stack()->currentWidget() == page.facePage(); }, 5000));
    EXPECT_EQ(page.facePage(), first);
    QTest::mouseClick(page.m_pBtnBack, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stack()->currentWidget() == page.m_pDevPage; }, 5000));
    doubleClick(grid->tileOf(42));
    EXPECT_EQ(page.currentDevice(), b);
    EXPECT_FALSE(a->m_bFaceOpOpen);
    EXPECT_TRUE(b->m_bFaceOpOpen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stack()->currentWidget() == page.facePage(); }, 5000));

    // The shown device deleted: back at the tiles at once, its tile gone.
    emit model->delDevForVMSOpReq(42);
    EXPECT_EQ(page.facePage(), nullptr);
    EXPECT_EQ(page.currentDevice(), nullptr);
    EXPECT_EQ(page.stack()->currentWidget(), page.m_pDevPage);
    EXPECT_EQ(grid->tileOf(42), nullptr);
    EXPECT_EQ(grid->tiles().size(), 2);
    QTest::qWait(50);
}

TEST(FaceDeviceTiles, TheAISearchPagesFourthButtonShowsThemAndItsFacePageTakesTheReplies)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    faceDevice(devices, 51, "Lobby NVR", true);
    ztFaceSearch host(nullptr);
    host.resize(1140, 710);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(host.m_pFaceDevices, nullptr) << "made on first show";
    EXPECT_EQ(host.faceDevicesButton()->toolTip(), LoadStringFromID(9354));
    QTest::mouseClick(host.faceDevicesButton(), Qt::LeftButton);
    ASSERT_NE(host.m_pFaceDevices, nullptr);
    EXPECT_EQ(host.stack()->currentIndex(), 3);
    EXPECT_TRUE(host.faceDevicesButton()->property("selected").toBool());
    EXPECT_FALSE(host.faceButton()->property("selected").toBool());
    ASSERT_EQ(host.m_pFaceDevices->grid()->tiles().size(), 1);
    doubleClick(host.m_pFaceDevices->grid()->tiles().first());
    ASSERT_NE(host.m_pFaceDevices->facePage(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.m_pFaceDevices->stack()->currentWidget() == host.m_pFaceDevices->facePage(); }, 5000));
    EXPECT_TRUE(host.m_pFaceDevices->facePage()->isVisible());
    ASSERT_NE(host.m_pFaceSearch, nullptr);
    EXPECT_TRUE(host.m_pFaceDevices->facePage()->repliesConnected());
    EXPECT_FALSE(host.m_pFaceSearch->repliesConnected()) << "one page takes the replies";
    host.grab().save(qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/face-devices-page.png"));
    // Back on the face search page, its tiles' face page is left behind.
    QTest::mouseClick(host.faceButton(), Qt::LeftButton);
    EXPECT_EQ(host.stack()->currentIndex(), 0);
    EXPECT_TRUE(host.faceButton()->property("selected").toBool());
    EXPECT_TRUE(host.m_pFaceSearch->repliesConnected());
    EXPECT_FALSE(host.m_pFaceDevices->facePage()->repliesConnected());
}

TEST(FaceDeviceTiles, TheLogSearchFillTilesTheDevicesThatKeepARemoteLog)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::DeviceSpec s;
    s.id = 61;
    s.name = QStringLiteral("HTTP NVR");
    s.isHttps = 0;
    DeviceIteminfo* http = devices.addDevice(s);
    http->m_LoginStatus = 1;
    // Its login said it has the HTTP API, where its log is read.
    ASSERT_NE(http->m_pParamWrap, nullptr);
    http->m_pParamWrap->m_bHttpApi = true;
    faceDevice(devices, 62, "Face NVR", false);
    ZTEquipmentModel* model = Model_ServiceLocator::getDevicesModel();
    QStringList expected;
    for (DeviceIteminfo* d : model->getSupportRemoteLogOPDev())
        expected << d->m_Name;
    ASSERT_TRUE(expected.contains(QStringLiteral("HTTP NVR")));
    ZTFaceDevWidget grid;
    grid.OnAddDevsForLogSearch();
    QStringList names;
    for (ZTFaceDevItem* t : grid.tiles())
        names << t->m_pLabName->text();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(grid.tileOf(61)->isEnabled());
    // The face fill of the same grid adds the face device after them, disabled while offline.
    grid.OnAddDevsForFaceID();
    ASSERT_NE(grid.tileOf(62), nullptr);
    EXPECT_FALSE(grid.tileOf(62)->isEnabled());
    EXPECT_EQ(grid.tiles().last(), grid.tileOf(62));
}
