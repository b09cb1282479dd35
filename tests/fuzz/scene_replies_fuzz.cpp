// The people-counting scene replies as a device sends them: live counts
// (a RealTime/Get reply, a pushed report) and statistics (a Statistics/Set
// reply), read by the client's scene readers. Whatever the text, the reads
// stay within their bounds and every count is read whole or as 0.
//
// Input: u8 bucket bound (its value % 40), then the JSON text. The text is
// parsed by jsoncpp and handed over as Qt JSON.
#include "fuzz_support.h"
#include "ztscenereplies.h"

#include "fuzz_qtjson.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const int bound = data[0] % 40;
    const char* text = reinterpret_cast<const char*>(data + 1);
    QJsonObject top;
    if (!fuzzjson::parseObject(text, text + (size - 1), &top))
        return 0;
    const QJsonObject body = top.value(QStringLiteral("data")).toObject();
    for (const QJsonObject& o : {top, body}) {
        const SceneCounts counts = readSceneCounts(o.value(QStringLiteral("CCScenarioRTInfo")).toArray());
        if (counts.channels.size() > kSceneMaxEntries || counts.groups.size() > kSceneMaxEntries ||
            counts.groupOrder.size() != counts.groups.size())
            std::abort();
        for (int i = 0; i < counts.channels.size(); ++i)
            for (int k = i + 1; k < counts.channels.size(); ++k)
                if (counts.channels.at(i).ChnId == counts.channels.at(k).ChnId)
                    std::abort();
        for (const char* key : {"Channels", "Groups"}) {
            bool cut = false;
            const QList<SceneBuckets> read = readSceneBuckets(o.value(QLatin1String(key)).toArray(),
                                                              QLatin1String(key[0] == 'C' ? "ChnId" : "GroupId"), bound, &cut);
            if (read.size() > kSceneMaxEntries)
                std::abort();
            for (const SceneBuckets& e : read)
                for (const QJsonValue& b : e.buckets) {
                    if (e.buckets.size() > bound)
                        std::abort();
                    const QJsonObject bucket = b.toObject();
                    for (const char* count : {"EnterCnt", "ExitCnt", "StayCnt"}) {
                        const qint64 v = jsonWhole(bucket.value(QLatin1String(count)));
                        if (v > (qint64(1) << 53) || v < -(qint64(1) << 53))
                            std::abort();
                    }
                }
        }
    }
    return 0;
}
