#include "facereplyroute.h"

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

FaceReplyRoute pageOf(const QString& msgId)
{
    for (const TagRoute& t : kTagRoutes)
        if (msgId.contains(QLatin1String(t.tag)))
            return t.route;
    return FaceReplyRoute::None;
}

} // namespace

bool isFaceReadOperation(const QString& msgType)
{
    for (const char* p : {"AI_get", "AI_search", "AI_filter", "AI_match"})
        if (msgType.startsWith(QLatin1String(p)))
            return true;
    return false;
}

bool isUnwaitedFaceWrite(const QString& askedType, const QString& msgId)
{
    return !askedType.isEmpty() && !isFaceReadOperation(askedType) && msgId != QLatin1String(kInitGroupMsgId) &&
           msgId != QLatin1String(kAttendanceGroupPicsMsgId) && pageOf(msgId) == FaceReplyRoute::None;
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
    // A write the hub sent that no page takes: its array or its missing
    // "Result" has no requester to read it either.
    const bool unwaited = checkResult && isUnwaitedFaceWrite(askedType, out.msgId);
    if (unwaited)
        refused = refused || !result.ok() || ReplyResult::failedWord(reply);
    if (status != 0 || refused) {
        // The replies the device object asks for itself (its groups after a
        // login) fail quietly: the pages never asked, and a failed reply must
        // not empty the groups the device had.
        out.route = checkResult && out.msgId != QLatin1String(kInitGroupMsgId) ? FaceReplyRoute::Failed
                                                                              : FaceReplyRoute::QuietFailure;
        out.unwaited = unwaited;
        return out;
    }
    if (out.msgId == QLatin1String(kAttendanceGroupPicsMsgId)) {
        out.route = FaceReplyRoute::AttendanceGroupPics;
        return out;
    }
    out.route = pageOf(out.msgId);
    out.groups = out.msgId.contains(QLatin1String("FDGroup"));
    return out;
}

bool faceIdOf(const QJsonValue& id, qint64* out)
{
    if (id.isString()) {
        bool ok = false;
        const qint64 n = id.toString().toLongLong(&ok);
        if (ok)
            *out = n;
        return ok;
    }
    if (!id.isDouble())
        return false;
    // A number written without a fraction or exponent is kept by Qt as a
    // 64-bit integer: every id whole.
    const QVariant exact = id.toVariant();
    if (exact.userType() == QMetaType::LongLong) {
        *out = exact.toLongLong();
        return true;
    }
    // Else whole numbers a double holds exactly: ids past 2^53 are not kept
    // under a neighbour's id.
    const double d = id.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    *out = qint64(d);
    return true;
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
