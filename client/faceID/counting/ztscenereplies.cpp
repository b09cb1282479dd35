/*
 * Turns the device's counting replies into plain structures in which an id listed several times
 * appears once. Live counts keep the last record of a channel or group, while statistics join an
 * id's bucket lists through a map from id to position, once the refusal check has passed. Both
 * readers stop taking new ids at kSceneMaxEntries and record that something was left out, so a
 * caller can tell a cut result from a full one.
 */
#include "ztscenereplies.h"
#include "ztjsonnumber.h"
#include "ztreplyresult.h"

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
            // Tested after the search for a repeat, so a channel already listed is still updated
            // when the list is full.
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

bool sceneStatisticsRefused(const QJsonObject& reply)
{
    // The device's success carries no "Result": one it adds is read as any
    // other reply's, scalar or array.
    return reply.isEmpty() || !reply.value(QStringLiteral("data")).isObject() || ReplyResult::readRefused(reply);
}

int SceneSeries::unread() const
{
    int n = 0;
    for (const SceneBucket& b : buckets)
        n += b.read ? 0 : 1;
    return n;
}

namespace {

SceneBucket readBucket(const QJsonValue& v)
{
    SceneBucket b;
    const QJsonObject o = v.toObject();
    static const QLatin1String keys[3] = {QLatin1String("EnterCnt"), QLatin1String("ExitCnt"), QLatin1String("StayCnt")};
    qint64* into[3] = {&b.enter, &b.exit, &b.stay};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const QJsonValue c = o.value(keys[i]);
        if (c.isUndefined())
            continue;
        // A missing count stays 0, but one of another type, null included, voids the bucket:
        // EnterCnt 5 alone reads as 5, 0, 0, while EnterCnt 5 with a text as ExitCnt comes back
        // unread.
        if (!c.isDouble())
            return SceneBucket();
        any = true;
        *into[i] = jsonWhole(c);
    }
    b.read = any;
    return b;
}

} // namespace

SceneStatistics readSceneStatistics(const QJsonObject& reply, const QString& listKey, const QString& idKey,
                                    int bucketBound, int periodBuckets)
{
    SceneStatistics out;
    if (sceneStatisticsRefused(reply)) {
        out.refused = true;
        return out;
    }
    const QJsonArray list = reply.value(QStringLiteral("data")).toObject().value(listKey).toArray();
    QMap<quint64, int> at;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o.isEmpty())
            continue;
        const quint64 id = idOf(o.value(idKey));
        if (!at.contains(id)) {
            if (out.entries.size() >= kSceneMaxEntries) {
                ++out.entriesLeft;
                continue;
            }
            // Positions stay valid because entries are only appended.
            at.insert(id, out.entries.size());
            SceneSeries e;
            e.id = id;
            out.entries.append(e);
        }
        QList<SceneBucket>& joined = out.entries[at.value(id)].buckets;
        const QJsonArray num = o.value(QStringLiteral("Num")).toArray();
        // A part as long as the whole period holds its buckets in their own
        // places; a shorter one goes on where the parts before it ended.
        const bool inPlace = !joined.isEmpty() && periodBuckets > 0 && num.size() >= periodBuckets;
        for (int k = 0; k < num.size(); ++k) {
            // With a period of 7, parts of 4 and 3 buckets take slots 0 to 3 and 4 to 6; a later
            // part of 7 starts again at slot 0.
            const int slot = inPlace ? k : int(joined.size());
            if (slot >= bucketBound) {
                // With a bound of 7 and 5 buckets held, a part of 4 fills slots 5 and 6 and adds 2
                // here.
                out.bucketsLeft += num.size() - k;
                break;
            }
            const SceneBucket b = readBucket(num.at(k));
            if (slot < joined.size()) {
                // A bucket already read is never overwritten, so the first readable one wins.
                if (!joined.at(slot).read)
                    joined[slot] = b;
            } else {
                joined.append(b);
            }
        }
    }
    // Counted after all parts are joined, so a gap that a later part filled is not reported.
    for (const SceneSeries& e : out.entries)
        out.unread += e.unread();
    return out;
}
