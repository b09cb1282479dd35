#include "ztattendancereplies.h"

#include "facereplyroute.h"

namespace ZtAttendanceReplies {

bool searchCount(const QJsonObject& data, qint64* found)
{
    const QJsonValue count = data.value(QStringLiteral("Count"));
    *found = 0;
    if (count.isUndefined() || count.isNull())
        return true;
    if (!faceIdOf(count, found) || *found < 0) {
        *found = 0;
        return false;
    }
    return true;
}

SnapPage snapPage(const QJsonObject& data, int room, bool matchedIds)
{
    SnapPage page;
    const QJsonArray records = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    page.arrived = records.size();
    for (const QJsonValue& v : records) {
        if (page.kept.size() >= room) {
            page.full = true;
            break;
        }
        const QJsonObject r = v.toObject();
        qint64 person = 0;
        const QJsonValue matched = r.value(QStringLiteral("MatchedFaceId"));
        if (matchedIds && !matched.isUndefined() && !faceIdOf(matched, &person)) {
            ++page.refused;
            continue;
        }
        page.kept.append(r);
    }
    return page;
}

} // namespace ZtAttendanceReplies
