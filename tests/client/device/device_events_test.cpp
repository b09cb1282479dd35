// What a logged-in device object does with the events that are not
// connection statuses, and what it asks of its neighbours: the face hubs,
// the picture playback object, the upgrade requests, the remote playback
// page and the alarm downloads; its device-information reply.
#include "loaded_devices.h"

#include "alarmdownloadrec.h"
#include "model_msghelper.h"
#include "cxmllanguage.h"
#include "dialog_alarm.h"
#include "faceoperateobj.h"
#include "globalarg.h"
#include "mainwindow.h"
#include "widget_playback.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdebuglog.h"
#include "ztdevevents.h"
#include "ztwindbase.h"
#include "ztpicoperateobj.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "waitingdialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QJsonArray>
#include <QTimer>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using devicetest::Loaded;
using devicetest::fire;
namespace rb = recording_backend;

namespace {

const QByteArray kSuccess = R"({"status":"success","info":{}})";

// A face-session event as the facade posts it, handled at once.
void sendFaceSession(DeviceIteminfo* d, const QByteArray& text)
{
    QDevDataEvent e(DevEvent_FaceParam, text.constData(), text.size(), d);
    QCoreApplication::sendEvent(d, &e);
}

QJsonObject parsed(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(DeviceNeighbours, LoginAsksTheFaceGroupsAndMakesTheDevicesOwnHub)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    FaceOperateObj* shared = Model_ServiceLocator::getFaceOperateObj();
    ASSERT_NE(shared, nullptr);
    // The group request goes through the shared hub (which takes the device
    // as current); without a direct HTTP connection or a face session
    // nothing is sent.
    shared->OnOperateRsp(QJsonObject(), nullptr);
    ASSERT_TRUE(fire(d, kSuccess));
    EXPECT_EQ(shared->currentDevice(), d);
    EXPECT_EQ(rb::count("zt_send_human_face_param"), 0u);
    auto* own = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->parent(), d);
    // A second login keeps the hub and asks again.
    shared->OnOperateRsp(QJsonObject(), nullptr);
    ASSERT_TRUE(fire(d, kSuccess));
    EXPECT_EQ(d->m_pFaceObj, own);
    EXPECT_EQ(shared->currentDevice(), d);
}

TEST(DeviceNeighbours, FaceSessionDataReachesItsReceiver)
{
    // The upgrade dialogs the FTP notices open are closed as they come.
    clienttest::ModalAnswerer upgradeDialogs(clienttest::closeUpgradeDialog);
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    auto* own = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
    ASSERT_NE(own, nullptr);
    FaceOperateObj* shared = Model_ServiceLocator::getFaceOperateObj();
    ZTPicOperateObj* pictures = Model_ServiceLocator::getPicOperateObj();
    ASSERT_NE(pictures, nullptr);

    struct Case {
        const char* text;
        const char* receiver; // shared, own, pictures, web, link, none
        bool failNotice;
        bool upgradeNotice;
    } cases[] = {
        {R"({"msgType":"x","data":{"MsgId":"FD_Alarm_VMS"}})", "shared", false, false},
        {R"({"msgType":"x","data":{"MsgId":"FDGroup_VMS"}})", "own", false, false},
        // The tests are case-sensitive.
        {R"({"msgType":"x","data":{"MsgId":"FDGroup_vms"}})", "web", false, false},
        {R"({"msgType":"PIC_getPicture","data":{"MsgId":"PicPlayBack_1","Result":0,"Count":2,"Picture":[]}})",
         "pictures", false, false},
        {R"({"msgType":"x","data":{"MsgId":"other"}})", "web", false, false},
        {R"({"data":{"MsgId":"other"}})", "none", false, false},
        {R"({"status":"success"})", "link", false, false},
        {R"({"status":"fail"})", "link", true, false},
        {R"({"status":"fail","msgType":"getFtpUpgradeInfo","data":{"NewFtpUpgradeFile":1}})", "none", true, true},
        {R"({"msgType":"getFtpUpgradeInfo","data":{"NewFtpUpgradeFile":2}})", "none", false, true},
        {"not json", "none", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A hub that handles a reply takes its device as current.
        shared->OnOperateRsp(QJsonObject(), nullptr);
        own->OnOperateRsp(QJsonObject(), nullptr);
        QSignalSpy pictureCounts(pictures, &ZTPicOperateObj::updatePicPageCountReq);
        QSignalSpy web(d, &DeviceIteminfo::faceWebParam), link(d, &DeviceIteminfo::faceLinkStatus),
            fail(d, &DeviceIteminfo::AttendanceSearchFail), upgrade(d, &DeviceIteminfo::FtpUpgradeData);
        QByteArray webText;
        QObject ctx;
        QObject::connect(d, &DeviceIteminfo::faceWebParam, &ctx,
                         [&](QDevDataEvent* e) { webText = QByteArray(e->GetData()); });
        sendFaceSession(d, c.text);
        const QString to = QString::fromLatin1(c.receiver);
        EXPECT_EQ(shared->currentDevice() == d, to == "shared");
        EXPECT_EQ(own->currentDevice() == d, to == "own");
        ASSERT_EQ(pictureCounts.count(), to == "pictures" ? 1 : 0);
        if (to == "pictures") {
            EXPECT_EQ(pictureCounts.at(0).at(0).toInt(), 2);
        }
        EXPECT_EQ(web.count(), to == "web" ? 1 : 0);
        if (to == "web") {
            EXPECT_EQ(webText, QByteArray(c.text));
        }
        EXPECT_EQ(link.count(), to == "link" ? 1 : 0);
        if (to == "link") {
            EXPECT_EQ(d->m_FaceLinkStatus, parsed(c.text));
        }
        EXPECT_EQ(fail.count(), c.failNotice ? 1 : 0);
        ASSERT_EQ(upgrade.count(), c.upgradeNotice ? 1 : 0);
        if (c.upgradeNotice) {
            EXPECT_EQ(upgrade.at(0).at(0).toJsonObject(), parsed(c.text));
        }
    }
}

TEST(DeviceNeighbours, FaceAlarmsOnlyWithTheFaceSwitch)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    auto* own = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
    ASSERT_NE(own, nullptr);
    // The shared hub stores each face record and tells the attendance board
    // through the device's own hub.
    QSignalSpy board(own, &FaceOperateObj::UpdataAttendancePic);
    ZTAppSettings* s = ZTAppSettings::instance();
    const bool was = s->m_bAIEdition;
    const QByteArray alarm = R"({"FaceInfo":[{"Chn":1,"Id":7}]})";
    const char* head = "{\"report type\":1}";
    // A report read as JSON by the thread it came in on, and a bare one.
    for (bool readBefore : {true, false}) {
        SCOPED_TRACE(readBefore ? "read before" : "bare");
        board.clear();
        for (bool on : {false, true}) {
            s->m_bAIEdition = on;
            std::unique_ptr<QDevDataEvent> e;
            if (readBefore)
                e.reset(new QFaceAlarmEvent(head, alarm.constData(), alarm.size(), d,
                                            QFaceAlarmEvent::read(head, alarm.constData(), alarm.size())));
            else
                e.reset(new QDevDataEvent(DevEvent_FaceAlarm, head, alarm.constData(), alarm.size(), d));
            QCoreApplication::sendEvent(d, e.get());
        }
        s->m_bAIEdition = was;
        ASSERT_EQ(board.count(), 1);
        const QJsonObject record = board.at(0).at(0).toJsonObject();
        EXPECT_EQ(record.value("Id").toInt(), 7);
        EXPECT_TRUE(record.value("UniquelyId").toString().startsWith(QStringLiteral("%1-1-{").arg(d->m_ID)));
        EXPECT_EQ(record.value("DeviceName").toString(), d->m_Name);
    }
}

TEST(DeviceNeighbours, RemoteTestResultOfTheFtpUpgradeQuery)
{
    // The upgrade dialogs the FTP notices open are closed as they come.
    clienttest::ModalAnswerer upgradeDialogs(clienttest::closeUpgradeDialog);
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    struct Case {
        int page;
        const char* text;
        int expected; // -1: no notice
    } cases[] = {{626, R"({"status":3})", 3}, {626, R"({"other":1})", 0}, {626, "garbage", 0}, {600, R"({"status":3})", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QSignalSpy notices(d, &DeviceIteminfo::FtpUpgradeData);
        QDevDataEvent e(DevEvent_RemoteTest, c.page, 0, c.text, nullptr);
        QCoreApplication::sendEvent(d, &e);
        ASSERT_EQ(notices.count(), c.expected < 0 ? 0 : 1);
        if (c.expected >= 0) {
            const QJsonObject n = notices.at(0).at(0).toJsonObject();
            EXPECT_EQ(n.value("msgType").toString(), QStringLiteral("getFtpUpgradeInfo"));
            EXPECT_EQ(ztUpgrade::analysisData(n), c.expected);
        }
    }
    EXPECT_EQ(ztUpgrade::analysisData(QJsonObject{{"msgType", "other"}}), -1);
    // Without "data" the notice says no new file; another kind is no notice.
    EXPECT_EQ(ztUpgrade::analysisData(QJsonObject{{"msgType", "getFtpUpgradeInfo"}}), 0);
    EXPECT_EQ(ztUpgrade::analysisData(QJsonObject{{"msgType", "GetFtpUpgradeInfo"}, {"reason", "new"}}), -1);
}

TEST(DeviceNeighbours, LogoutStopsDownloadsAndAnOpenPlaybackPageSearchesAgain)
{
    Loaded l(2);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    DeviceIteminfo* virtualDevice = l.device(2);
    ASSERT_TRUE(fire(d, kSuccess));
    auto* page = new Widget_Playback(modeltest::mainWindow());
    MainWindow::openPage(page, QStringLiteral("Remote_PlayBack"), QString(), QString(), QString());
    ASSERT_EQ(modeltest::mainWindow()->isPageExist(QStringLiteral("Remote_PlayBack")), page);
    QList<ztChannelData*> channels;
    Model_ServiceLocator::getGroupModel()->getChsForDev(quint64(d->m_ID), channels, -1);
    ASSERT_EQ(channels.size(), devicetest::kChannels);
    alarmDownloadRec* downloads = alarmDownloadRec::getAlarmDownLoad();
    downloads->m_stoppedFor.clear();

    d->logout();
    EXPECT_EQ(d->facade(), nullptr);
    EXPECT_EQ(downloads->m_stoppedFor, QList<qint64>{d->m_ID});
    EXPECT_EQ(page->m_monthSearches, channels);

    // A virtual device keeps its facade and its downloads.
    virtualDevice->m_IsVirtualDevice = true;
    virtualDevice->logout();
    EXPECT_NE(virtualDevice->facade(), nullptr);
    EXPECT_EQ(downloads->m_stoppedFor, QList<qint64>{d->m_ID});
    virtualDevice->m_IsVirtualDevice = false;
    delete page;
}

// The operator checks channels of two recorders in the remote playback
// page's tree; one recorder then refuses the login and logs out. Its channel
// is no longer chosen (its box clears, it leaves the playback list) and its
// month is not searched again on the connection that goes; the other
// recorder's choice stays.
TEST(DeviceNeighbours, ADeviceThatLogsOutLeavesTheRemotePlaybackChoice)
{
    Loaded l(2);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* gone = l.device(1);
    DeviceIteminfo* kept = l.device(2);
    ASSERT_TRUE(fire(gone, kSuccess));
    ASSERT_TRUE(fire(kept, kSuccess));
    const int windowsWere = GlobalArg::supportPlayBackWnd();
    GlobalArg::supportPlayBackWnd() = 16; // as the program's start-up sets it
    auto* page = new Widget_Playback(modeltest::mainWindow());
    MainWindow::openPage(page, QStringLiteral("Remote_PlayBack"), QString(), QString(), QString());
    page->resize(1280, 800);
    page->show();
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    ZtTreeView* view = page->recordTree();
    ztTreeModelProxy* proxy = page->recordProxy();
    ASSERT_TRUE(model && view && proxy);
    view->expandAll();
    QList<ztChannelData*> goneChannels, keptChannels;
    model->getChsForDev(quint64(gone->m_ID), goneChannels, -1);
    model->getChsForDev(quint64(kept->m_ID), keptChannels, -1);
    ASSERT_FALSE(goneChannels.isEmpty());
    ASSERT_FALSE(keptChannels.isEmpty());
    const auto viewIndex = [&](ztChannelData* c) { return proxy->mapFromSource(model->indexFromObject(c)); };
    const auto press = [&](ztChannelData* c) {
        const QModelIndex i = viewIndex(c);
        view->scrollTo(i);
        QStyleOptionViewItem o;
        o.initFrom(view->viewport());
        o.rect = view->visualRect(i);
        o.widget = view;
        o.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QPoint box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, view).center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(box), QPointF(view->viewport()->mapToGlobal(box)), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
    };
    const auto checked = [&](ztChannelData* c) { return viewIndex(c).data(359).toInt(); };
    press(goneChannels.at(0));
    press(keptChannels.at(0));
    ASSERT_EQ(checked(goneChannels.at(0)), 2);
    ASSERT_EQ(checked(keptChannels.at(0)), 2);
    ASSERT_EQ(model->getPlaybackCheckLs(), (QList<ztChannelData*>{goneChannels.at(0), keptChannels.at(0)}));
    const size_t monthSearches = rb::count("zt_search_record_by_month");

    ASSERT_TRUE(fire(gone, devicetest::status("user or password error")));
    ASSERT_EQ(gone->facade(), nullptr) << "the refused login logs the device out";
    EXPECT_EQ(checked(goneChannels.at(0)), 0);
    EXPECT_EQ(checked(keptChannels.at(0)), 2);
    EXPECT_EQ(model->getPlaybackCheckLs(), QList<ztChannelData*>{keptChannels.at(0)});
    EXPECT_EQ(rb::count("zt_search_record_by_month"), monthSearches)
        << "no month search on the connection that goes";
    EXPECT_TRUE(page->m_monthSearches.contains(goneChannels.at(0))) << "the page still forgets the channel's days";
    delete page;
    GlobalArg::supportPlayBackWnd() = windowsWere;
}

TEST(DeviceReplies, DeviceInformationReply)
{
    Loaded l(2);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    DeviceIteminfo* other = l.device(2);
    other->m_P2PID = QStringLiteral("TAKEN01");
    ASSERT_TRUE(fire(d, kSuccess));
    Dialog_Alarm* popup = ZTWindBase::Alarmdialog;
    std::unique_ptr<Dialog_Alarm> own;
    if (!popup) {
        own.reset(new Dialog_Alarm(QStringLiteral("alarms"), nullptr));
        popup = ZTWindBase::Alarmdialog = own.get();
    }
    const int entriesBefore = popup->entries().size();

    struct Case {
        const char* reply;
        bool announced;
        bool changed;
        const char* p2pId;
        int webPort;
        const char* equipment;
    } cases[] = {
        {R"({"P2pUID":"NEW01","DeviceType":"N8","WebPort":8080})", true, true, "NEW01", 8080, "N8"},
        // The same id changes nothing; a web port of 0 keeps the one configured.
        {R"({"P2pUID":"NEW01","DeviceType":"N8","WebPort":0})", true, false, "NEW01", 8080, "N8"},
        // Another device has it: this one keeps its own and the operator is told.
        {R"({"P2pUID":"TAKEN01","DeviceType":"N9"})", true, false, "NEW01", 8080, "N9"},
        {"{}", false, false, "NEW01", 8080, "N9"},
        {"not json", false, false, "NEW01", 8080, "N9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        QSignalSpy announced(d, &DeviceIteminfo::updateChannelNumAndDevType);
        QDevDataEvent e(DevEvent_QueryParam, 502, 0, c.reply, nullptr);
        QCoreApplication::sendEvent(d, &e);
        ASSERT_EQ(announced.count(), c.announced ? 1 : 0);
        if (c.announced) {
            EXPECT_EQ(announced.at(0).at(1).toBool(), c.changed);
        }
        EXPECT_EQ(d->m_P2PID, QString::fromLatin1(c.p2pId));
        EXPECT_TRUE(d->m_HasP2PID);
        EXPECT_EQ(int(d->m_WebPort), c.webPort);
        EXPECT_EQ(d->m_EquipmentType, QString::fromLatin1(c.equipment));
    }
    ASSERT_EQ(popup->entries().size(), entriesBefore + 1);
    const EagerAlarm entry = popup->entries().last(); // a copy: entries() is a copy too
    EXPECT_EQ(entry.device, d->m_Name);
    EXPECT_EQ(entry.kind, LoadStringFromID(567));
    EXPECT_TRUE(entry.detail.contains(other->m_Name)) << entry.detail.toStdString();
    EXPECT_NE(d->facade(), nullptr); // logged in by address: stays

    // A P2P login that meets a taken id logs out; the "zt" platform's id is "iot_id".
    d->m_LoginType = 18;
    QDevDataEvent taken(DevEvent_QueryParam, 502, 0, R"({"P2pUID":"x","iot_id":"TAKEN01"})", nullptr);
    QCoreApplication::sendEvent(d, &taken);
    EXPECT_EQ(d->facade(), nullptr);
    EXPECT_EQ(d->m_P2PID, QStringLiteral("NEW01"));
    d->m_LoginType = 0;
    if (own)
        ZTWindBase::Alarmdialog = nullptr;
}

TEST(DeviceReplies, ChannelNamesAndSetReplies)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    const char names[] = R"([{"ChnName":"Gate","NewNameFlag":0,"NewChName":""}])";
    QSignalSpy announced(d, &DeviceIteminfo::updateChannelNumAndDevType);
    QDevDataEvent reply(DevEvent_QueryParam, 573, 0, names, nullptr);
    QCoreApplication::sendEvent(d, &reply);
    EXPECT_EQ(d->m_ChNameDoc, QJsonDocument::fromJson(names));
    EXPECT_EQ(announced.count(), 0);
    // A failed set only logs.
    modeltest::clearLog();
    QDevDataEvent set(DevEvent_SetParam, 573, 5, nullptr, nullptr);
    QCoreApplication::sendEvent(d, &set);
    bool logged = false;
    for (const QString& line : modeltest::logLines())
        logged = logged || line.contains(QLatin1String("set msg failed"));
    EXPECT_TRUE(logged);
    EXPECT_NE(d->facade(), nullptr);
}

// The busy dialog of an upgrade or remote test is the shell's own, run
// modally; the answers that end it close it inside its loop, others leave it.
TEST(DeviceNeighbours, UpgradeAnswersCloseTheBusyDialog)
{
    // The upgrade dialogs the FTP notices open are closed as they come.
    clienttest::ModalAnswerer upgradeDialogs(clienttest::closeUpgradeDialog);
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    struct Case {
        const char* name;
        int type;        // 1038 remote test result, 1034 face-session data
        int page;
        const char* text;
        bool closes;
    } cases[] = {
        {"FTP upgrade information", DevEvent_RemoteTest, 626, R"({"status":1})", true},
        {"another remote test", DevEvent_RemoteTest, 301, "", true},
        {"FTP upgrade notice of the face session", DevEvent_FaceParam, 0,
         R"({"msgType":"getFtpUpgradeInfo","data":{"NewFtpUpgradeFile":0}})", true},
        {"other face-session data", DevEvent_FaceParam, 0, R"({"msgType":"getFaceGroup","data":{}})", false},
    };
    auto busyDialogs = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WaitingDialog*>(w))
                ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false, closedByEvent = false;
        QTimer::singleShot(0, d, [&] {
            shown = qobject_cast<WaitingDialog*>(QApplication::activeModalWidget()) != nullptr;
            std::unique_ptr<QDevDataEvent> e(c.type == DevEvent_RemoteTest
                                                 ? new QDevDataEvent(c.type, c.page, 0, c.text, nullptr)
                                                 : new QDevDataEvent(c.type, c.text, int(qstrlen(c.text)), d));
            QCoreApplication::sendEvent(d, e.get());
            closedByEvent = busyDialogs() == 0;
            // A second start while one is shown does nothing.
            if (!closedByEvent) {
                d->startWaitForDialg();
                EXPECT_EQ(busyDialogs(), 1);
                d->stopWaitForDialg();
            }
        });
        d->startWaitForDialg();
        // Back here only once the dialog has gone.
        EXPECT_TRUE(shown);
        EXPECT_EQ(closedByEvent, c.closes);
        EXPECT_EQ(busyDialogs(), 0);
    }
}

// Page-573 replies: the device's names into the tree and the table, or the
// client's names written back into the page.
TEST(DeviceNeighbours, ChannelNamePageReplies)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    QList<ztChannelData*> nodes;
    Model_ServiceLocator::getGroupModel()->getChsForDev(quint64(d->m_ID), nodes, -1);
    ASSERT_EQ(nodes.size(), 4);
    const QStringList before{nodes[0]->m_name, nodes[1]->m_name, nodes[2]->m_name, nodes[3]->m_name};
    auto reply = [&](const QByteArray& text) {
        QDevDataEvent e(DevEvent_QueryParam, 573, 0, text.constData(), nullptr);
        QCoreApplication::sendEvent(d, &e);
    };
    // Element 1 keeps its long name in "NewChName"; element 2 has none; the
    // fifth is beyond the channels.
    const QByteArray page = R"([{"ChnName":"Gate","NewNameFlag":0,"NewChName":"x"},
        {"ChnName":"short","NewNameFlag":165,"NewChName":"Parking level two"},
        {"ChnName":"","NewNameFlag":0},
        {"ChnName":"Yard","NewNameFlag":0},
        {"ChnName":"Extra","NewNameFlag":0}])";
    d->m_ChNameFromDev = true;
    // With the debug category on, the reply is counted, never printed whole.
    const bool wasOn = ztDebugLog().isDebugEnabled();
    QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
    modeltest::clearLog();
    reply(page);
    for (const QString& line : modeltest::logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("Parking level two"))) << line.toStdString();
    QLoggingCategory::setFilterRules(wasOn ? QStringLiteral("zentor.debug=true") : QString());
    EXPECT_EQ(nodes[0]->m_name, QStringLiteral("Gate"));
    EXPECT_EQ(nodes[1]->m_name, QStringLiteral("Parking level two"));
    EXPECT_EQ(nodes[2]->m_name, before[2]);
    EXPECT_EQ(nodes[3]->m_name, QStringLiteral("Yard"));
    const QString expected = QStringLiteral("0:Gate\n1:Parking level two\n2:%1\n3:Yard").arg(before[2]);
    EXPECT_TRUE(clienttest::waitFor([&] {
        return l.r.dbs().sqlcipher(QStringLiteral("SELECT NO || ':' || Name FROM TGroupChannel WHERE DeviceID = 1 "
                                                  "ORDER BY NO;")).trimmed() == expected;
    }, 20000));

    // The other way: the client's names go into the page, by each
    // element's flag, and the whole page is written even when unchanged.
    const size_t setsBefore = rb::count("zt_set_param");
    nodes[1]->m_name = QStringLiteral("Loading bay");
    nodes[3]->m_name = QStringLiteral("Back yard");
    d->m_ChNameFromDev = false;
    d->m_RenameChannels = {nodes[1], nodes[3]};
    reply(page);
    ASSERT_TRUE(clienttest::waitFor([&] { return rb::count("zt_set_param") == setsBefore + 1; }, 20000));
    const rb::Call set = rb::calls("zt_set_param").back();
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(set.args.at(1))).object();
    EXPECT_EQ(request.value("message").toInt(), 573);
    EXPECT_EQ(request.value("type").toInt(), 2000);
    const QJsonArray written = QJsonDocument::fromJson(QByteArray::fromStdString(set.args.at(2))).array();
    ASSERT_EQ(written.size(), 5);
    EXPECT_EQ(written[0].toObject().value("ChnName").toString(), QStringLiteral("Gate"));
    EXPECT_EQ(written[1].toObject().value("NewChName").toString(), QStringLiteral("Loading bay"));
    EXPECT_EQ(written[1].toObject().value("ChnName").toString(), QStringLiteral("short"));
    EXPECT_EQ(written[3].toObject().value("ChnName").toString(), QStringLiteral("Back yard"));
    EXPECT_EQ(written[4].toObject().value("ChnName").toString(), QStringLiteral("Extra"));

    // A reply that is no list changes nothing and writes nothing; the
    // names of the last good one stay, and the warning holds none of it.
    modeltest::clearLog();
    reply("garbage");
    for (const QString& line : modeltest::logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("garbage"))) << line.toStdString();
    clienttest::waitFor([] { return false; }, 300);
    EXPECT_EQ(rb::count("zt_set_param"), setsBefore + 1);
    EXPECT_EQ(nodes[0]->m_name, QStringLiteral("Gate"));
    EXPECT_EQ(d->m_ChNameDoc.array().size(), 5);
    d->m_RenameChannels.clear();
}

// A binary report's debug lines are written only with the client's category
// switched on (it is off by default: a normal start stays quiet).
TEST(DeviceNeighbours, AReportsDebugLinesOnlyWithItsCategory)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    modeltest::clearLog();
    const bool wasOn = ztDebugLog().isDebugEnabled();
    char report[8] = {};
    auto lines = [&] {
        modeltest::clearLog();
        QAlaramEvent e(DevEvent_AlarmReport, 9999, report, int(sizeof report), d);
        QCoreApplication::sendEvent(d, &e);
        const QStringList log = modeltest::logLines();
        return std::make_pair(log.filter(QStringLiteral("AlaramEvent111")).size(),
                              log.filter(QStringLiteral("report kind:")).size());
    };
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(ztDebugLog().isDebugEnabled()) << "off by default";
    EXPECT_EQ(lines(), std::make_pair(0, 0));
    QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
    EXPECT_EQ(lines(), std::make_pair(1, 1));
    QLoggingCategory::setFilterRules(wasOn ? QStringLiteral("zentor.debug=true") : QString());
}

// A device that reports face alarms shows the live page's face-alarm strip
// at its login (through the message helper the live page listens to).
TEST(DeviceNeighbours, FaceAlarmSupportShowsTheFaceStrip)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    Model_MsgHelper* helper = Model_ServiceLocator::getMsgHelper();
    ASSERT_NE(helper, nullptr);
    QSignalSpy strip(helper, &Model_MsgHelper::showFaceAlarm);
    ASSERT_TRUE(fire(d, kSuccess));
    EXPECT_EQ(strip.count(), 0); // no face alarms on this device
    rb::onCall("zt_get_login_rsp", [](const rb::Call& c, void*) {
        static const char reply[] = R"({"ChannelNum":4,"AnalogChNum":4,"ControlBitArray":[64]})";
        if (int(c.raw.at(2)) > int(sizeof reply))
            std::memcpy(reinterpret_cast<char*>(c.raw.at(1)), reply, sizeof reply);
    });
    ASSERT_TRUE(fire(d, kSuccess));
    EXPECT_EQ(strip.count(), 1);
    EXPECT_TRUE(DeviceIteminfo::b_supportFaceAlarm);
}
