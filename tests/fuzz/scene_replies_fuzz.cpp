// The people-counting scene replies as a device sends them: live counts
// (a RealTime/Get reply, a pushed report) and statistics (a Statistics/Set
// reply), read by the client's scene readers. Whatever the text, the reads
// stay within their bounds, an id is listed once and every count is read
// whole or as 0.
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
            const SceneStatistics read = readSceneStatistics(o, QLatin1String(key),
                                                             QLatin1String(key[0] == 'C' ? "ChnId" : "GroupId"), bound, bound);
            if (read.entries.size() > kSceneMaxEntries)
                std::abort();
            int unread = 0;
            for (int i = 0; i < read.entries.size(); ++i) {
                const SceneSeries& e = read.entries.at(i);
                if (e.buckets.size() > bound)
                    std::abort();
                for (int k = i + 1; k < read.entries.size(); ++k)
                    if (read.entries.at(k).id == e.id)
                        std::abort();
                unread += e.unread();
                for (const SceneBucket& b : e.buckets)
                    for (qint64 v : {b.enter, b.exit, b.stay})
                        if (v > (qint64(1) << 53) || v < -(qint64(1) << 53) || (!b.read && v != 0))
                            std::abort();
            }
            if (unread != read.unread)
                std::abort();
        }
    }
    return 0;
}
