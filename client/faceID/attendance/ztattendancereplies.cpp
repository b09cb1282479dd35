/*
 * Turns reply JSON into counts, ids and records, passing over or counting bad entries instead of
 * giving up the whole page. The whole-number tests all go through faceIdOf, and the out-parameters
 * are written on every path, so a caller need not preset them. No state is kept between calls.
 */
#include "ztattendancereplies.h"

#include "facereplyroute.h"

#include <limits>

namespace ZtAttendanceReplies {

bool searchCount(const QJsonObject& data, qint64* found)
{
    const QJsonValue count = data.value(QStringLiteral("Count"));
    *found = 0;
    if (count.isUndefined() || count.isNull())
        return true;
    // A negative number is refused too, and found goes back to 0 so that no half-read value is
    // left in it.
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
        // Tested before the next record is read, so full means something was left over: with room
        // 5, five good records leave it false and a sixth entry sets it. Refused records take no
        // room.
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

bool boardCount(const QJsonObject& data, int* found)
{
    const QJsonValue count = data.value(QStringLiteral("Count"));
    qint64 n = 0;
    // The range is checked on the 64-bit value, before int(n) could cut it down.
    const bool whole = count.isUndefined() || count.isNull() ||
                       (faceIdOf(count, &n) && n >= 0 && n <= std::numeric_limits<int>::max());
    *found = whole ? int(n) : 0;
    return whole;
}

QJsonArray wholeIds(const QJsonArray& ids, int* refused)
{
    QJsonArray out;
    *refused = 0;
    for (const QJsonValue& v : ids) {
        qint64 id = 0;
        if (faceIdOf(v, &id))
            out.append(v);
        else
            ++*refused;
    }
    return out;
}

QList<QJsonObject> wholeIdRecords(const QJsonArray& records, int* refused)
{
    QList<QJsonObject> out;
    *refused = 0;
    for (const QJsonValue& v : records) {
        const QJsonObject f = v.toObject();
        if (f.isEmpty())
            continue;
        qint64 id = 0;
        if (faceIdOf(f.value(QStringLiteral("Id")), &id))
            out.append(f);
        else
            ++*refused;
    }
    return out;
}

} // namespace ZtAttendanceReplies
