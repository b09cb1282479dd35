// The statistics tabs' device replies as their readers take them: a face
// statistics slice, the human-and-vehicle counts, a heat map (space or
// time) and a cross-counting report. Whatever the text, every refusal form
// reads as a refusal and yields nothing ("result" "failed", a "Result" that
// is not 0 or an array of zeros; no "Result" where the path's success
// carries one; on the heat-map and cross-counting paths, which answer with
// "result" alone, anything but "success"), a face record lands in a slot
// the tab has, and every bucket is read whole (0 up to 2^53), in its own
// place: the number the device sent there, or 0 for what is no number.
//
// Input: u8 report kind (% 6), u8 slot count (% 40), u8 channel (255: the
// largest int), then the JSON text, parsed by jsoncpp and handed over as
// Qt JSON.
#include "ztstatisticsreplies.h"

#include "ztreplyresult.h"

#include "fuzz_qtjson.h"

#include <QJsonArray>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kExact = qint64(1) << 53;

// The bucket a whole-count reader must give for v.
qint64 expected(const QJsonValue& v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() <= 0)
        return 0;
    return v.toDouble() >= double(kExact) ? kExact : qint64(v.toDouble());
}

void checkCounts(const QList<qint64>& counts, const QJsonArray& sent)
{
    if (counts.size() != sent.size())
        std::abort();
    for (int i = 0; i < counts.size(); ++i)
        if (counts.at(i) < 0 || counts.at(i) > kExact || counts.at(i) != expected(sent.at(i)))
            std::abort();
}

// A "Result" that plainly refuses: a number other than 0, or an array with
// a number other than 0 in it.
bool plainRefusal(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isArray())
        for (const QJsonValue& e : v.toArray())
            if (e.isDouble() && e.toDouble() != 0)
                return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20))
        return 0;
    const int kind = data[0] % 6;
    const int slotCount = data[1] % 40;
    const int channel = data[2] == 255 ? INT_MAX : data[2] % 8;
    const char* text = reinterpret_cast<const char*>(data + 3);
    QJsonObject reply;
    if (!fuzzjson::parseObject(text, text + (size - 3), &reply))
        return 0;
    const QJsonObject body = reply.value(QStringLiteral("data")).toObject();
    const QString word = reply.value(QStringLiteral("result")).toString();
    const ReplyResult result = ReplyResult::readReply(reply);
    const QJsonValue sentResult = reply.value(QStringLiteral("data")).isObject() ? body.value(QStringLiteral("Result"))
                                                                                  : reply.value(QStringLiteral("Result"));
    // Where the success carries a "Result": it decides, and "failed" beside it refuses.
    const bool ok = word != QLatin1String("failed") && result.ok();
    // Where it does not: "success", and a "Result" if sent that says done.
    const bool bareOk = word == QLatin1String("success") && (result.kind == ReplyResult::Missing || result.ok());
    if ((ok || bareOk) && plainRefusal(sentResult))
        std::abort();

    const FaceStatisticsSlice slice = readFaceStatisticsSlice(reply, kind, slotCount);
    if (slice.ok != ok || (!ok && (slice.records != 0 || !slice.hits.isEmpty())))
        std::abort();
    if (ok && slice.records != body.value(QStringLiteral("Statistics")).toArray().size())
        std::abort();
    if (slice.hits.size() > slice.records)
        std::abort();
    for (const FaceStatisticsHit& hit : slice.hits)
        if (hit.slot < 0 || hit.slot >= slotCount)
            std::abort();

    const StatisticsCounts objects = readObjectStatistics(reply);
    if (objects.ok != ok || (!ok && !objects.counts.isEmpty()))
        std::abort();
    if (ok)
        checkCounts(objects.counts, body.value(QStringLiteral("ObjectCount")).toArray());

    const QString chKey = QStringLiteral("CH%1").arg(qint64(channel) + 1);
    const QJsonObject channels = body.value(QStringLiteral("channel_info")).toObject();
    const HeatMapReply heat = readHeatMapStatistics(reply, channel);
    // A "success" without the channel asked is no map of it.
    if (heat.refused == (bareOk && channels.value(chKey).isObject()))
        std::abort();
    if (heat.refused && (heat.space || !heat.grid.isEmpty() || !heat.counts.isEmpty() || !heat.background.isEmpty()))
        std::abort();
    if (!heat.refused) {
        const QJsonObject entry = channels.value(chKey).toObject();
        if (heat.space) {
            if (!heat.counts.isEmpty() || heat.grid.size() != entry.value(QStringLiteral("space_heat_map")).toArray().size())
                std::abort();
        } else if (!heat.grid.isEmpty() || !heat.background.isEmpty()) {
            std::abort();
        } else {
            checkCounts(heat.counts, entry.value(QStringLiteral("time_heat_map")).toArray());
        }
    }

    const QString askedKey = QStringLiteral("IP_CH%1").arg(data[2] % 4 + 1);
    const StatisticsCounts cross = readCrossStatistics(reply, askedKey, channel);
    const bool crossListed = channels.value(askedKey).isObject() || channels.value(chKey).isObject();
    if (cross.ok != (bareOk && crossListed) || (!cross.ok && !cross.counts.isEmpty()))
        std::abort();
    if (cross.ok) {
        const QJsonValue asked = channels.value(askedKey);
        const QJsonObject entry = (asked.isObject() ? asked : channels.value(chKey)).toObject();
        checkCounts(cross.counts, entry.value(QStringLiteral("report")).toArray());
    }
    return 0;
}
