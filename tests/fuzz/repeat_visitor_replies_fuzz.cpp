// The repeat-visitor chain's replies: a group search's list page, two pages
// of feature ids into the pending snapshots, the similarity filter's kept
// visits and the library match. Whatever the device sent, a visit names a
// whole face id, the rest to read never grows, the id set a filter request
// carries is the JSON of the ids pending (exactly as long as said), the kept
// visits hold the probe, and the match places each visitor once.
//
// Input: the list page's, the two feature pages', the filter reply's and
// the match reply's texts, split by "\n@@\n".
#include "facereplyroute.h"
#include "ztpendingsnapshots.h"
#include "ztrepeatvisitorsreplies.h"

#include "fuzz_qtjson.h"
#include "fuzz_support.h"

#include <json/json.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace V = ZtRepeatVisitorReplies;

namespace {

QJsonObject dataOf(const std::vector<std::string>& parts, size_t n)
{
    QJsonObject reply;
    if (n < parts.size())
        fuzzjson::parseObject(parts[n].data(), parts[n].data() + parts[n].size(), &reply);
    return reply.value(QStringLiteral("data")).toObject();
}

// The filter request's id set as the device reads it.
void checkIdSet(const ZTPendingSnapshots& pending)
{
    QByteArray set("{");
    pending.appendIdSet(set);
    if (set.size() - 1 != pending.idSetBytes())
        std::abort();
    set += '}';
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    try {
        if (!reader->parse(set.constData(), set.constData() + set.size(), &parsed, nullptr))
            std::abort();
    } catch (const Json::Exception&) {
        return; // nested past the reader's own limit: not the set's fault
    }
    if (!parsed.isObject() || !parsed["UUIds"].isArray() || !parsed["FtIds"].isArray() ||
        int(parsed["UUIds"].size()) != pending.size() || int(parsed["FtIds"].size()) != pending.ftIds().size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::vector<std::string> parts = zt_fuzz::split(data, size);

    const QJsonArray records = dataOf(parts, 0).value(QStringLiteral("SnapedFaceInfo")).toArray();
    const QList<V::GroupVisit> visits = V::groupVisits(records);
    if (visits.size() > records.size())
        std::abort();
    // One visit per record whose matched face is a whole id, that id.
    int at = 0;
    for (const QJsonValue& r : records) {
        qint64 face = 0;
        if (!faceIdOf(r.toObject().value(QStringLiteral("MatchedFaceId")), &face))
            continue;
        if (at >= visits.size() || visits.at(at++).face != face)
            std::abort();
    }
    if (at != visits.size())
        std::abort();
    for (int remain : {0, 1, int(records.size()), 2147483647})
        for (int got : {0, int(records.size()), -1}) {
            const int r = V::remainAfter(remain, got);
            if (r < 0 || r > remain || (got <= 0 && r != 0))
                std::abort();
        }

    ZTPendingSnapshots pending;
    int appended = 0;
    for (size_t page : {1u, 2u}) {
        const QJsonObject d = dataOf(parts, page);
        int got = -1;
        const int before = pending.size();
        const bool ok = V::readFeatureIds(d, pending, &got);
        if (got != d.value(QStringLiteral("UUIds")).toArray().size())
            std::abort();
        if (ok && !pending.ftIdsLineUp())
            std::abort();
        if (pending.size() != before && pending.size() != before + got)
            std::abort();
        appended += pending.size() - before;
        if (!ok)
            break;
    }
    if (pending.size() != appended || pending.ids().size() != pending.size())
        std::abort();
    checkIdSet(pending);

    const QVariant probe = pending.first();
    const QJsonObject filter = dataOf(parts, 3);
    const QJsonArray matched = filter.value(QStringLiteral("MatchedIds")).toArray();
    const QJsonArray kept = V::keptVisits(filter, probe);
    if (kept.size() > matched.size() + 1)
        std::abort();
    if (probe.isValid()) {
        bool has = false;
        for (const QJsonValue& k : kept)
            has = has || k.toVariant() == probe;
        if (!has)
            std::abort();
    }
    // The chain takes the matched visits and the probe out of the pending.
    int removed = 0;
    for (const QJsonValue& m : matched)
        removed += pending.removeFirst(m.toVariant()) ? 1 : 0;
    if (pending.size() != appended - removed)
        std::abort();
    checkIdSet(pending);

    const QJsonArray faceIds = dataOf(parts, 4).value(QStringLiteral("FaceIds")).toArray();
    for (int visitors : {int(faceIds.size()), int(kept.size())}) {
        QMap<qint64, QList<int>> byFace;
        const bool ok = V::matchedFaces(faceIds, visitors, &byFace);
        if (ok != (faceIds.size() == visitors) || (!ok && !byFace.isEmpty()))
            std::abort();
        QSet<int> placed;
        for (const QList<int>& at : byFace)
            for (int i : at)
                if (i < 0 || i >= visitors || placed.contains(i))
                    std::abort();
                else
                    placed.insert(i);
        if (byFace.contains(-1))
            std::abort();
    }
    return 0;
}
