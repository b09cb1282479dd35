#include "ztstatisticsreplies.h"

#include "ztjsonnumber.h"
#include "ztreplyresult.h"
#include "ztstatisticsperiod.h"

#include <QJsonArray>

namespace {

QList<qint64> wholeCounts(const QJsonArray& a)
{
    QList<qint64> counts;
    counts.reserve(a.size());
    for (const QJsonValue& v : a)
        counts.append(qMax<qint64>(0, jsonWhole(v)));
    return counts;
}

// A time stamp as a number or a numeric text; anything else is 0.
qint64 stampOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed().toLongLong();
    return jsonWhole(v);
}

} // namespace

bool statisticsReplyRefused(const QJsonObject& reply, bool resultRequired)
{
    // Where "Result" says what was done, a word beside it only can refuse;
    // where it is not sent, "success" is all that says the search was done.
    const QString word = reply.value(QStringLiteral("result")).toString();
    if (resultRequired ? word == QLatin1String("failed") : word != QLatin1String("success"))
        return true;
    const ReplyResult result = ReplyResult::readReply(reply);
    if (result.kind == ReplyResult::Missing)
        return resultRequired;
    return !result.ok();
}

FaceStatisticsSlice readFaceStatisticsSlice(const QJsonObject& reply, int kind, int slotCount)
{
    FaceStatisticsSlice slice;
    slice.ok = !statisticsReplyRefused(reply, true);
    if (!slice.ok)
        return slice;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonArray records = data.value(QStringLiteral("Statistics")).toArray();
    slice.records = records.size();
    for (const QJsonValue& v : records) {
        const QJsonObject record = v.toObject();
        const int slot = statisticsSlotOf(kind, stampOf(record.value(QStringLiteral("Time"))));
        if (slot < 0 || slot >= slotCount)
            continue;
        slice.hits.append({slot, record.value(QStringLiteral("Group")).toInt()});
    }
    return slice;
}

StatisticsCounts readObjectStatistics(const QJsonObject& reply)
{
    StatisticsCounts read;
    read.ok = !statisticsReplyRefused(reply, true);
    if (read.ok)
        read.counts = wholeCounts(
            reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("ObjectCount")).toArray());
    return read;
}

HeatMapReply readHeatMapStatistics(const QJsonObject& reply, int channel)
{
    HeatMapReply read;
    if (statisticsReplyRefused(reply, false)) {
        read.refused = true;
        return read;
    }
    const QJsonValue sent = reply.value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("channel_info"))
                                .toObject()
                                .value(QStringLiteral("CH%1").arg(qint64(channel) + 1));
    // A "success" without the channel asked is no map of it.
    if (!sent.isObject()) {
        read.refused = true;
        return read;
    }
    const QJsonObject entry = sent.toObject();
    read.space = entry.value(QStringLiteral("heat_map_type")).toInt() == 1;
    if (read.space) {
        read.background = QByteArray::fromBase64(entry.value(QStringLiteral("background")).toString().toLatin1());
        read.width = entry.value(QStringLiteral("heat_map_width")).toInt();
        read.height = entry.value(QStringLiteral("heat_map_height")).toInt();
        const QJsonArray grid = entry.value(QStringLiteral("space_heat_map")).toArray();
        read.grid.reserve(grid.size());
        for (const QJsonValue& v : grid)
            read.grid.append(char(quint8(quint64(jsonWhole(v)))));
    } else {
        read.counts = wholeCounts(entry.value(QStringLiteral("time_heat_map")).toArray());
    }
    return read;
}

StatisticsCounts readCrossStatistics(const QJsonObject& reply, const QString& key, int channel)
{
    StatisticsCounts read;
    if (statisticsReplyRefused(reply, false))
        return read;
    const QJsonObject channels =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    QJsonValue entry = channels.value(key);
    if (!entry.isObject())
        entry = channels.value(QStringLiteral("CH%1").arg(qint64(channel) + 1));
    // A "success" without the channel asked is no report of it.
    if (!entry.isObject())
        return read;
    read.ok = true;
    read.counts = wholeCounts(entry.toObject().value(QStringLiteral("report")).toArray());
    return read;
}
