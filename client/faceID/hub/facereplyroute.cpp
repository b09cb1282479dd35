#include "facereplyroute.h"
#include "ztjsonnumber.h"

#include "ztreplyresult.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

#include <cmath>

namespace {

const char kInitGroupMsgId[] = "FDGroup_getInitGroupConfig_VMS";
const char kAttendanceGroupPicsMsgId[] = "Add_GroupPic_VMS";

struct TagRoute {
    const char* tag;
    FaceReplyRoute route;
};

// In this order: the first tag the "MsgId" contains wins.
const TagRoute kTagRoutes[] = {
    {"FaceID", FaceReplyRoute::FaceID},
    {"SelDevPicDialog", FaceReplyRoute::SelDevPicDialog},
    {"Repeat", FaceReplyRoute::RepeatVisitor},
    {"Attendance", FaceReplyRoute::Attendance},
    {"FaceConfigAddFaceDialog", FaceReplyRoute::FaceConfigAddFaceDialog},
    {"DataBase", FaceReplyRoute::DataBase},
    {"FaceConfigDeviceDialog", FaceReplyRoute::FaceConfigDeviceDialog},
    {"Recognition", FaceReplyRoute::Recognition},
    {"FaceConfigImage", FaceReplyRoute::FaceConfigImage},
    {"FaceItemInfo", FaceReplyRoute::FaceItemInfo},
    {"PersonnelManagement", FaceReplyRoute::PersonnelManagement},
    {"Clock", FaceReplyRoute::Clock},
    {"Calculat", FaceReplyRoute::Calculat},
    {"getCurModel", FaceReplyRoute::UpdataModel},
};

} // namespace

bool isFaceReadOperation(const QString& msgType)
{
    for (const char* p : {"AI_get", "AI_search", "AI_filter", "AI_match"})
        if (msgType.startsWith(QLatin1String(p)))
            return true;
    return false;
}

FaceReplyRouting routeFaceReply(const QJsonObject& reply, int status, bool checkResult, const QString& askedType)
{
    FaceReplyRouting out;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    out.msgId = data.value(QStringLiteral("MsgId")).toString();
    // A scalar "Result" is the hub's to read; a write's array, or its
    // missing "Result", is its requester's, who says item by item what was
    // not done. A scalar that is no whole number is no success. A read the
    // hub sent is whole only with "Result" 0.
    const ReplyResult result = ReplyResult::read(data);
    bool refused = !result.isArray && (result.kind == ReplyResult::Refused || result.kind == ReplyResult::Malformed);
    if (isFaceReadOperation(askedType))
        refused = refused || !result.ok();
    if (status != 0 || refused) {
        // The replies the device object asks for itself (its groups after a
        // login) fail quietly: the pages never asked, and a failed reply must
        // not empty the groups the device had.
        out.route = checkResult && out.msgId != QLatin1String(kInitGroupMsgId) ? FaceReplyRoute::Failed
                                                                              : FaceReplyRoute::QuietFailure;
        return out;
    }
    if (out.msgId == QLatin1String(kAttendanceGroupPicsMsgId)) {
        out.route = FaceReplyRoute::AttendanceGroupPics;
        return out;
    }
    for (const TagRoute& t : kTagRoutes)
        if (out.msgId.contains(QLatin1String(t.tag))) {
            out.route = t.route;
            break;
        }
    out.groups = out.msgId.contains(QLatin1String("FDGroup"));
    return out;
}

bool faceIdOf(const QJsonValue& id, qint64* out)
{
    return jsonId(id, out);
}

QMap<qint64, QJsonObject> faceGroupsOf(const QJsonObject& data)
{
    QMap<qint64, QJsonObject> groups;
    for (const QJsonValue& v : data.value(QStringLiteral("Group")).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject g = v.toObject();
        qint64 id = 0;
        if (faceIdOf(g.value(QStringLiteral("Id")), &id))
            groups.insert(id, g);
    }
    return groups;
}
