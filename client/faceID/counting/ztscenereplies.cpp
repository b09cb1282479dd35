#include "ztscenereplies.h"
#include "ztjsonnumber.h"

namespace {

quint64 idOf(const QJsonValue& v)
{
    return quint64(jsonWhole(v));
}

} // namespace

SceneCounts readSceneCounts(const QJsonArray& entries)
{
    SceneCounts out;
    for (const QJsonValue& ev : entries) {
        const QJsonObject entry = ev.toObject();
        for (const QJsonValue& cv : entry.value(QStringLiteral("Channels")).toArray()) {
            const QJsonObject c = cv.toObject();
            if (c.isEmpty())
                continue;
            const displayNumbar r = displayNumbar::fromJson(c, QStringLiteral("ChnId"));
            bool known = false;
            for (displayNumbar& k : out.channels)
                if (k.ChnId == r.ChnId) {
                    k = r;
                    known = true;
                }
            if (known)
                continue;
            if (out.channels.size() >= kSceneMaxEntries) {
                out.cut = true;
                continue;
            }
            out.channels.append(r);
        }
        for (const QJsonValue& gv : entry.value(QStringLiteral("Groups")).toArray()) {
            const QJsonObject g = gv.toObject();
            if (g.isEmpty())
                continue;
            const quint64 id = idOf(g.value(QStringLiteral("GroupId")));
            if (!out.groups.contains(id)) {
                if (out.groups.size() >= kSceneMaxEntries) {
                    out.cut = true;
                    continue;
                }
                out.groupOrder.append(id);
            }
            out.groups.insert(id, g);
        }
    }
    return out;
}

QList<SceneBuckets> readSceneBuckets(const QJsonArray& list, const QString& key, int bucketBound, bool* cut)
{
    QList<SceneBuckets> out;
    bool left = false;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o.isEmpty())
            continue;
        if (out.size() >= kSceneMaxEntries) {
            left = true;
            break;
        }
        SceneBuckets e;
        e.id = idOf(o.value(key));
        e.buckets = o.value(QStringLiteral("Num")).toArray();
        if (e.buckets.size() > bucketBound) {
            left = true;
            while (e.buckets.size() > bucketBound)
                e.buckets.removeLast();
        }
        out.append(e);
    }
    if (cut)
        *cut = left;
    return out;
}
