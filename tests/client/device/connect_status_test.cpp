// The connection statuses a device object receives through its facade (the
// recording backend fires them as the network SDK would): the login status
// and its text, the logout after statuses no retry can cure, the close count,
// the offline alarm, the channel nodes of the tree, the HTTP-API session and
// the login lock.
#include "alarm_intake.h"
#include "model_test_env.h"
#include "popup_spy.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "inprocess_test.h"
#include "loaded_devices.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztappsettings.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

namespace rb = recording_backend;
using devicetest::Loaded;
using devicetest::fire;
using devicetest::status;
using modeltest::Registry;

namespace {

QList<bool> online(DeviceIteminfo* d)
{
    // Reads the nodes of the group model, not the device's own channel list, so the result is what
    // the tree holds. A device without nodes gives an empty list, which equals neither constant
    // below.
    QList<ztChannelData*> list;
    Model_ServiceLocator::getGroupModel()->getChsForDev(quint64(d->m_ID), list, -1);
    QList<bool> out;
    for (ztChannelData* c : list)
        out << c->m_bOnline;
    return out;
}

// List equality compares the length too, so these also require that a loaded device has exactly
// four channel nodes.
const QList<bool> kAllOnline{true, true, true, true};
const QList<bool> kAllOffline{false, false, false, false};

// Offline alarms (begin 1, end 0) of a device at the distributor.
QList<int> offlineAlarms(DeviceIteminfo* d)
{
    // The whole history of the device in order of arrival, not just the last state. A first
    // success already adds a 0, which is why the expected lists below start with 0.
    QList<int> out;
    for (const auto& a : zt_fake::alarmIntake().alarms)
        if (a.deviceId == d->m_ID && a.alarmType == 17)
            out << a.on;
    return out;
}

} // namespace

TEST(ConnectStatus, EveryStatusWord)
{
    // text is a string id that LoadStringFromID resolves. The last three flags are separate facts:
    // "ip filter" takes the tree offline without an alarm or a logout, while
    // "login_failed_or_block" does all three.
    struct Case {
        const char* word;
        int status;
        int text;
        bool logsOut;     // no retry can cure it
        bool offlineAlarm;
        bool treeOffline; // the channel nodes go offline
    } cases[] = {
        {"connecting", 0, 66, false, false, true},
        {"connect fail", 2, 67, false, true, true},
        {"unknown error", 3, 63, false, false, true},
        {"user logined", 4, 301, false, false, true},
        {"user or password error", 5, 305, true, false, true},
        {"user no right", 6, 316, true, false, true},
        {"ip filter", 7, 64, false, false, true},
        {"max user", 8, 290, true, false, true},
        {"user disabled", 9, 304, true, false, true},
        {"force change password", 10, 95, false, false, true},
        {"force close brower", 11, 126, true, false, true},
        {"forbidden ip", 12, 1302, true, false, true},
        {"p2p mode", 13, 172, false, false, false},
        {"relay mode", 14, 174, false, false, false},
        {"login_failed_or_block", 16, 1900, true, true, true},
        {"illegal_param", 17, 1905, false, false, true},
        {"lan mode", 18, 1906, false, false, false},
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    // One device for each row, because some statuses drop the facade and nothing could be fired at
    // that device afterwards.
    Loaded l(n);
    ASSERT_TRUE(l.ok);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        DeviceIteminfo* d = l.device(i + 1);
        ASSERT_NE(d, nullptr);
        // Each device is brought online first, so the changes checked below are the work of the
        // status under test.
        ASSERT_TRUE(fire(d, status("success"))) << c.word;
        ASSERT_EQ(d->m_LoginStatus, 1) << c.word;
        EXPECT_EQ(online(d), kAllOnline) << c.word;
        EXPECT_EQ(d->m_LinkState, 0) << c.word;

        // Created after the success, so that its announcement is not counted with the one expected
        // for the word.
        QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);
        ASSERT_TRUE(fire(d, status(c.word))) << c.word;
        EXPECT_EQ(d->m_LoginStatus, c.status) << c.word;
        QString text = LoadStringFromID(c.text);
        // This text has two places to fill, the limit count and the lock seconds; the device fills
        // them from the same fields.
        if (c.status == 12)
            text = text.arg(d->m_LoginLimitCount).arg(d->m_LockSeconds);
        EXPECT_EQ(d->getDevLoginStatus(), text) << c.word;
        EXPECT_FALSE(d->getDevLoginStatus().startsWith(QLatin1String("[T"))) << c.word;
        EXPECT_EQ(d->isNeedCloseAutoLogin(), c.logsOut) << c.word;
        EXPECT_EQ(d->facade() == nullptr, c.logsOut) << c.word;
        // The link state is 1 after a logout, 2 when the device is offline but keeps its facade,
        // and 0 while it is online. logsOut has to be tested first, because those rows are offline
        // in the tree as well: "max user" gives 1, "ip filter" 2 and "relay mode" 0.
        EXPECT_EQ(d->m_LinkState, c.logsOut ? 1 : (c.treeOffline ? 2 : 0)) << c.word;
        // The leading 0 comes from the success above. "connect fail" adds a 1, while "connecting"
        // leaves {0} although its channels go offline.
        EXPECT_EQ(offlineAlarms(d), c.offlineAlarm ? (QList<int>{0, 1}) : QList<int>{0}) << c.word;
        EXPECT_EQ(online(d), c.treeOffline ? kAllOffline : kAllOnline) << c.word;
        EXPECT_EQ(d->isOnlineDev(), !c.treeOffline) << c.word;
        ASSERT_EQ(announced.count(), 1) << c.word;
        EXPECT_EQ(announced.at(0).at(0).toInt(), c.status) << c.word;
        EXPECT_EQ(announced.at(0).at(1).toBool(), true) << c.word;
    }
    // Nothing logs the refused devices in again: their connections are gone
    // (no reconnection of the network SDK) and no login call follows.
    const size_t logins = rb::count("zt_device_login_ex");
    // The condition never holds, so this waits out the full limit and gives a late reconnection
    // the time to show up in the count.
    clienttest::waitFor([] { return false; }, 1200);
    EXPECT_EQ(rb::count("zt_device_login_ex"), logins);
}

TEST(ConnectStatus, ThirdCloseInARowMakesTheDeviceOffline)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, status("success")));
    QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);
    // Records of the earlier success may already be in the intake, so the closes are measured as a
    // difference from here.
    const int jsonBefore = zt_fake::alarmIntake().jsonAlarms.size();

    // Two closes, a "connecting" between them: nothing changes.
    ASSERT_TRUE(fire(d, status("close")));
    ASSERT_TRUE(fire(d, status("connecting")));
    EXPECT_EQ(d->m_LoginStatus, 0);
    // The success lets the count of closes start again: the close before it and the two after it
    // make three in total, yet the device stays online because they are not in a row.
    ASSERT_TRUE(fire(d, status("success")));
    // Drops the announcements of "connecting" and of the success, so the count below speaks for
    // the two closes alone.
    announced.clear();
    ASSERT_TRUE(fire(d, status("close")));
    ASSERT_TRUE(fire(d, status("close")));
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(d->m_LoginStatus, 1);
    EXPECT_EQ(online(d), kAllOnline);
    // One 0 from each of the two successes, and no 1 as long as the third close in a row is
    // missing.
    EXPECT_EQ(offlineAlarms(d), (QList<int>{0, 0}));
    // Each close of an online device is a log record for the alarm panel.
    EXPECT_EQ(zt_fake::alarmIntake().jsonAlarms.size() - jsonBefore, 3);

    // The third close without a success in between: now the status, the tree and the alarm change
    // together, with a single announcement.
    ASSERT_TRUE(fire(d, status("close")));
    EXPECT_EQ(d->m_LoginStatus, 2);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(online(d), kAllOffline);
    EXPECT_EQ(offlineAlarms(d), (QList<int>{0, 0, 1}));
    EXPECT_NE(d->facade(), nullptr); // the facade keeps reconnecting

    // Further failures raise no second alarm and leave the tree alone.
    ASSERT_TRUE(fire(d, status("connect fail")));
    EXPECT_EQ(offlineAlarms(d), (QList<int>{0, 0, 1}));

    // The next success ends the alarm and brings the channels back.
    ASSERT_TRUE(fire(d, status("success")));
    EXPECT_EQ(offlineAlarms(d), (QList<int>{0, 0, 1, 0}));
    EXPECT_EQ(online(d), kAllOnline);
    ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
    ASSERT_NE(g, nullptr);
    // The group counts its offline devices, so the return of its one device has to bring the
    // counter back to 0.
    EXPECT_EQ(g->m_nOffline, 0);
}

TEST(ConnectStatus, HttpApiSession)
{
    Loaded l(2);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(d->m_pParamWrap);
    QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);

    // The facade delivers this part as JSON text inside a JSON string, so it is serialized on its
    // own and then put into info as a string. "dev_type" is text because the number is larger than
    // 2^53, beyond which a double no longer holds every integer exactly.
    const QByteArray deviceInfo =
        QJsonDocument(QJsonObject{{"data", QJsonObject{{"channel_num", 4}, {"analog_channel_num", 0},
                                                       {"dev_type", "6508830681501665536"},
                                                       {"device_type", "N4-HTTP"},
                                                       {"support_record_tag", true}}}})
            .toJson(QJsonDocument::Compact);
    QJsonObject info{{"real_ip_or_id", "127.0.0.1"}, {"ip", "127.0.0.1"}, {"port", 8080},
                     {"token", "tok-secret"}, {"cookie", "cookie-secret"}, {"is_https", 0},
                     {"password_enc", 1}, {"device_info", QString::fromUtf8(deviceInfo)}};
    // "success" without channel information: nothing changes.
    modeltest::clearLog();
    // The log was cleared just before this report, so the search for the token and the cookie
    // further down covers both logins of this device.
    ASSERT_TRUE(fire(d, QJsonDocument(QJsonObject{{"status", "success"}, {"info", info}}).toJson()));
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(d->m_LoginDone, false);

    // One item for each connect status the test knows; their order gives the order of the online
    // flags expected below.
    const QByteArray channels =
        R"({"result":"success","data":{"channel_param":{"items":[{"connect_status":"Online"},)"
        R"({"connect_status":"Offline"},{"connect_status":"Sleep"},{"connect_status":"Connect"}]}}})";
    // The one difference from the report before, so the missing channel information is what kept
    // that login from being done.
    info.insert("channel_info", QString::fromUtf8(channels));
    ASSERT_TRUE(fire(d, QJsonDocument(QJsonObject{{"status", "success"}, {"info", info}}).toJson()));
    EXPECT_EQ(d->m_LoginStatus, 1);
    EXPECT_EQ(d->m_IsHttps, 0);
    EXPECT_EQ(d->m_HttpPort, 8080);
    EXPECT_EQ(d->m_PasswordEnc, 1);
    EXPECT_EQ(d->m_EquipmentType, QStringLiteral("N4-HTTP"));
    EXPECT_TRUE(d->m_SupportRecordTag);
    EXPECT_EQ(d->m_DevType, 3); // bits 40-43 of "dev_type"
    // Online and connecting count as online, asleep as online in the status bits.
    EXPECT_EQ(online(d), (QList<bool>{true, false, true, true}));
    ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->m_bAIAnalysis);
    // Four channels of a kind 3 device, so the group must not be shown as a single camera.
    EXPECT_FALSE(g->m_bSingleChannel);
    for (const QString& line : modeltest::logLines()) {
        EXPECT_FALSE(line.contains(QLatin1String("tok-secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("cookie-secret"))) << line.toStdString();
    }

    // "first_modify_pwd" makes the login a first login: no announcement.
    DeviceIteminfo* first = l.device(2);
    QSignalSpy firstAnnounced(first, &DeviceIteminfo::sendConnectStatus);
    // A copy that keeps the channel information; insert then replaces just "device_info". The
    // login is therefore complete, and the flag alone makes it a first login.
    QJsonObject firstInfo = info;
    firstInfo.insert("device_info", QString::fromUtf8(QJsonDocument(QJsonObject{
        {"data", QJsonObject{{"channel_num", 1}, {"first_modify_pwd", true}}}}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(fire(first, QJsonDocument(QJsonObject{{"status", "success"}, {"info", firstInfo}}).toJson()));
    EXPECT_EQ(first->m_LoginStatus, 15);
    EXPECT_TRUE(first->m_FirstLogin);
    EXPECT_FALSE(first->m_OnlineReported);
    EXPECT_EQ(firstAnnounced.count(), 0);
    // A normal success would have left a 0 here. A first login is not reported as online, so it
    // does not end an offline alarm either.
    EXPECT_EQ(offlineAlarms(first), QList<int>{});
}

TEST(ConnectStatus, VidPidGidAndUnknownWords)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, R"({"status":"p2p mode","vid":43590,"pid":13107,"gid":13107})"));
    // The three numbers become lower-case hex joined by underscores: 43590 is 0xaa46 and 13107 is
    // 0x3333.
    EXPECT_EQ(d->m_vpg, QStringLiteral("aa46_3333_3333"));
    EXPECT_TRUE(d->isZTVTutkP2P());
    EXPECT_EQ(d->m_LoginStatus, 13);
    QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);
    // The report is delivered, but a word without a status must leave the last status, here 13,
    // untouched.
    ASSERT_TRUE(fire(d, status("no such word")));
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(d->m_LoginStatus, 13);
}

TEST(ConnectStatus, LoginLockCountsDown)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, status("success")));
    // A report without seconds changes nothing.
    d->updateDevLoginStatus(QJsonObject{{"loginlimitcount", 3}, {"times", 0}});
    // Gives queued work a chance to run first; otherwise a change that arrives late would go
    // unnoticed by the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(d->m_LoginStatus, 1);

    QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);
    d->updateDevLoginStatus(QJsonObject{{"loginlimitcount", 3}, {"times", 3}});
    ASSERT_TRUE(clienttest::waitFor([&] { return announced.count() == 1; }));
    EXPECT_EQ(d->m_LoginStatus, 12);
    EXPECT_EQ(announced.at(0).at(0).toInt(), 12);
    EXPECT_EQ(d->facade(), nullptr); // locked out: logged out, no retry
    // The first place takes the limit count and the second the seconds. Both are 3 here, so this
    // line would not notice them being swapped.
    EXPECT_EQ(d->getDevLoginStatus(), LoadStringFromID(1302).arg(QStringLiteral("3"), QStringLiteral("3")));
    // The tooltip's seconds count down and stop at 0.
    QStringList seen;
    // The condition doubles as a sampler: it notes the seconds whenever they differ from the last
    // value noted, so seen becomes the course of the countdown, such as 3, 2, 1, 0.
    clienttest::waitFor([&] {
        if (seen.isEmpty() || seen.last() != d->m_LockSeconds)
            seen << d->m_LockSeconds;
        return d->m_LockSeconds == QLatin1String("0");
    }, 6000);
    EXPECT_EQ(seen.last(), QStringLiteral("0"));
    // With 2 and 1 both required, a counter that jumped straight to 0 would fail. The starting
    // value is not demanded.
    EXPECT_TRUE(seen.contains(QStringLiteral("2")));
    EXPECT_TRUE(seen.contains(QStringLiteral("1")));
}

TEST(ConnectStatus, BinaryReportsReachTheWebClient)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    // The facade passes reports once the login has its information.
    ASSERT_TRUE(fire(d, R"({"status":"success","info":{}})"));
    QList<QPair<int, QByteArray>> got;
    // The bytes are copied while the slot runs, so the test does not depend on how long the
    // sender's buffer lives.
    QObject::connect(d, &DeviceIteminfo::AlarmRptSgl, d, [&](quint16 kind, void* data, uint length) {
        got << qMakePair(int(kind), QByteArray(static_cast<const char*>(data), int(length)));
    });
    // The length is given because the data contains a zero byte; built from the pointer alone, the
    // string would end after its first byte.
    ASSERT_TRUE(rb::fireBinaryReport(d->facade()->deviceHandle(), 611, std::string("\x01\x00\x02", 3)));
    ASSERT_TRUE(clienttest::waitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got.at(0).first, 611);
    EXPECT_EQ(got.at(0).second, QByteArray("\x01\x00\x02", 3));
}

TEST(ConnectStatus, ChannelStatusReportReachesTheTree)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, R"({"status":"success","info":{}})"));
    ASSERT_EQ(online(d), kAllOnline);
    // The entries go by position, the first one being channel 0.
    ASSERT_TRUE(rb::fireJsonReport(d->facade()->deviceHandle(), "ZTSDKChannelStatusEx",
                                   R"([{"online":1},{"online":0},{"online":3},{"online":4}])"));
    // Waits for the first difference from the state before, since the report need not have reached
    // the tree when the call returns. The exact flags are checked after that.
    ASSERT_TRUE(clienttest::waitFor([&] { return online(d) != kAllOnline; }));
    // Asleep and connecting count as online in the status bits.
    EXPECT_EQ(online(d), (QList<bool>{true, false, true, true}));
    // The channel state is finer than the online flag. Channel 1 reported 0 and has state -1;
    // channel 2 reported 3 and has state 6, although its flag in the tree is true.
    EXPECT_EQ(d->getChState(1), -1);
    EXPECT_EQ(d->getChState(2), 6);
}

TEST(ConnectStatus, DeviceKindOfAnHttpLogin)
{
    // The kind is taken from bits 40-43 of "dev_type", given as text or as a number. If they are 0
    // or the key is missing, the channel counts decide: one channel gives 4, four without analog
    // ones give 3, four with two analog ones stay 0. In the fourth row 0x5A540305 is shifted by
    // 32, so its bits 8-11 land on 40-43 and give 3, whatever the analog count says.
    struct Case {
        QJsonValue devType;
        int channels, analog;
        int kind;
        bool singleCamera;
    } cases[] = {
        {QStringLiteral("0"), 1, 0, 4, true},                       // kind 0 with one channel: a camera
        {QJsonValue(qint64(4) << 40), 2, 0, 4, true},                // kind 4 as a number
        {QStringLiteral("0"), 4, 0, 3, false},                      // no analog channels: NVR
        {QString::number(qint64(0x5A540305) << 32), 4, 2, 3, false}, // bits 40-43 give 3
        {QJsonValue(), 4, 2, 0, false},                              // hybrid DVR
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    Loaded l(n);
    ASSERT_TRUE(l.ok);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        DeviceIteminfo* d = l.device(i + 1);
        QJsonObject data{{"channel_num", c.channels}, {"analog_channel_num", c.analog}};
        // A default QJsonValue is null, and for that row the key is left out altogether instead of
        // being sent as null.
        if (!c.devType.isNull())
            data.insert("dev_type", c.devType);
        // The channel information has an empty list of items, yet it must be present: without it a
        // success does not complete the login.
        const QJsonObject info{
            {"ip", "127.0.0.1"}, {"is_https", 0},
            {"device_info", QString::fromUtf8(QJsonDocument(QJsonObject{{"data", data}}).toJson())},
            {"channel_info", R"({"result":"success","data":{"channel_param":{"items":[]}}})"}};
        ASSERT_TRUE(fire(d, QJsonDocument(QJsonObject{{"status", "success"}, {"info", info}}).toJson())) << i;
        EXPECT_EQ(d->m_DevType, c.kind) << i;
        EXPECT_EQ(d->m_LoginStatus, 1) << i;
        ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
        ASSERT_NE(g, nullptr) << i;
        // The flag follows the kind and not the count: the second row has two channels and still
        // counts as a single camera.
        EXPECT_EQ(g->m_bSingleChannel, c.singleCamera) << i;
        EXPECT_TRUE(g->m_bAIAnalysis) << i;
    }
}

TEST(ConnectStatus, DeviceLoginModeUpdatesItsOwnChannels)
{
    Registry r(1);
    ASSERT_TRUE(r.ok());
    // The answers of the SDK are prepared before the login, because the device asks for them while
    // it handles the login and the success.
    rb::script("zt_get_channel_number", 3);
    rb::script("zt_get_analogy_channel_number", 0);
    rb::script("zt_get_device_type", 3);
    rb::onCall("zt_get_login_rsp", [](const rb::Call& c, void*) {
        static const char reply[] = R"({"ChannelNum":3,"AnalogChNum":0})";
        // Argument 1 is the caller's buffer and argument 2 its size. sizeof counts the terminating
        // zero, so the text arrives complete with it, and a buffer that is not larger than that is
        // left unwritten.
        if (int(c.raw.at(2)) > int(sizeof reply))
            std::memcpy(reinterpret_cast<char*>(c.raw.at(1)), reply, sizeof reply);
    });
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    ASSERT_NE(d, nullptr);
    d->CreateConnection(); // as the login dialog does before the first login
    d->m_ID = 1;
    d->m_ChannelNum = 3;
    d->m_Address = QStringLiteral("127.0.0.1");
    // The channels are made by hand and appended in the order of their numbers, so position and
    // number agree, which the lookups by number below compare against.
    for (int i = 0; i < 3; ++i) {
        auto* c = new ztChannelData(d);
        c->m_deviceId = 1;
        c->m_chNo = i;
        d->m_Channels << c;
    }
    // Reads the device's own channels, unlike online(), which asks the group model.
    auto states = [&] {
        QList<bool> out;
        for (ztChannelData* c : d->m_Channels)
            out << c->m_bOnline;
        return out;
    };
    QSignalSpy openAll(d, &DeviceIteminfo::openPreviewForDevLogin);
    d->login(false, true, QString());
    ASSERT_NE(d->facade(), nullptr);
    ASSERT_TRUE(fire(d, status("success")));
    // An NVR whose channels were never reported: all offline, and the live
    // page is asked to open them.
    EXPECT_EQ(states(), (QList<bool>{false, false, false}));
    EXPECT_EQ(openAll.count(), 1);
    // The first success had no "info", and the facade passes reports once the login has its
    // information, so this one has to come before the channel report.
    ASSERT_TRUE(fire(d, R"({"status":"success","info":{}})"));
    ASSERT_TRUE(rb::fireJsonReport(d->facade()->deviceHandle(), "ZTSDKChannelStatusEx",
                                   R"([{"online":1},{"online":3},{"online":0}])"));
    ASSERT_TRUE(clienttest::waitFor([&] { return states() == QList<bool>{true, true, false}; }));
    EXPECT_EQ(d->getDevRemoteChannel(2), d->m_Channels.at(2));
    // With three channels, 0 to 2 are valid; a number past the end or below zero gives null.
    EXPECT_EQ(d->getDevRemoteChannel(3), nullptr);
    EXPECT_EQ(d->getDevRemoteChannel(-1), nullptr);

    ASSERT_TRUE(fire(d, status("connect fail")));
    EXPECT_EQ(states(), (QList<bool>{false, false, false}));
    EXPECT_EQ(d->m_LoginStatus, 2);
    d->logout();
    EXPECT_EQ(d->m_LinkState, 1);
    EXPECT_EQ(d->facade(), nullptr);
}

TEST(ConnectStatus, DeviceLoginWithTheFactoryPasswordIsCancelled)
{
    // Two conditions must meet for a cancel, the factory password and an administrator's login, so
    // each of the other two rows breaks one of them.
    struct Case {
        const char* password;
        int isAdmin;
        bool cancelled;
    } cases[] = {{"58316274", 1, true}, {"58316274", 0, false}, {"changed-1", 1, false}};
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = true;
    for (const Case& c : cases) {
        // A new registry for each row, so the device starts without the login state of the row
        // before.
        Registry r(1);
        ASSERT_TRUE(r.ok());
        rb::script("zt_get_channel_number", 1);
        rb::script("zt_get_analogy_channel_number", 0);
        rb::script("zt_get_device_type", 4);
        const std::string reply = R"({"ChannelNum":1,"AnalogChNum":0,"ISAdmin":)" + std::to_string(c.isAdmin) + "}";
        rb::onCall("zt_get_login_rsp", [reply](const rb::Call& call, void*) {
            // A buffer larger than the text has room for the terminating zero as well, which is
            // why size() + 1 bytes can be copied.
            if (int(call.raw.at(2)) > int(reply.size()))
                std::memcpy(reinterpret_cast<char*>(call.raw.at(1)), reply.c_str(), reply.size() + 1);
        });
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        ASSERT_NE(d, nullptr);
        d->CreateConnection();
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Password = QString::fromLatin1(c.password);
        QSignalSpy cancel(d, &DeviceIteminfo::devLoginCancel);
        QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);
        d->login(false, true, QString());
        ASSERT_TRUE(fire(d, R"({"status":"success","info":{}})")) << c.password;
        // Lets queued signals arrive before they are counted, which matters most for the rows that
        // expect none.
        QCoreApplication::processEvents();
        EXPECT_EQ(cancel.count(), c.cancelled ? 1 : 0) << c.password << c.isAdmin;
        // A cancelled login must not look like a successful one: the device is neither marked as
        // reported online nor announced.
        EXPECT_EQ(d->m_OnlineReported, !c.cancelled) << c.password << c.isAdmin;
        EXPECT_EQ(announced.count(), c.cancelled ? 0 : 1) << c.password << c.isAdmin;
        d->logout();
    }
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = false;
}

// The device-login mode has no device list: once the device was logged in,
// losing it shows why, for the statuses that have a reason to tell.
TEST(ConnectStatus, DeviceLoginModeTellsWhyTheDeviceWasLost)
{
    Registry r(1);
    ASSERT_TRUE(r.ok());
    rb::script("zt_get_channel_number", 1);
    rb::script("zt_get_analogy_channel_number", 1);
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    ASSERT_NE(d, nullptr);
    d->CreateConnection();
    d->m_ID = 1;
    d->m_Address = QStringLiteral("127.0.0.1");
    zt_fake::PopupSpy popups;
    struct Case {
        const char* word;
        int text; // 0: no pop-up
    } cases[] = {
        {"connect fail", 500},   {"user or password error", 495}, {"user no right", 496}, {"max user", 497},
        {"user disabled", 498},  {"forbidden ip", 499},           {"connecting", 0},     {"unknown error", 0},
        {"ip filter", 0},        {"login_failed_or_block", 0},    {"p2p mode", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Statuses such as "max user" log the device out and leave no facade, so the next row
        // needs a new login. After the others, such as "connecting", the facade is still there and
        // is used again.
        if (!d->facade())
            d->login(false, true, QString());
        ASSERT_NE(d->facade(), nullptr);
        ASSERT_TRUE(fire(d, status("success")));
        // The reason is told for a device that had been logged in, so without this the rows that
        // expect a pop-up would test nothing.
        ASSERT_TRUE(d->m_LoginDone);
        // Removes whatever the login or the success may have shown, so the count belongs to the
        // status of this row.
        popups.clear();
        ASSERT_TRUE(fire(d, status(c.word)));
        if (c.text) {
            ASSERT_EQ(popups.count(), 1);
            EXPECT_TRUE(popups.showedText(c.text));
            EXPECT_FALSE(popups.lastText().startsWith("[T"));
        } else {
            EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
        }
    }
    d->logout();
}

// The device's group in the tree follows the device from the login call on
// (it connects, so its group shows offline), not only from its first report.
TEST(ConnectStatus, LoginRefreshesTheGroupIcon)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    // A loaded device has its facade already; it is logged out first so that the login below is a
    // fresh one.
    d->logout();
    ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
    ASSERT_NE(g, nullptr);
    // The group is given the opposite of what is expected after the login, so the values can turn
    // out right just by being refreshed.
    g->m_nOffline = 0;
    g->m_bFaceSupport = true;
    d->m_SupportFaceOP = false;
    d->login(false, true, QString());
    ASSERT_NE(d->facade(), nullptr);
    EXPECT_EQ(g->m_nOffline, 1);
    EXPECT_FALSE(g->m_bFaceSupport);
    ASSERT_TRUE(fire(d, status("success")));
    // The offline mark from the login call is temporary: the success takes it back.
    EXPECT_EQ(g->m_nOffline, 0);
}

// An ONVIF camera's close comes from its SDK only when a stream stalled or a
// login failed: the first one makes it offline.
TEST(ConnectStatus, AnOnvifCamerasFirstCloseMakesItOffline)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    // Set before the first status, because the vendor decides how many closes the device
    // tolerates.
    d->m_FactoryType = VendorType_ONVIF;
    ASSERT_TRUE(fire(d, status("success")));
    ASSERT_EQ(online(d), kAllOnline);
    QSignalSpy announced(d, &DeviceIteminfo::sendConnectStatus);
    // One close does here what takes three in a row for the other devices: status 2, one
    // announcement, the channels offline and the alarm begun.
    ASSERT_TRUE(fire(d, status("close")));
    EXPECT_EQ(d->m_LoginStatus, 2);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(online(d), kAllOffline);
    EXPECT_EQ(offlineAlarms(d), (QList<int>{0, 1}));
    // Back: online again at the next success.
    ASSERT_TRUE(fire(d, status("connecting")));
    ASSERT_TRUE(fire(d, status("success")));
    EXPECT_EQ(online(d), kAllOnline);
}
