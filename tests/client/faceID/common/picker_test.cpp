// The device face-picture picker against the simulator over the device's
// HTTP API: the first search (today, every channel) under its waiting
// dialog, the keys of each step in the simulator's log, the page count,
// paging, a page typed beyond the last, day stepping, a face group's chain
// with chosen faces coming back ticked, OK and Cancel, no channel, a device
// without a tree node, the engine flag by every way out, and the snapshot
// picker of the extra-face strip.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "selchannelwidget.h"
#include "seldevfacepicdialog.h"
#include "sstoolbutton.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztfaceimagewidget.h"
#include "ztgroupdata.h"
#include "ztpicselwidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztwaitbox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {

QJsonObject dataOf(const zt_devsim::FaceRequest& r)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("data").toObject();
}

class Picker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        zt_devsim::DeviceConfig cfg;
        cfg.face_api = true;
        cfg.channels = 4;
        cfg.name = "pickersim";
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // 70 snapped faces over today on the four channels; two library faces a group.
        const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
        const int64_t midnight = wall - wall % 86400;
        zt_devsim::set_snapped_faces(*sim, zt_devsim::make_snapped_faces(4, 70, {{midnight, midnight + 86400}}));
        // Pictures made now: the picker's watchdog is a tenth of 15 s here.
        zt_devsim::warm_snapped_pictures(*sim);
        zt_devsim::seed_face_library(sim->face_api(), 2, std::string()); // pictures from the test cache
        zt_fake::DeviceSpec s;
        s.id = 91;
        s.name = QStringLiteral("Picker NVR");
        s.face = true;
        s.isHttps = 0;
        s.faceGroups = zt_fake::standardFaceGroups();
        d = devices.addDevice(s);
        d->m_LinkState = 0; // logged in: the tree lists it
        for (int ch = 0; ch < 4; ++ch)
            devices.addChannel(9100 + ch, d, ch, 0, QStringLiteral("Door %1").arg(ch + 1));
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(facetest::httpSession(d));
        if (!DeviceIteminfo::s_host) {
            DeviceIteminfo::s_host = registryDeviceHost();
            hostSet = true;
        }
    }
    void TearDown() override
    {
        if (hostSet)
            DeviceIteminfo::s_host = nullptr;
        EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    }
    QList<zt_devsim::FaceRequest> requests(const char* path) const
    {
        QList<zt_devsim::FaceRequest> out;
        for (const auto& r : sim->face_api().requests())
            if (r.path == path)
                out << r;
        return out;
    }
    int total() const { return int(sim->face_api().requests().size()); }
    static int tileCount(SelDevFacePicDialog& w) { return w.m_pSearchPic->tiles().size(); }
    // Acts and waits until the grid is filled again and the waiting dialog is gone.
    static void settle(SelDevFacePicDialog& w)
    {
        ASSERT_TRUE(clienttest::waitFor([&] { return !w.m_pWaitBox->isOpen(); }, 30000));
    }
    QModelIndex treeIndexOf(SelDevFacePicDialog& w, const QString& name)
    {
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        for (ztChannelData* e : tree->faceEntries())
            if (e->m_deviceId == quint64(d->m_ID) && e->m_name == name)
                return w.m_pTreeProxy->mapFromSource(tree->getModelIndex(e));
        return QModelIndex();
    }

    QTemporaryDir dir;
    std::unique_ptr<zt_devsim::Device> sim;
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* d = nullptr;
    bool hostSet = false;
};

} // namespace

TEST_F(Picker, FirstSearchTodayOnEveryChannelThenPagesAndDays)
{
    FaceEngineFlag engine;
    zt_fake::PopupSpy pops;
    SelDevFacePicDialog w(d, nullptr);
    // The constructor returned after the first page under its waiting dialog.
    EXPECT_FALSE(w.m_pWaitBox->isOpen());
    EXPECT_FALSE(w.m_pWaitBox->watchdog()->isActive());
    EXPECT_FALSE(w.m_pBtnSearch->isEnabled()) << "until a tree click";
    ASSERT_EQ(requests("/API/AI/SnapedFaces/Search").size(), 1);
    const QJsonObject sf1 = dataOf(requests("/API/AI/SnapedFaces/Search").first());
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(sf1.value("MsgId").toString(), QStringLiteral("SelDevPicDialog_searchSnapedFaces_VMS"));
    EXPECT_EQ(sf1.value("StartTime").toString(), today + " 00:00:00");
    EXPECT_EQ(sf1.value("EndTime").toString(), today + " 23:59:59");
    EXPECT_EQ(sf1.value("Chn").toArray(), (QJsonArray{0, 1, 2, 3}));
    EXPECT_EQ(sf1.value("Similarity").toInt(), -1);
    EXPECT_EQ(sf1.value("WithRecord").toInt(), 1);
    EXPECT_EQ(sf1.value("Engine").toInt(), 1);
    EXPECT_TRUE(sf1.contains("count") && sf1.value("count").toInt() == 0);
    EXPECT_EQ(requests("/API/AI/SnapedFaces/Search").first().transport, "http");
    ASSERT_EQ(requests("/API/AI/SnapedFaces/GetByIndex").size(), 1);
    const QJsonObject sf2 = dataOf(requests("/API/AI/SnapedFaces/GetByIndex").first());
    const QJsonObject want2{{"MsgId", "SelDevPicDialog_getSnapedFaces_VMS"}, {"Engine", 1}, {"MatchedFaces", 0},
                            {"StartIndex", 0}, {"Count", 70}, {"SimpleInfo", 1}, {"WithFaceImage", 0},
                            {"WithBodyImage", 0}, {"WithBackgroud", 0}, {"WithFeature", 0}};
    EXPECT_EQ(sf2, want2);
    ASSERT_EQ(requests("/API/AI/SnapedFaces/GetById").size(), 1);
    const QJsonObject sf3 = dataOf(requests("/API/AI/SnapedFaces/GetById").first());
    EXPECT_EQ(sf3.value("UUIds").toArray().size(), 30);
    for (const char* key : {"Engine", "WithFaceImage", "WithFeature"})
        EXPECT_EQ(sf3.value(key).toInt(), 1) << key;
    EXPECT_EQ(sf3.value("WithBackgroud").toInt(), 0);
    EXPECT_EQ(sf3.value("WithBodyImage").toInt(), 0);
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/3"));
    EXPECT_EQ(w.m_pEditPage->text(), QStringLiteral("1"));
    EXPECT_EQ(tileCount(w), 30);
    EXPECT_EQ(w.m_pComDay->count(), 8);
    EXPECT_EQ(w.m_pComDay->itemData(6).toInt(), 7);
    EXPECT_EQ(w.m_pComDay->itemData(7).toInt(), 30);

    // Pages: next, last (10), next on the last sends nothing, first.
    struct Step {
        SSToolButton* button;
        const char* page;
        int tiles;
        bool sends;
    } const steps[] = {{w.m_pBtnNext, "2", 30, true}, {w.m_pBtnLast, "3", 10, true}, {w.m_pBtnNext, "3", 10, false},
                       {w.m_pBtnFirst, "1", 30, true}, {w.m_pBtnPrev, "1", 30, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        const int before = total();
        s.button->click();
        settle(w);
        EXPECT_TRUE(clienttest::waitFor([&] { return tileCount(w) == s.tiles; }, 10000)) << tileCount(w);
        EXPECT_EQ(total() - before, s.sends ? 1 : 0);
        EXPECT_EQ(w.m_pEditPage->text(), QString::fromLatin1(s.page));
    }
    // A page typed beyond the last: an empty slice and an empty grid; page 0 is refused.
    w.m_pEditPage->setText(QStringLiteral("9"));
    QTest::keyClick(&w, Qt::Key_Return);
    settle(w);
    EXPECT_TRUE(dataOf(requests("/API/AI/SnapedFaces/GetById").last()).value("UUIds").toArray().isEmpty());
    EXPECT_EQ(tileCount(w), 0);
    w.m_pEditPage->setText(QString());
    const int before = total();
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_TRUE(pops.showedText(195));
    EXPECT_EQ(total(), before);

    // Day stepping: yesterday finds nothing (the chain still runs), back to today.
    w.m_pBtnPrevDay->click();
    settle(w);
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    EXPECT_EQ(dataOf(requests("/API/AI/SnapedFaces/Search").last()).value("StartTime").toString(), yesterday + " 00:00:00");
    EXPECT_EQ(dataOf(requests("/API/AI/SnapedFaces/Search").last()).value("EndTime").toString(), yesterday + " 23:59:59");
    EXPECT_EQ(dataOf(requests("/API/AI/SnapedFaces/GetByIndex").last()).value("Count").toInt(), 0);
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/0"));
    EXPECT_EQ(tileCount(w), 0);
    w.m_pBtnNextDay->click();
    settle(w);
    EXPECT_EQ(dataOf(requests("/API/AI/SnapedFaces/Search").last()).value("StartTime").toString(), today + " 00:00:00");
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/3"));

    // No channel checked: its message and no request.
    w.m_pSelChannel->m_pChkChAll->click();
    const int quiet = total();
    pops.clear();
    w.m_pBtnSearch->setEnabled(true);
    w.m_pBtnSearch->click();
    EXPECT_TRUE(pops.showedText(626));
    EXPECT_EQ(total(), quiet);

    // A screenshot of the grid and the strip with two picked.
    for (int i = 0; i < 2; ++i)
        w.m_pSearchPic->tiles().at(i)->findChild<QCheckBox*>("m_pChkSel")->click();
    EXPECT_EQ(w.facePicWidget->picMap().size(), 2);
    w.resize(1130, 760);
    w.show();
    QTest::qWait(100);
    QDir().mkpath(QDir::current().filePath("faceID-screens"));
    const QImage shot = w.grab().toImage();
    shot.save(QDir::current().filePath("faceID-screens/picker.png"));
    ZTFaceImageWidget* first = w.m_pSearchPic->tiles().first();
    const QImage tile = first->grab().toImage();
    bool coloured = false;
    for (int y = 0; y < tile.height() && !coloured; y += 4)
        for (int x = 0; x < tile.width() && !coloured; x += 4) {
            const QColor c = tile.pixelColor(x, y);
            coloured = c.saturation() > 80 && c.value() > 60;
        }
    EXPECT_TRUE(coloured) << "the simulator's picture is painted";
}

TEST_F(Picker, GroupChainPickedFacesOkCancelAndTheEngineFlag)
{
    {
        FaceEngineFlag engine;
        SelDevFacePicDialog w(d, nullptr);
        QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
        // OK with nothing picked stays open.
        w.m_pBtnOK->click();
        EXPECT_EQ(done.count(), 0);
        // A device node is no entry: nothing changes.
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        const int before = total();
        w.doTreeItemClicked(tree->getModelIndex(tree->faceDevGroups().value(91)));
        EXPECT_EQ(total(), before);
        // The allow list's chain: LF1, LF2, LF3 with their keys.
        const QModelIndex allow = treeIndexOf(w, QStringLiteral("Allow list"));
        ASSERT_TRUE(allow.isValid());
        QRect r = w.faceTree->visualRect(allow);
        emit w.faceTree->clicked(allow);
        settle(w);
        EXPECT_TRUE(w.m_pBtnSearch->isEnabled());
        EXPECT_EQ(w.m_pRightStack->currentIndex(), 0);
        ASSERT_EQ(requests("/API/AI/AddedFaces/Search").size(), 1);
        EXPECT_EQ(dataOf(requests("/API/AI/AddedFaces/Search").first()),
                  (QJsonObject{{"MsgId", "SelDevPicDialog_searchAddedFaces_VMS"}, {"FaceInfo", QJsonArray{QJsonObject{{"GrpId", 2}}}}}));
        EXPECT_EQ(dataOf(requests("/API/AI/AddedFaces/GetByIndex").first()),
                  (QJsonObject{{"MsgId", "SelDevPicDialog_GetAddedFaces_VMS"}, {"StartIndex", 0}, {"Count", 2}, {"SimpleInfo", 1}}));
        EXPECT_EQ(dataOf(requests("/API/AI/AddedFaces/GetById").first()),
                  (QJsonObject{{"MsgId", "SelDevPicDialog_GetAddedFacesById_VMS"}, {"FacesId", QJsonArray{1001, 1002}},
                               {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 1}}));
        EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/1"));
        ASSERT_EQ(tileCount(w), 2);
        // Pick the first, come back to the group: it shows ticked.
        w.m_pSearchPic->tiles().at(0)->findChild<QCheckBox*>("m_pChkSel")->click();
        ASSERT_EQ(w.facePicWidget->picMap().size(), 1);
        emit w.faceTree->clicked(treeIndexOf(w, QStringLiteral("Snapped faces")));
        settle(w);
        EXPECT_EQ(w.m_pRightStack->currentIndex(), 1);
        emit w.faceTree->clicked(allow);
        settle(w);
        ASSERT_EQ(tileCount(w), 2);
        EXPECT_TRUE(w.m_pSearchPic->tiles().at(0)->isSel());
        EXPECT_FALSE(w.m_pSearchPic->tiles().at(1)->isSel());
        (void)r;
        // OK hands the pick over; Cancel removes the ticked from the strip.
        w.m_pBtnOK->click();
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Done);
        QList<QJsonObject> out;
        bool flag = true;
        w.getSelPic(out, flag);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out.first().value("Id").toInt(), 1001);
        EXPECT_FALSE(out.first().value("bFaceImage").toBool());
        w.m_pBtnCancel->click();
        EXPECT_TRUE(w.facePicWidget->picMap().isEmpty());
        EXPECT_EQ(FaceOperateObj::s_EngineType, 1);
    }
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0) << "the guard's end";

    // The callers' run: closing the frame gives nothing and the flag back to 0.
    clienttest::ModalAnswerer closer([](Dialog_Base* frame, QWidget*) { frame->reject(); });
    QList<QJsonObject> out;
    EXPECT_FALSE(SelDevFacePicDialog::pick(d, out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
}

// Library face ids are 64-bit: past 2^53 (more than a double holds) a
// group's faces are asked for whole and each shows, beside small ids.
TEST_F(Picker, AGroupsFaceIdsPastTwoToTheFiftyThirdAreAskedWholeAndShown)
{
    const qint64 kBig = (qint64(1) << 53) + 1;
    for (qint64 id : {kBig, kBig + 2}) {
        zt_devsim::LibraryFace f;
        f.id = id;
        f.group = 2;
        f.name = "Face " + std::to_string(id);
        f.image = facetest::picture(QColor(40, 120, 200)).toStdString();
        zt_devsim::add_library_face(sim->face_api(), f);
    }
    FaceEngineFlag engine;
    SelDevFacePicDialog w(d, nullptr);
    const QModelIndex allow = treeIndexOf(w, QStringLiteral("Allow list"));
    ASSERT_TRUE(allow.isValid());
    emit w.faceTree->clicked(allow);
    settle(w);
    ASSERT_FALSE(requests("/API/AI/AddedFaces/GetById").isEmpty());
    QList<qint64> asked;
    for (const QJsonValue& v : dataOf(requests("/API/AI/AddedFaces/GetById").first()).value("FacesId").toArray())
        asked << v.toVariant().toLongLong();
    EXPECT_EQ(asked, (QList<qint64>{1001, 1002, kBig, kBig + 2}));
    EXPECT_EQ(tileCount(w), 4) << "every face of the group shows";
}

TEST_F(Picker, ADeviceWithoutATreeNodeSendsNothing)
{
    zt_fake::DeviceSpec s;
    s.id = 92;
    s.name = QStringLiteral("Plain NVR");
    DeviceIteminfo* plain = devices.addDevice(s);
    FaceEngineFlag engine;
    const int before = total();
    SelDevFacePicDialog w(plain, nullptr);
    EXPECT_EQ(total(), before);
    EXPECT_FALSE(w.m_pWaitBox->isOpen());
    EXPECT_FALSE(w.m_pBtnSearch->isEnabled());
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/999999"));
    // Paging without a node: its message.
    zt_fake::PopupSpy pops;
    w.m_nPageCount = 2;
    w.m_pBtnNext->click();
    EXPECT_TRUE(pops.showedText(1303));
}

TEST_F(Picker, TheWatchdogEndsAWaitTheDeviceNeverAnswers)
{
    sim->face_api().set_no_answer_ms(4000);
    sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NoAnswer);
    FaceEngineFlag engine;
    zt_fake::PopupSpy pops;
    QElapsedTimer t;
    t.start();
    SelDevFacePicDialog w(d, nullptr);
    // A tenth of 15 s here; the client's own request time-out (a tenth of
    // 20 s, which the hub reports with its message) comes later.
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_FALSE(pops.showedText(1312)) << "ended by the watchdog, not by the failure";
    EXPECT_FALSE(w.m_pWaitBox->isOpen());
    EXPECT_FALSE(w.m_pWaitBox->watchdog()->isActive());
    EXPECT_EQ(tileCount(w), 0);
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/999999"));
}
