// The HTTP API replies a device object routes by request index: every index
// of the table reaches its one receiver (time-outs and bodiless replies
// alike), the two time requests of the live windows arrive with their
// parameter also when they time out, the base information's P2P id and its
// conflict with another device, the face groups after a parameter change.
#include "loaded_devices.h"

#include "faceoperateobj.h"
#include "httpobj.h"
#include "zt_devsim/devsim.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>

using devicetest::Loaded;
using devicetest::fire;

namespace {

// The reply handed to fire() before the first test looks at the device's own face object.
const QByteArray kSuccess = R"({"status":"success","info":{}})";

// The receiver each index reaches.
QString expectedReceiver(int i)
{
    // Both ends count, so in(1, 7) covers 1 and 7 as well.
    auto in = [i](int a, int b) { return i >= a && i <= b; };
    // Tested before the ranges: 1000, 1001, 4711 and 65535 share one receiver, while 999 falls
    // through to the empty name at the end.
    if (i >= 1000) return "PreviewTimeSeq";
    if (i == 0) return "information";
    if (in(1, 7)) return "Config";
    if (in(8, 27)) return "AlarmWidget";
    if (in(28, 49)) return "SetupWidget";
    if (in(50, 52)) return "SceneCount";
    if (i == 53 || i == 54 || in(60, 63)) return "Cognition";
    if (in(55, 59)) return "ChangeGroup";
    if (in(64, 68) || in(90, 96) || i == 101) return "AISceneCC";
    if (i == 69) return "OSDInfo";
    if (i == 70) return "OSDRes";
    if (i == 71 || i == 72 || in(98, 100) || in(102, 104)) return "PreviewPTZ";
    if (i == 73 || i == 97) return "sharedHub";
    // The two hub names belong to no signal that watch() connects; the routing test adds them
    // itself when a hub has taken the device as current.
    if (in(74, 83) || in(108, 111) || i == 117 || in(160, 199)) return "ownHub";
    if (in(84, 89)) return "VideoSetting";
    static const std::map<int, const char*> single = {
        {105, "PlayBackPic"}, {106, "Picimage"},       {107, "RemoteLog"},      {112, "SearchTag"},
        {113, "AddTag"},      {114, "ModifyTag"},      {115, "DelTag"},         {118, "PicRecordByMonth"},
        {119, "EncyPwd"},     {139, "RangeRes"},       {142, "PasswordRule"},   {143, "PublicKey"},
        {144, "upgrade"},     {145, "upgrade"}};
    auto it = single.find(i);
    // An index in no range and not in the map, such as -1, 116, 140, 200 or 999, gives an empty
    // name, which the test reads as "reaches nobody".
    return it == single.end() ? QString() : QString::fromLatin1(it->second);
}

// Three parallel lists: position k in each belongs to the same signal, as record() appends to all
// of them together.
struct Seen {
    QStringList names;
    QList<int> indexes;
    QList<int> results;
};

void record(Seen& s, const char* name, int index, int result)
{
    s.names << QString::fromLatin1(name);
    s.indexes << index;
    s.results << result;
}

// Connects the device's reply signals to s. The lambdas hold s by reference, so it must exist as
// long as signals can arrive; a test empties it by assigning a new Seen, which keeps the reference
// good. The connections end with ctx.
void watch(DeviceIteminfo* d, QObject* ctx, Seen& s)
{
    using D = DeviceIteminfo;
    // One array can hold these signals because they share one signature; those with other
    // parameters are connected separately below.
    struct Sig {
        void (D::*signal)(int, QJsonObject, int);
        const char* name;
    } const sigs[] = {
        {&D::sendHttpObjSigConfig, "Config"},         {&D::sendHttpObjSigAlarmWidget, "AlarmWidget"},
        {&D::sendHttpObjSigSetupWidget, "SetupWidget"}, {&D::sendHttpObjSigSceneCountWidget, "SceneCount"},
        {&D::sendHttpObjSigCognition, "Cognition"},   {&D::sendHttpObjSigChangeGroup, "ChangeGroup"},
        {&D::sendHttpObjSigAISceneCC, "AISceneCC"},   {&D::sendHttpObjSigPreviewPTZ, "PreviewPTZ"},
        {&D::sendHttpObjSigVideoSetting, "VideoSetting"}, {&D::sendPlayBackPic, "PlayBackPic"},
        {&D::sendPicimage, "Picimage"},               {&D::sendRemoteLog, "RemoteLog"},
        {&D::sendSearchTagPlayBack, "SearchTag"},     {&D::sendAddTagName, "AddTag"},
        {&D::sendModifyTagName, "ModifyTag"},         {&D::sendDelTagPlayBack, "DelTag"},
        {&D::sendGetPicRecordByMonth, "PicRecordByMonth"}, {&D::SetEncyPwdSuccess, "EncyPwd"},
        {&D::sendGetRangeRes, "RangeRes"},            {&D::sendGetPasswordRuleRes, "PasswordRule"},
        {&D::sendGetPublicKeyRes, "PublicKey"},       {&D::sendGetPreviewTimeSeq, "PreviewTimeSeq"},
    };
    for (const Sig& sig : sigs) {
        // The lambda copies this pointer to a literal, as the table itself is gone once watch()
        // returns.
        const char* name = sig.name;
        QObject::connect(d, sig.signal, ctx, [&s, name](int i, QJsonObject, int r) { record(s, name, i, r); });
    }
    // This signal carries no index argument, so the index is read back from the reply; a reply
    // without the key would be recorded as 0.
    QObject::connect(d, &D::SendOSDChannelInfo, ctx, [&s](QJsonObject o, int r) {
        record(s, "OSDInfo", o.value("currentIndex").toInt(), r);
    });
    QObject::connect(d, &D::SendOSDChannelRes, ctx, [&s](QJsonObject o, int r) {
        record(s, "OSDRes", o.value("currentIndex").toInt(), r);
    });
    // Result and parameter are packed into one number, the result in the last digit: result 2 with
    // parameter 7 is recorded as 72. This needs a one-digit result and a parameter that fits an
    // int.
    QObject::connect(d, &D::sendGetPreviewTime, ctx,
                     [&s](int i, QJsonObject, int r, qint64 p) { record(s, "PreviewTime", i, r + int(p) * 10); });
    QObject::connect(d, &D::sendGetReordDevTime, ctx,
                     [&s](int i, QJsonObject, int r, qint64 p) { record(s, "ReordDevTime", i, r + int(p) * 10); });
}

} // namespace

TEST(HttpRouting, EveryIndexReachesItsReceiver)
{
    // Declared ahead of the loaded device, so it is destroyed after it.
    clienttest::ModalAnswerer dialogs([](Dialog_Base*, QWidget*) {});
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_TRUE(fire(d, kSuccess));
    auto* own = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
    FaceOperateObj* shared = Model_ServiceLocator::getFaceOperateObj();
    // The cast gives null for an object of another type, and both hubs are dereferenced for each
    // reply below.
    ASSERT_TRUE(own && shared);
    QObject ctx;
    Seen seen;
    watch(d, &ctx, seen);

    QList<int> indexes;
    for (int i = -2; i <= 200; ++i)
        indexes << i;
    // Both sides of the limit at 1000, then values far past it.
    indexes << 999 << 1000 << 1001 << 4711 << 65535;
    for (int result : {0, 1, 2}) {
        for (int i : indexes) {
            SCOPED_TRACE(QStringLiteral("index %1 result %2").arg(i).arg(result).toStdString());
            // Emptied for each reply, so that what is found afterwards came from this one alone.
            seen = Seen();
            // A hub that handles a reply takes its device as current.
            own->OnOperateRsp(QJsonObject(), nullptr);
            // The null device clears the hub's current one; a hub that holds d after the reply
            // must have taken it in this round.
            shared->OnOperateRsp(QJsonObject(), nullptr);
            const QString want = expectedReceiver(i);
            // The OSD replies of a settings page; a failed first password
            // (a success would log the device in again).
            d->m_OsdForSettings = (i == 69 || i == 70);
            // The index is in the body too, because the two OSD recorders read it from there.
            const QJsonObject reply{{"currentIndex", i}, {"result", "failed"}};
            // The records are read straight after this call without running an event loop, so a
            // receiver counts only if it is signalled during the call.
            d->recHttpResp(i, reply, result);
            QStringList got = seen.names;
            if (own->currentDevice() == d)
                got << "ownHub";
            if (shared->currentDevice() == d)
                got << "sharedHub";
            // No watched signal and no hub stands for these, so the check is that none of them was
            // reached by mistake.
            if (want == "information" || want == "upgrade" || want.isEmpty()) {
                EXPECT_TRUE(got.isEmpty()) << got.join(',').toStdString();
                continue;
            }
            // Comparing the whole list catches a second receiver as well as a missing one.
            ASSERT_EQ(got, QStringList{want});
            // A reply taken by a hub leaves no record: for index 74 got is "ownHub" while seen
            // stays empty.
            if (!seen.indexes.isEmpty()) {
                EXPECT_EQ(seen.indexes.first(), i);
                EXPECT_EQ(seen.results.first(), result);
            }
        }
    }
    d->m_OsdForSettings = false;

    // With a parameter only the two time requests, the tag changes and the
    // statistics searches (by the tab's request number) reach anyone; a tag
    // change's and a statistics answer keep their own result.
    for (int i : indexes) {
        seen = Seen();
        d->recHttpRespWithParam(i, QJsonObject(), 2, 7);
        // The same receiver as these indexes have without a parameter.
        const bool statistics = i >= 1 && i <= 7;
        if (statistics)
            EXPECT_EQ(seen.names, QStringList{"Config"}) << i;
        else if (i == 116)
            EXPECT_EQ(seen.names, QStringList{"PreviewTime"});
        else if (i == 140)
            EXPECT_EQ(seen.names, QStringList{"ReordDevTime"});
        else if (i == 114)
            EXPECT_EQ(seen.names, QStringList{"ModifyTag"});
        else if (i == 115)
            EXPECT_EQ(seen.names, QStringList{"DelTag"});
        else
            EXPECT_TRUE(seen.names.isEmpty()) << i;
        if (!seen.results.isEmpty()) {
            // The tag and statistics signals carry the plain result 2; the two time signals record
            // 2 + 7 * 10 = 72.
            EXPECT_EQ(seen.results.first(), i == 114 || i == 115 || statistics ? 2 : 2 + 70) << i;
        }
    }
}

// A live window's time request that the device never answers still reaches
// the window, with its parameter, as a time-out.
TEST(HttpRouting, TimeRequestTimeOutsReachTheWindow)
{
    zt_devsim::Device dev{zt_devsim::DeviceConfig()};
    zt_devsim::HttpFaults faults;
    // The fault is set by path, so it silences both requests below.
    faults.reply_faults["/API/SystemConfig/DateTime/Get"] = zt_devsim::HttpReplyFault::Silent;
    dev.set_http_faults(faults);
    DeviceIteminfo d(false, nullptr);
    d.m_IsHttps = 0;
    d.m_HttpIp = d.m_Address = QStringLiteral("127.0.0.1");
    d.m_HttpPort = d.m_Port = dev.port();
    QObject ctx;
    Seen seen;
    watch(&d, &ctx, seen);
    // The two requests differ in index and in parameter (5 and 6), so that their time-outs can be
    // told apart.
    d.httpClient()->postAPIwithParam(QStringLiteral("/API/SystemConfig/DateTime/Get"), QJsonObject(), 116, 5, 20);
    d.httpClient()->postAPIwithParam(QStringLiteral("/API/SystemConfig/DateTime/Get"), QJsonObject(), 140, 6, 20);
    ASSERT_TRUE(clienttest::waitFor([&] { return seen.names.size() >= 2; }, 60000));
    // The time-outs may come in either order. Sorting the names alone breaks their pairing with
    // the results, which are therefore looked up by value.
    seen.names.sort();
    EXPECT_EQ(seen.names, (QStringList{"PreviewTime", "ReordDevTime"}));
    // Result 2, the time-out, with parameter 5 packed as 52; the next line expects 62.
    EXPECT_TRUE(seen.results.contains(2 + 50));
    EXPECT_TRUE(seen.results.contains(2 + 60));
}

TEST(HttpRouting, BaseInformationAndItsP2PId)
{
    Loaded l(2);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* a = l.device(1);
    DeviceIteminfo* b = l.device(2);
    // Set directly on the second device, so that the id is in use before the first one is offered
    // it.
    b->m_P2PID = QStringLiteral("P2P-TAKEN");
    auto info = [](const char* id) {
        return QJsonObject{{"result", "success"}, {"data", QJsonObject{{"p2p_id", id}}}};
    };
    // The cases run in order on one device and build on each other: the id taken in the first is
    // the one the others must leave in place. The case that logs out has to stay last, since each
    // case starts by requiring a facade.
    struct Case {
        const char* name;
        QJsonObject reply;
        int result;
        int loginType;
        QString p2pAfter;
        bool loggedOut;
    } cases[] = {
        {"a new id is taken", info("P2P-NEW"), 0, 0, "P2P-NEW", false},
        {"a failed request changes nothing", info("P2P-OTHER"), 2, 0, "P2P-NEW", false},
        {"not a success", QJsonObject{{"result", "failed"}, {"data", QJsonObject{{"p2p_id", "X"}}}}, 0, 0, "P2P-NEW", false},
        {"another device's id, logging in by address", info("P2P-TAKEN"), 0, 0, "P2P-NEW", false},
        {"another device's id, logging in by P2P", info("P2P-TAKEN"), 0, 1, "P2P-NEW", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->m_LoginType = c.loginType;
        ASSERT_NE(a->facade(), nullptr);
        // Index 0 is the base information, handed in directly without a request.
        a->recHttpResp(0, c.reply, c.result);
        EXPECT_EQ(a->m_P2PID, c.p2pAfter);
        EXPECT_TRUE(a->m_HasP2PID);
        // A missing facade is the sign that the device was logged out.
        EXPECT_EQ(a->facade() == nullptr, c.loggedOut);
    }
    EXPECT_EQ(b->m_P2PID, QStringLiteral("P2P-TAKEN"));
}

TEST(HttpRouting, FaceGroupsAfterAFaceParameterChange)
{
    Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    FaceOperateObj* shared = Model_ServiceLocator::getFaceOperateObj();
    // The group request goes through the shared hub, which takes the device
    // as current (it has no face session here, so nothing is sent).
    shared->OnOperateRsp(QJsonObject(), nullptr);
    d->updateGroupParamReq(QJsonObject{{"pageType", 72}});
    // Text that merely begins with the right number must not count as page 73.
    d->updateGroupParamReq(QJsonObject{{"pageType", "73x"}});
    EXPECT_EQ(shared->currentDevice(), nullptr);
    // The page is accepted as a number and as text.
    for (const QJsonValue& page : {QJsonValue(73), QJsonValue("73")}) {
        // Cleared again in each round, or the second would pass on the device left by the first.
        shared->OnOperateRsp(QJsonObject(), nullptr);
        d->updateGroupParamReq(QJsonObject{{"pageType", page}});
        EXPECT_EQ(shared->currentDevice(), d);
    }
}
