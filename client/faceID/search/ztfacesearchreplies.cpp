#include "ztfacesearchreplies.h"

#include "ztfacerecordkey.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZtFaceSearchReplies {

bool readCount(const QJsonValue& v, int* count)
{
    *count = 0;
    if (v.isUndefined() || v.isNull())
        return true;
    const double d = v.toDouble(-1);
    if (v.isDouble() && d >= 0 && d <= double(std::numeric_limits<qint32>::max()) && d == std::floor(d)) {
        *count = int(d);
        return true;
    }
    return false;
}

Range pageRange(int n, int start, bool fromEnd)
{
    Range r;
    n = std::max(0, n);
    start = std::max(0, start);
    if (fromEnd) {
        // 64 bits: a start near INT_MAX does not wrap.
        const qint64 to = qint64(n) - start;
        r.to = int(std::max<qint64>(0, to));
        r.from = int(std::max<qint64>(0, to - kPage));
    } else {
        r.from = std::min(n, start);
        r.to = int(std::min<qint64>(n, qint64(r.from) + kPage));
    }
    return r;
}

namespace {

// The reply's first record of each id.
QHash<QString, QJsonObject> byKey(const QJsonArray& reply)
{
    QHash<QString, QJsonObject> out;
    for (const QJsonValue& v : reply) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QString key = faceRecordKey(o.value(QStringLiteral("UUId")));
        if (!out.contains(key))
            out.insert(key, o);
    }
    return out;
}

template <typename Fill>
QList<QJsonObject> page(const QList<QJsonObject>& list, Range asked, const QJsonArray& reply, Fill fill)
{
    QList<QJsonObject> out;
    const int from = std::max(0, asked.from), to = std::min(int(list.size()), std::min(asked.to, from + kPage));
    if (from >= to || reply.isEmpty())
        return out;
    const QHash<QString, QJsonObject> answered = byKey(reply);
    for (int i = from; i < to; ++i) {
        const QJsonObject& listed = list.at(i);
        auto it = answered.constFind(faceRecordKey(listed.value(QStringLiteral("UUId"))));
        if (it != answered.constEnd())
            out.append(fill(*it, listed));
    }
    return out;
}

} // namespace

QList<QJsonObject> facePage(const QList<QJsonObject>& list, Range asked, const QJsonArray& reply)
{
    return page(list, asked, reply, [](QJsonObject o, const QJsonObject& s) {
        if (s.contains(QStringLiteral("Similarity")))
            o.insert(QStringLiteral("Similarity"), s.value(QStringLiteral("Similarity")).toDouble());
        if (s.contains(QStringLiteral("MatchedId")))
            o.insert(QStringLiteral("MatchedId"), s.value(QStringLiteral("MatchedId")).toDouble());
        return o;
    });
}

QList<QJsonObject> objectPage(const QList<QJsonObject>& list, Range asked, const QJsonArray& reply)
{
    return page(list, asked, reply, [](const QJsonObject& o, const QJsonObject&) { return o; });
}

QList<QJsonObject> objectList(const QJsonArray& records)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : records) {
        if (out.size() >= kMaxListed)
            break;
        out.append(v.toObject());
    }
    return out;
}

} // namespace ZtFaceSearchReplies
