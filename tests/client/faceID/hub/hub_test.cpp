// The face request hub: every reply reaches the one signal of its tag, failed
// replies say so once and reach nobody (the device object's own group
// requests quietly), group replies replace the device's table, requests go
// over the face session of the device and the paging and compare-selection
// helpers build their requests from what the hub holds.
#include "face_test_support.h"

#include "face_session_device.h"
#include "loaded_devices.h"

#include "fake_devices.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "zt_devsim/face_api.h"
#include "popup_spy.h"
#include "ztdevevents.h"
#include "ztequipmentmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QSignalSpy>

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using facetest::reply;
namespace rb = recording_backend;

namespace {

// A spy on every signal the hub routes replies to, by name.
struct RoutedSpies {
    // Finds each listed signal by name in the hub's meta-object, so the list needs no parameter
    // types. Where a name has several signatures, the last one in method order replaces the
    // earlier spy. A name that matches no signal gets no entry, and a row that expects it then
    // fails.
    explicit RoutedSpies(FaceOperateObj* hub)
    {
        static const char* names[] = {"FaceID_Req", "SelDevPicDialog_Req", "RepeatVisitor_rsp", "Attendance_Req",
                                      "FaceConfigAddFaceDialog", "DBOperatRespondProcess", "FaceConfigFaceReq",
                                      "QueryFacePicRes", "FaceConfigImage", "FaceItemInfo_Req",
                                      "OnPersonnelManagementReq", "SendRecordObj", "SendCalculatObj",
                                      "SendUpdataModel", "Req_Failed", "updateAlarmGrpReq"};
        const QMetaObject* mo = hub->metaObject();
        for (const char* n : names)
            for (int i = 0; i < mo->methodCount(); ++i) {
                const QMetaMethod m = mo->method(i);
                // The leading "2" is the mark the SIGNAL() macro puts before a signature;
                // QSignalSpy needs it to take a signature built at run time.
                if (m.methodType() == QMetaMethod::Signal && m.name() == n)
                    spies[n] = std::make_unique<QSignalSpy>(hub, ("2" + m.methodSignature()).constData());
            }
    }
    // The names of the signals emitted, once per emission.
    QStringList fired() const
    {
        // The names come out in the map's sorted order, not in the order of emission, so a
        // comparison with several different names must list them sorted. A signal emitted twice is
        // listed twice, which lets one comparison catch both a wrong signal and a repeated one.
        QStringList out;
        for (const auto& [name, spy] : spies)
            for (int k = 0; k < spy->count(); ++k)
                out << QString::fromStdString(name);
        return out;
    }
    // The spies belong to this object and stop recording when it goes, so a new RoutedSpies starts
    // from zero. Looking up an absent name with operator[] would insert a null pointer; check
    // fired() before reading a spy.
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
};

// A registry, a fake device list and one face device with the standard groups. The registry is
// declared first, so it is built before the devices and destroyed after them. Id 41 is relied on
// further down, where the group signal must carry it.
struct HubWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* d = nullptr;
    HubWorld()
    {
        zt_fake::DeviceSpec s;
        s.id = 41;
        s.name = QStringLiteral("Face NVR");
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        d = devices.addDevice(s);
    }
};

// Reads every face request recorded since the last rb::reset(), so a caller that expects an exact
// number has to reset first. Argument 1 of the recorded call is the JSON text.
QList<QJsonObject> sentFaceTexts()
{
    QList<QJsonObject> out;
    for (const rb::Call& c : rb::calls("zt_send_human_face_param"))
        out << QJsonDocument::fromJson(QByteArray::fromStdString(c.args.at(1))).object();
    return out;
}

} // namespace

// Sends one successful reply per row through analyseMsgid and expects exactly the signal named in
// the row. Rows with an empty signal name check that a "MsgId" without a known tag passes without
// an emission.
TEST(FaceHub, EachTagReachesItsOneSignal)
{
    // A spy stores arguments as QVariant and can do so only for types the meta-type system knows
    // by name. Without this the device argument of the routed signals could not be read back
    // below.
    qRegisterMetaType<DeviceIteminfo*>("DeviceIteminfo*");
    HubWorld w;
    FaceOperateObj hub(nullptr);
    struct Row {
        const char* msgId;
        const char* signal; // "" none
    } rows[] = {
        {"FaceID_searchSnapedFaces_VMS", "FaceID_Req"},
        {"SelDevPicDialog_GetAddedFacesById_VMS", "SelDevPicDialog_Req"},
        {"RepeatDetail_AddExtraFaces_VMS", "RepeatVisitor_rsp"},
        {"RepeatDialog_SearchSnapedFaces_VMS", "RepeatVisitor_rsp"},
        {"AttendanceDialog_GetAddedFacesById_VMS", "Attendance_Req"},
        {"On_Attendance_VMS", "Attendance_Req"},
        {"On_RepeatVisitorsGro_VMS", "RepeatVisitor_rsp"},
        {"FaceConfigAddFaceDialog_addGroup_VMS", "FaceConfigAddFaceDialog"},
        {"DataBase_Backup_VMS", "DBOperatRespondProcess"},
        {"FaceConfigDeviceDialog_Config_VMS", "FaceConfigFaceReq"},
        {"Recognition_QConfig_VMS", "QueryFacePicRes"},
        {"FaceConfigImage_getExtraFaces_VMS", "FaceConfigImage"},
        {"FaceItemInfo_addExtraFaces_VMS", "FaceItemInfo_Req"},
        {"PersonnelManagement_RemoveFace_VMS", "OnPersonnelManagementReq"},
        {"Clock_GetSnapedFaces_VMS", "SendRecordObj"},
        {"Calculat_SearchSnapedFaces_VMS", "SendCalculatObj"},
        {"getCurModel_GetAddedFaces_VMS", "SendUpdataModel"},
        // Of two tags the earlier in the list.
        {"FaceID_Repeat_VMS", "FaceID_Req"},
        {"Repeat_Attendance_VMS", "RepeatVisitor_rsp"},
        {"VMS", ""},
        {"selDev_VMS", ""},
        {"Add_GroupPic_VMS", ""},
        {"Face_Config_VMS", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.msgId);
        // Made anew for each row, so emissions of earlier rows do not count.
        RoutedSpies spies(&hub);
        // "Result" 0 gets the reply past the failure check, which is switched on here. "Count" is
        // there to show later that fields the routing does not need arrive too.
        const QJsonObject r = reply(row.msgId, QJsonObject{{"Result", 0}, {"Count", 3}});
        hub.analyseMsgid(r, w.d, 0, true);
        // An empty name in the row means an empty list, so these rows fail on any listed signal at
        // all.
        const QStringList want = *row.signal ? QStringList{QString::fromLatin1(row.signal)} : QStringList{};
        ASSERT_EQ(spies.fired(), want);
        // Holds for the rows without a signal as well: the device becomes current whether or not
        // the reply is routed.
        EXPECT_EQ(hub.currentDevice(), w.d);
        if (*row.signal) {
            // Reached only after fired() has matched, so the entry exists and holds one emission.
            const QList<QVariant> args = spies.spies[row.signal]->at(0);
            EXPECT_EQ(args.at(0).toJsonObject(), r) << "the whole reply travels";
            // Some of the signals carry the reply alone. Where there is a second argument it is
            // the device that answered, compared here through its QObject base.
            if (args.size() > 1) {
                EXPECT_EQ(args.at(1).value<QObject*>(), w.d);
            }
        }
    }
}

// Runs each kind of result with the failure check on and off, and for a page's request and the
// device object's own one, which makes four combinations per row.
TEST(FaceHub, FailedRepliesSayItOnceAndReachNobody)
{
    HubWorld w;
    FaceOperateObj hub(nullptr);
    struct Row {
        const char* what;
        int status;
        // An undefined value cannot be stored in a JSON object, so it stands for leaving the key
        // out. That differs from the null row, where the key is present.
        QJsonValue result; // Undefined: no "Result"
        bool fails;
    } rows[] = {
        {"Result 0", 0, 0, false},
        {"Result null", 0, QJsonValue(QJsonValue::Null), false},
        {"no Result", 0, QJsonValue(QJsonValue::Undefined), false},
        {"Result array of a failure", 0, QJsonArray{5}, false},
        {"Result 5", 0, 5, true},
        {"Result -1", 0, -1, true},
        // A code that is no number is no success either.
        {"Result \"ok\"", 0, "ok", true},
        {"Result 0.5", 0, 0.5, true},
        {"Result {}", 0, QJsonObject(), true},
        {"not JSON (status 1)", 1, 0, true},
        {"time-out (status 2)", 2, QJsonValue(QJsonValue::Undefined), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // This flag is the last argument of analyseMsgid. With it off a failed reply is still not
        // routed, but no Req_Failed and no message follow.
        for (bool checks : {true, false}) {
            for (const char* msgId : {"FaceID_getSnapedFaces_VMS", "FDGroup_getInitGroupConfig_VMS"}) {
                SCOPED_TRACE(std::string(msgId) + (checks ? " checked" : " unchecked"));
                zt_fake::PopupSpy popups;
                RoutedSpies spies(&hub);
                QJsonObject data;
                if (!row.result.isUndefined())
                    data.insert("Result", row.result);
                // The reply of the "not JSON" row still has its "MsgId" and "Result" 0, so the
                // status alone has to make it a failure.
                const QJsonObject r = row.status == 2 ? QJsonObject() : reply(msgId, data);
                hub.analyseMsgid(r, w.d, row.status, checks);
                // The empty reply of a time-out carries no "MsgId" at all.
                const bool init = QLatin1String(msgId) == QLatin1String("FDGroup_getInitGroupConfig_VMS") && row.status != 2;
                // Decides who hears of a failure. "Result" 5 for the init request is quiet even
                // when checked. A checked time-out of the same request is not: its reply is empty,
                // so the hub cannot tell whose it was, and it is reported like a page's request.
                const bool page = checks && !init;
                QStringList want;
                if (row.fails)
                    want = page ? QStringList{"Req_Failed"} : QStringList{};
                else
                    want = QStringList{init ? "updateAlarmGrpReq" : "FaceID_Req"};
                EXPECT_EQ(spies.fired(), want);
                // One message per failure, and none for a success or for a quiet failure.
                EXPECT_EQ(popups.count(), row.fails && page ? 1 : 0);
                if (row.fails && page) {
                    EXPECT_TRUE(popups.showedText(1312));
                }
            }
        }
    }
}

TEST(FaceHub, GroupRepliesReplaceTheTableAndFailuresKeepIt)
{
    HubWorld w;
    FaceOperateObj hub(nullptr);
    // The fake device comes with groups already filled in. Clearing them and the flag makes sure
    // that what is found later came from the reply.
    w.d->m_FaceGroups.clear();
    w.d->m_bFaceGroupsKnown = false;
    // Six entries for five ids: id 2 comes twice, and the others are beyond 32 bits, negative or
    // beyond what a double holds exactly. The last one is parsed from text because a double would
    // turn 9007199254740993 into 9007199254740992.
    const QJsonArray groups{QJsonObject{{"Id", 2}, {"Name", "A"}}, QJsonObject{{"Id", 7}, {"Name", "B"}},
                            QJsonObject{{"Id", 2}, {"Name", "C"}},
                            QJsonObject{{"Id", QJsonValue(double(5000000001LL))}, {"Name", "Far"}},
                            QJsonObject{{"Id", -3}, {"Name", "Minus"}},
                            // A 64-bit id past 2^53 as the device writes it: read whole.
                            QJsonDocument::fromJson("{\"Id\": 9007199254740993, \"Name\": \"Past\"}").object()};
    {
        RoutedSpies spies(&hub);
        hub.analyseMsgid(reply("FDGroup_getGroupConfig_VMS", QJsonObject{{"Group", groups}}), w.d, 0, true);
        EXPECT_EQ(spies.fired(), QStringList{"updateAlarmGrpReq"}) << "no routed signal";
        // The signal names the device by its id, the 41 given in HubWorld, not by a pointer.
        EXPECT_EQ(spies.spies["updateAlarmGrpReq"]->at(0).at(0).toULongLong(), 41u);
    }
    EXPECT_TRUE(w.d->m_bFaceGroupsKnown);
    // QMap keeps its keys sorted, so the expected list is in ascending order, not in the order of
    // the reply.
    ASSERT_EQ(w.d->m_FaceGroups.keys(), (QList<qint64>{-3, 2, 7, 5000000001LL, 9007199254740993LL}));
    EXPECT_EQ(w.d->m_FaceGroups.value(2).value("Name").toString(), QStringLiteral("C")) << "the later one stays";
    // A copy by value; later changes to the device's table do not reach it, so it can serve as the
    // reference for every failure below.
    const QMap<qint64, QJsonObject> before = w.d->m_FaceGroups;

    // The device object's own group requests (index 97, or its "MsgId"):
    // a failure leaves the table alone, says nothing, emits nothing.
    struct Fail {
        const char* what;
        int status;
        // The two rows with "Result" 1 also bring an empty "Group". Were the groups taken over
        // before the result is looked at, the table would be emptied and the comparison below
        // would fail.
        QJsonObject data;
        bool checks;
    } fails[] = {
        {"time-out of index 97", 2, {}, false},
        {"Result 1 of index 97", 0, {{"Result", 1}, {"Group", QJsonArray{}}}, false},
        {"Result 1 over the face session", 0, {{"Result", 1}, {"Group", QJsonArray{}}}, true},
        {"not JSON", 1, {}, false},
    };
    for (const Fail& f : fails) {
        SCOPED_TRACE(f.what);
        zt_fake::PopupSpy popups;
        RoutedSpies spies(&hub);
        // A time-out is passed as an empty object, so its row has no "MsgId" to mark it as the
        // device's own request. It stays quiet because the check is off in that row.
        hub.analyseMsgid(f.status == 2 ? QJsonObject() : reply("FDGroup_getInitGroupConfig_VMS", f.data), w.d, f.status,
                         f.checks);
        EXPECT_TRUE(spies.fired().isEmpty()) << spies.fired().join(',').toStdString();
        EXPECT_EQ(popups.count(), 0);
        EXPECT_EQ(w.d->m_FaceGroups, before);
    }
    // A successful answer without groups: a known, empty table.
    hub.analyseMsgid(reply("FDGroup_getInitGroupConfig_VMS", QJsonObject{{"Result", 0}}), w.d, 0, false);
    // The reply has no "Group" at all, yet the five groups held until now are gone: a success
    // replaces the table and does not merge into it. The flag tells this empty table from one not
    // yet received.
    EXPECT_TRUE(w.d->m_FaceGroups.isEmpty());
    EXPECT_TRUE(w.d->m_bFaceGroupsKnown);
}

// An id, or a number the pages read as one, as the device writes it: a
// whole number, all 64 bits where it is written as an integer, or its
// decimal text; a fraction, a number past the range, a double past 2^53
// and any other text are refused, never rounded to a neighbour.
TEST(FaceHub, IdsAreReadWholeOrRefused)
{
    // The json text is placed as it stands after "Id":, so quoted entries arrive as strings and
    // the rest as numbers, booleans, null or an array. The id field has no meaning where ok is
    // false.
    const struct {
        const char* json;
        bool ok;
        qint64 id;
    } cases[] = {
        {"7", true, 7},
        {"-3", true, -3},
        {"1e3", true, 1000},
        {"9007199254740995", true, 9007199254740995LL},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"\"42\"", true, 42},
        {"7.5", false, 0},
        {"-0.5", false, 0},
        {"1e300", false, 0},
        {"-1e300", false, 0},
        {"9223372036854775808", false, 0},  // past the range, kept as a double
        {"\"NaN\"", false, 0},
        {"\"inf\"", false, 0},
        {"\"4.2\"", false, 0},
        {"\"99999999999999999999\"", false, 0},
        {"true", false, 0},
        {"null", false, 0},
        {"[1]", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Parsed from text so that the JSON reader itself chooses between integer and double, as
        // it does for a device's answer. 9223372036854775807 still fits an integer, while one more
        // becomes a double and is refused.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("{\"Id\":") + c.json + '}');
        ASSERT_TRUE(doc.isObject());
        const QJsonObject face = doc.object();
        // A value that occurs in no case, so a write to the output on refusal would show.
        qint64 id = -12345;
        EXPECT_EQ(faceIdOf(face.value("Id"), &id), c.ok);
        EXPECT_EQ(id, c.ok ? c.id : -12345) << "a refused id leaves the reading alone";
        // The group table the hub keeps takes the same ids and no other.
        const QMap<qint64, QJsonObject> groups = faceGroupsOf(QJsonObject{{"Group", QJsonArray{face}}});
        // A group whose id is refused is left out altogether; it is not kept under 0 or some other
        // substitute key.
        EXPECT_EQ(groups.keys(), c.ok ? QList<qint64>{c.id} : QList<qint64>());
    }
}

TEST(FaceHub, NoSessionSendsNothingAndADeletedDeviceIsLetGo)
{
    HubWorld w;
    FaceOperateObj hub(nullptr);
    // The zero counts below depend on this, since the recorder is shared and may hold calls made
    // earlier.
    rb::reset();
    // No facade, no face session: nothing goes out, the device is still current.
    hub.OnOperateRsp(FaceApiMessage::make("AI_getAddedFaces", "VMS"), w.d);
    EXPECT_EQ(hub.currentDevice(), w.d);
    // A current device alone is not enough to send: the device is set here, but it has no session,
    // and both helpers must leave the recorder untouched.
    hub.getAttendanceGrpFace(QJsonArray{1, 2}, QStringLiteral("Add_GroupPic_VMS"));
    hub.getAllAddedFace(5);
    EXPECT_EQ(rb::count("zt_send_human_face_param"), 0u);
    // A null device is taken over like any other and leaves the hub without a current one. The
    // request after it has to cope with that and send nothing.
    hub.OnOperateRsp(FaceApiMessage::make("AI_getAddedFaces", "VMS"), nullptr);
    EXPECT_EQ(hub.currentDevice(), nullptr);
    hub.getAttendanceGrpFace(QJsonArray{1}, QStringLiteral("Add_GroupPic_VMS"));
    EXPECT_EQ(rb::count("zt_send_human_face_param"), 0u);

    // The device list deletes the device (it stays alive for its holders).
    hub.analyseMsgid(QJsonObject(), w.d, 0, true);
    // Puts the device back first; otherwise the hub would already hold null and the deletion below
    // would prove nothing.
    ASSERT_EQ(hub.currentDevice(), w.d);
    // The model's signal is emitted directly, without removing the device from the list. The id
    // next to the real one goes first, to show that the hub compares ids and does not let go at
    // any deletion.
    emit Model_ServiceLocator::getDevicesModel()->delDevForVMSOpReq(quint64(w.d->m_ID) + 1);
    EXPECT_EQ(hub.currentDevice(), w.d) << "another device's deletion";
    emit Model_ServiceLocator::getDevicesModel()->delDevForVMSOpReq(quint64(w.d->m_ID));
    EXPECT_EQ(hub.currentDevice(), nullptr);
    // With no current device the look-up answers null and does not touch a device.
    EXPECT_EQ(hub.getChByPicID(QVariant(), 0, 0), nullptr);
}

TEST(FaceHub, MessagesAndPaths)
{
    // make() adds the "MsgId" to the caller's fields inside "data". The exact text can be compared
    // because QJsonObject keeps its keys sorted: "data" comes before "msgType" and "MsgId" before
    // "TypeFlags".
    const QJsonObject m = FaceApiMessage::make("AI_getGroupConfig", "FDGroup_getGroupConfig_VMS", {{"TypeFlags", 1}});
    EXPECT_EQ(QJsonDocument(m).toJson(QJsonDocument::Compact),
              QByteArray(R"({"data":{"MsgId":"FDGroup_getGroupConfig_VMS","TypeFlags":1},"msgType":"AI_getGroupConfig"})"));
    // The other form puts the "MsgId" beside "data" and must not leave a second one inside it.
    const QJsonObject top = FaceApiMessage::makeTopLevelId("AI_addFaces", "FaceItemInfo_addFaces_VMS", {{"Name", "x"}});
    EXPECT_EQ(top.value("MsgId").toString(), QStringLiteral("FaceItemInfo_addFaces_VMS"));
    EXPECT_FALSE(top.value("data").toObject().contains("MsgId"));
    // The last pair shows that an unknown message type gives an empty path.
    const std::pair<const char*, const char*> paths[] = {
        {"AI_getGroupConfig", "/API/AI/FDGroup/Get"},        {"AI_getSnapedFacesById", "/API/AI/SnapedFaces/GetById"},
        {"AI_deleteFaces", "/API/AI/Faces/Remove"},          {"AI_maintainDB", "/API/AI/MaintainDB/Config"},
        {"AI_addCompareFaces", "/API/AI/CompareFaces/Add"},  {"AI_nothing", ""}};
    for (const auto& [type, path] : paths)
        EXPECT_EQ(FaceApiMessage::pathOf(type), QString::fromLatin1(path)) << type;
}

TEST(FaceHub, CompareSelection)
{
    FaceOperateObj hub(nullptr);
    // Two pictures may share a "UIid" and differ in "more". The checks below use this to tell
    // comparison of whole records from comparison by id.
    auto pic = [](int id, const char* more = "") { return QJsonObject{{"UIid", id}, {"more", more}}; };
    QSignalSpy finished(&hub, &FaceOperateObj::addComparePicFinish);
    // Duplicates are whole records that are equal, whether within one call or against what is
    // held. Of the five pictures given in the two calls three stay, as pic(2, "other") differs
    // from pic(2).
    hub.AddComparePicInfo({pic(1), pic(2), pic(1)});
    hub.AddComparePicInfo({pic(2), pic(2, "other")});
    ASSERT_EQ(hub.m_comparePicList, (QList<QJsonObject>{pic(1), pic(2), pic(2, "other")}));
    // The signal comes once per call, not once per picture added.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(1).at(0).toInt(), 0);

    // Marks the held record as selected and returns it with the mark, so the list itself changes.
    // An id that is not held gives an empty object.
    const QJsonObject sel = hub.getSelComparePic(pic(2));
    EXPECT_TRUE(sel.value("bSelOnUi").toBool());
    EXPECT_TRUE(hub.m_comparePicList.at(1).value("bSelOnUi").toBool());
    EXPECT_FALSE(hub.m_comparePicList.at(2).contains("bSelOnUi")) << "only the first with the id";
    EXPECT_TRUE(hub.getSelComparePic(pic(9)).isEmpty());

    // Moves the selection: the picture named gets the mark, and the one marked before loses it.
    hub.switchComparePicSel({pic(1)});
    EXPECT_TRUE(hub.m_comparePicList.at(0).value("bSelOnUi").toBool());
    EXPECT_FALSE(hub.m_comparePicList.at(1).value("bSelOnUi").toBool());

    // Starts with an entry to show that checkPiclsExist appends and does not clear the list.
    // pic(1) counts as held although the held record now also has "bSelOnUi", so the match is not
    // on the whole record; an empty object counts as missing.
    QList<QJsonObject> missing{pic(0)};
    hub.checkPiclsExist({pic(1), pic(5), QJsonObject()}, missing);
    EXPECT_EQ(missing, (QList<QJsonObject>{pic(0), pic(5), QJsonObject()}));

    // Removal goes by "UIid": both records with id 2 leave, the one with other "more" as well, and
    // one of three remains.
    hub.delSelComparePic({pic(2)});
    EXPECT_EQ(hub.m_comparePicList.size(), 1);
    // With the compare list empty the attendance list is the target.
    hub.delSelComparePic({pic(1)});
    // Filled only after the compare list has been emptied, because that decides which list the
    // next removal works on. Both entries with id 3 go.
    hub.m_attendFaceList = {pic(3), pic(4), pic(3)};
    hub.delSelComparePic({pic(3)});
    EXPECT_EQ(hub.m_attendFaceList, QList<QJsonObject>{pic(4)});
    EXPECT_TRUE(FaceOperateObj::CleanArray(QJsonArray{1, 2, 3}).isEmpty());
}

// --- over the face session of a device logged in over its own protocol -------------------

using facetest::SessionDevice;

TEST(FaceHubSession, GroupRequestsGoOverTheFaceSession)
{
    SessionDevice s;
    ASSERT_TRUE(s.ok);
    // Comes after the login, so requests sent while the session was set up are not counted.
    rb::reset();
    s.l->r.registry(); // the registry stays
    FaceOperateObj* shared = Model_ServiceLocator::getFaceOperateObj();
    shared->getGroupInfo(s.d, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 97);
    const QList<QJsonObject> sent = sentFaceTexts();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0), FaceApiMessage::make("AI_getGroupConfig", "FDGroup_getInitGroupConfig_VMS",
                                               {{"TypeFlags", 1}, {"DefaultVal", 0}, {"WithInternal", 0}, {"SimpleInfo", 0}}));
    // Compact: no blank between tokens.
    EXPECT_EQ(rb::calls("zt_send_human_face_param").at(0).args.at(1).find(' '), std::string::npos);
    // The length argument is the byte count of the JSON text without a terminator, recorded as
    // decimal text.
    EXPECT_EQ(rb::calls("zt_send_human_face_param").at(0).args.at(2),
              std::to_string(rb::calls("zt_send_human_face_param").at(0).args.at(1).size()));
    // The reply comes back as a face-session event, routed by the device.
    QSignalSpy groups(shared, &FaceOperateObj::updateAlarmGrpReq);
    const QByteArray text = R"({"msgType":"AI_getGroupConfig","data":{"MsgId":"FDGroup_getInitGroupConfig_Alarm_VMS","Result":0,"Group":[{"Id":3,"Name":"Block"}]}})";
    // sendEvent runs the handler before it returns. The event's text therefore only has to live
    // until then, and the results can be checked without waiting.
    QDevDataEvent e(DevEvent_FaceParam, text.constData(), text.size(), s.d);
    QCoreApplication::sendEvent(s.d, &e);
    EXPECT_EQ(groups.count(), 1);
    EXPECT_EQ(s.d->m_FaceGroups.keys(), QList<qint64>{3});
}

TEST(FaceHubSession, PagingHelpersAskOnlyWhatIsMissing)
{
    SessionDevice s;
    ASSERT_TRUE(s.ok);
    FaceOperateObj hub(nullptr);
    hub.analyseMsgid(QJsonObject(), s.d, 0, true); // the current device
    // Returns the requests recorded from a given index on. Each step notes the count beforehand,
    // so the test needs no reset between its parts.
    auto sentSince = [](size_t from) {
        QList<QJsonObject> out;
        const auto calls = rb::calls("zt_send_human_face_param");
        for (size_t i = from; i < calls.size(); ++i)
            out << QJsonDocument::fromJson(QByteArray::fromStdString(calls[i].args.at(1))).object();
        return out;
    };
    // Repeats a step and notes the "Count" each run asked for. -99 stands for a run that sent
    // nothing; it must differ from 0 and -1, which are sent as real counts below.
    auto counts = [&](std::function<void()> step, int times) {
        QList<int> out;
        for (int k = 0; k < times; ++k) {
            const size_t from = rb::count("zt_send_human_face_param");
            step();
            const QList<QJsonObject> sent = sentSince(from);
            out << (sent.isEmpty() ? -99 : sent.at(0).value("data").toObject().value("Count").toInt());
        }
        return out;
    };
    // The batch drivers and their caps.
    hub.m_attendRemain = 450;
    // Each call takes at most 200 off the remainder: 450 becomes 250, then 50, then 0, and the
    // fourth call sends nothing.
    EXPECT_EQ(counts([&] { hub.getSnapFacePics(); }, 4), (QList<int>{200, 200, 50, -99}));
    EXPECT_EQ(hub.m_attendRemain, 0);
    hub.m_featureRemain = 120;
    // The same pattern with a cap of 50: 120 is asked for as 50, 50 and 20.
    EXPECT_EQ(counts([&] { hub.getSnapedFeaturesId(); }, 4), (QList<int>{50, 50, 20, -99}));
    hub.m_visitorRemain = 201;
    EXPECT_EQ(counts([&] { hub.getSnapedFaceByPage(); }, 3), (QList<int>{200, 1, -99}));
    // These send whatever they are given.
    EXPECT_EQ(counts([&] { hub.getSnapFaceInfoByGro(0); }, 1), QList<int>{0});
    EXPECT_EQ(counts([&] { hub.getAttendFace(-1); }, 1), QList<int>{-1});

    // Pages of 30 from the start or from the end; only pictures not held are asked for.
    for (int i = 0; i < 100; ++i) {
        // Ten of the hundred records, u5, u15 and so on to u95, already hold a picture. A full
        // page of 30 therefore asks for 27 and a page of ten for 9.
        QJsonObject r{{"UUId", QStringLiteral("u%1").arg(i)}};
        if (i % 10 == 5)
            r.insert("FaceImage", "x");
        hub.m_snapList << r;
    }
    struct Page {
        int order;
        int start;
        // Order 1 counts back from the end: with 100 records, start 30 gives 100 - 30 - 30 = 40 as
        // the first and 69 as the last. At start 90 ten records are left, so the page is 0 to 9
        // and does not reach back over records already paged.
        int first, last; // records of the page
    } pages[] = {{0, 0, 0, 29}, {0, 90, 90, 99}, {1, 0, 70, 99}, {1, 30, 40, 69}, {1, 60, 10, 39},
                 // The last page from the end holds only the records not paged yet.
                 {1, 90, 0, 9}};
    for (const Page& p : pages) {
        SCOPED_TRACE(QStringLiteral("order %1 start %2").arg(p.order).arg(p.start).toStdString());
        hub.m_facePageOrder = p.order;
        const size_t from = rb::count("zt_send_human_face_param");
        ASSERT_TRUE(hub.getPicForPage(p.start));
        const QList<QJsonObject> sent = sentSince(from);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.at(0).value("msgType").toString(), QStringLiteral("AI_getSnapedFacesById"));
        QJsonArray want;
        int held = 0;
        // The identifiers are expected in list order for both page orders; order 1 changes which
        // records are chosen, not their sequence.
        for (int i = p.first; i <= p.last; ++i)
            if (i % 10 == 5)
                ++held;
            else
                want.append(QStringLiteral("u%1").arg(i));
        EXPECT_EQ(sent.at(0).value("data").toObject().value("UUIds").toArray(), want);
        // Right after the request the page holds just the records that had their picture; those
        // asked for are not in it yet.
        EXPECT_EQ(hub.m_snapPage.size(), held);
    }
    // A page whose records all hold their picture asks nothing.
    QList<QJsonObject> all;
    for (int i = 0; i < 30; ++i)
        all << QJsonObject{{"UUId", i}, {"FaceImage", "x"}};
    hub.m_snapList = all;
    hub.m_facePageOrder = 0;
    QSignalSpy ready(&hub, &FaceOperateObj::updatePicForPageReq);
    const size_t before = rb::count("zt_send_human_face_param");
    // False means nothing was sent. The page is complete at once, so the ready signal comes from
    // within the call and not after a reply.
    EXPECT_FALSE(hub.getPicForPage(0));
    EXPECT_EQ(rb::count("zt_send_human_face_param"), before);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(hub.m_snapPage.size(), 30);

    // The engine's identifiers: a start past the end still asks, with none.
    FaceOperateObj::s_EngineType = 1;
    // In this mode the page is cut from m_engineIds, not from m_snapList, which still holds 30
    // records. Two identifiers and start 5 leave nothing, yet a request goes out and the call
    // returns true.
    hub.m_engineIds = {1, 2};
    const size_t e0 = rb::count("zt_send_human_face_param");
    EXPECT_TRUE(hub.getPicForPage(5));
    const QList<QJsonObject> eng = sentSince(e0);
    ASSERT_EQ(eng.size(), 1);
    EXPECT_TRUE(eng.at(0).value("data").toObject().value("UUIds").toArray().isEmpty());
    EXPECT_EQ(eng.at(0).value("data").toObject().value("WithBackgroud").toInt(), 0);
    // The engine type also picks the signal: type 1 emits the Ex form, and type 0 the plain one,
    // which brings ready to 2.
    QSignalSpy readyEx(&hub, &FaceOperateObj::updatePicForPageReqEx);
    hub.getAllPicUUID(0);
    EXPECT_EQ(readyEx.count(), 1);
    // The engine type is static and outlives this hub, so it has to be set back or later hubs
    // would page in the wrong mode.
    FaceOperateObj::s_EngineType = 0;
    hub.getAllPicUUID(0);
    EXPECT_EQ(ready.count(), 2);
    QSignalSpy hvReady(&hub, &FaceOperateObj::updateHVPicForPageReq);
    hub.getAllHVPicUUID(0);
    EXPECT_EQ(hvReady.count(), 1);

    // Objects page like faces, over "ObjectImage".
    for (int i = 0; i < 40; ++i)
        hub.m_hvList << QJsonObject{{"UUId", i}, {"Chn", 2}};
    // From the end with 40 records and start 30, ten are left. None of them holds a picture, so
    // all ten are asked for.
    hub.m_hvPageOrder = 1;
    const size_t h0 = rb::count("zt_send_human_face_param");
    ASSERT_TRUE(hub.getHVPicForPage(30));
    const QList<QJsonObject> hv = sentSince(h0);
    ASSERT_EQ(hv.size(), 1);
    EXPECT_EQ(hv.at(0).value("msgType").toString(), QStringLiteral("AI_getSnapedObjectsById"));
    EXPECT_EQ(hv.at(0).value("data").toObject().value("UUIds").toArray().size(), 10);

    // Library faces by id, also with none left.
    hub.m_grpFaceIds = {11, 12, 5000000001LL};
    // Start 1 skips the first id and asks for the other two, one of them beyond 32 bits. Start 9
    // lies past the end and still sends a request with an empty list.
    const size_t g0 = rb::count("zt_send_human_face_param");
    hub.getGrpFacePicForPage(1);
    hub.getGrpFacePicForPage(9);
    const QList<QJsonObject> g = sentSince(g0);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g.at(0).value("data").toObject().value("FacesId").toArray(), (QJsonArray{12, double(5000000001LL)}));
    EXPECT_TRUE(g.at(1).value("data").toObject().value("FacesId").toArray().isEmpty());

    // Look-ups.
    hub.m_singleList = {QJsonObject{{"UUId", "a"}, {"Chn", 1}}};
    // Both the "UUId" and the channel have to match; either one alone gives an empty object.
    EXPECT_EQ(hub.getJsonObjForID("a", 1).value("Chn").toInt(), 1);
    EXPECT_TRUE(hub.getJsonObjForID("a", 3).isEmpty());
    EXPECT_TRUE(hub.getJsonObjForID("b", 1).isEmpty());
    hub.RemoveSingerSnapedInfo();
    EXPECT_TRUE(hub.getJsonObjForID("a", 1).isEmpty());
}

// The session answers each request on one socket, in order. A second copy
// of an answer repeats neither its signal nor its work; an answer that is
// no JSON fails the device's oldest request waiting, by its "MsgId", and
// only that one; an answer to no request waiting goes on as it came.
TEST(FaceHubSession, ACopyOfAnAnswerIsTakenOnceAndAFailureNamesItsRequest)
{
    rb::reset();
    SessionDevice s;
    ASSERT_TRUE(s.ok);
    zt_devsim::FaceApi api;
    // The number of waiting requests is static, shared by every hub in the process, so the end of
    // the test compares with this starting value and not with 0.
    const int waiting = FaceOperateObj::outstandingRequests();
    // Declared before the link because its answer function reads it by reference: true delivers
    // every answer twice, false once.
    bool twice = true;
    facetest::SessionLink link(s.d, api, [&](const std::string&, const std::string& answer) {
        return twice ? std::vector<std::string>{answer, answer} : std::vector<std::string>{answer};
    });
    auto* hub = qobject_cast<FaceOperateObj*>(s.d->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    zt_fake::PopupSpy popups;
    QSignalSpy removed(hub, &FaceOperateObj::FaceConfigFaceReq);
    QSignalSpy failed(hub, &FaceOperateObj::Req_Failed);
    const QJsonObject remove = FaceApiMessage::make("AI_deleteFaces", "FaceConfigDeviceDialog_deleteFaces_VMS",
                                                    {{"Count", 1}, {"FaceInfo", QJsonArray{QJsonObject{{"Id", 1}}}}});
    hub->sendFaceRequest(s.d, "/API/AI/Faces/Remove", remove, 80);
    ASSERT_TRUE(clienttest::waitFor([&] { return removed.count() >= 1; }));
    // The wait above ends with the first answer. This pause gives the copy time to arrive; without
    // it the count of 1 could hold simply because the copy was still on its way.
    QTest::qWait(200);
    EXPECT_EQ(removed.count(), 1) << "the copy changed nothing";
    EXPECT_EQ(failed.count(), 0);

    // Two requests out; the first is answered "500 ..." (no JSON): its
    // failure names it, the second is answered as usual.
    twice = false;
    zt_devsim::AnswerFormSpec broken;
    broken.form = zt_devsim::AnswerForm::Http500;
    // Limits the broken form to one answer, so a later request of the same type would be answered
    // normally again.
    broken.times = 1;
    api.set_answer_form("AI_getSnapedFacesById", broken);
    QSignalSpy pages(hub, &FaceOperateObj::FaceID_Req);
    // Has to go out before the removal: a broken answer carries no "MsgId", so the hub can name
    // only the oldest request waiting, and that must be this one.
    hub->sendFaceRequest(s.d, "/API/AI/SnapedFaces/GetById",
                         FaceApiMessage::make("AI_getSnapedFacesById", "FaceID_getSnapedFacesById_VMS_7", {{"UUIds", QJsonArray{}}}), 74);
    hub->sendFaceRequest(s.d, "/API/AI/Faces/Remove", remove, 80);
    // Waits for both outcomes. The removal count is 2 because the spy still holds the one from the
    // first half.
    ASSERT_TRUE(clienttest::waitFor([&] { return failed.count() == 1 && removed.count() == 2; })) << failed.count() << " " << removed.count() << " " << pages.count();
    EXPECT_EQ(failed.at(0).at(0).toString(), "FaceID_getSnapedFacesById_VMS_7");
    // The failed request reaches Req_Failed but not the signal of its tag, FaceID_Req.
    EXPECT_EQ(pages.count(), 0);
    EXPECT_TRUE(popups.showedText(1312));
    // The failed request, the answered ones and the copy must all have left the list of waiting
    // requests; an entry left over would be taken as the oldest at the next broken answer.
    EXPECT_EQ(FaceOperateObj::outstandingRequests(), waiting) << "nothing left waiting";
}
