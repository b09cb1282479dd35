#include "ztrepeatvisitorsreplies.h"

#include "facereplyroute.h"

#include <algorithm>

namespace ZtRepeatVisitorReplies {

QList<GroupVisit> groupVisits(const QJsonArray& records)
{
    QList<GroupVisit> out;
    for (const QJsonValue& v : records) {
        const QJsonObject r = v.toObject();
        const QJsonValue matched = r.value(QStringLiteral("MatchedFaceId"));
        // A face id that is no whole number names no library face (never
        // face 0, nor a fraction's neighbour).
        qint64 face = 0;
        if (!faceIdOf(matched, &face))
            continue;
        out.append({face, r.value(QStringLiteral("UUId"))});
    }
    return out;
}

int remainAfter(int remain, int got)
{
    return got <= 0 ? 0 : std::max(0, remain - got);
}

bool readFeatureIds(const QJsonObject& data, ZTPendingSnapshots& pending, int* got)
{
    const QJsonArray uuids = data.value(QStringLiteral("UUIds")).toArray();
    const bool withFt = data.contains(QStringLiteral("FtIds"));
    const QJsonArray ftIds = data.value(QStringLiteral("FtIds")).toArray();
    *got = uuids.size();
    if (withFt && ftIds.size() != uuids.size())
        return false;
    for (int i = 0; i < uuids.size(); ++i) {
        const uint ft = i < ftIds.size() ? uint(quint32(ftIds.at(i).toVariant().toLongLong())) : 0;
        pending.append(uuids.at(i), i < ftIds.size() ? &ft : nullptr);
    }
    // Feature ids that stop lining up with their snapshots cannot be sent.
    return pending.ftIdsLineUp();
}

QJsonArray keptVisits(const QJsonObject& data, const QVariant& probe)
{
    const QJsonArray matched = data.value(QStringLiteral("MatchedIds")).toArray();
    const QJsonArray counting = data.value(QStringLiteral("Counting")).toArray();
    // "Count" indexes both arrays: bounded by each.
    const int count =
        std::max(0, std::min({data.value(QStringLiteral("Count")).toInt(), int(matched.size()), int(counting.size())}));
    QJsonArray kept = matched;
    for (int i = count - 1; i >= 0; --i)
        if (counting.at(i).isDouble() && counting.at(i).toDouble() == 0)
            kept.removeAt(i);
    // The probe is always its own visitor's first visit and always leaves
    // the pending lists, so the chain cannot ask for it again.
    bool probeKept = false;
    for (const QJsonValue& k : kept)
        probeKept = probeKept || k.toVariant() == probe;
    if (!probeKept && probe.isValid())
        kept.prepend(QJsonValue::fromVariant(probe));
    return kept;
}

bool matchedFaces(const QJsonArray& faceIds, int visitors, QMap<qint64, QList<int>>* byFace)
{
    byFace->clear();
    if (faceIds.size() != visitors)
        return false;
    for (int i = 0; i < visitors; ++i) {
        qint64 id = -1;
        if (faceIdOf(faceIds.at(i), &id) && id != -1)
            (*byFace)[id] << i;
    }
    return true;
}

} // namespace ZtRepeatVisitorReplies
