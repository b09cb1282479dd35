// The face search's replies: a search's "Count", the list by index, and a
// page by id, for snapped faces and for humans and vehicles. Whatever the
// device sent, a count read is a whole number the list can hold, a page
// asks for places of the list only, and the page a reply fills holds only
// records of the places asked, each once, with the list's similarity.
//
// Input: the order (odd: newest first), the page (u16), then the search
// reply's, the list reply's and the page reply's texts, split by "\n@@\n".
#include "ztfacerecordkey.h"
#include "ztfacesearchreplies.h"

#include "fuzz_qtjson.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace R = ZtFaceSearchReplies;

namespace {

QJsonObject dataOf(const std::string& text)
{
    QJsonObject reply;
    fuzzjson::parseObject(text.data(), text.data() + text.size(), &reply);
    return reply.value(QStringLiteral("data")).toObject();
}

void checkCount(const QJsonValue& v)
{
    int count = -1;
    const bool ok = R::readCount(v, &count);
    if (count < 0 || (!ok && count != 0))
        std::abort();
    const double d = v.toDouble(-1);
    const bool whole = v.isDouble() && d >= 0 && d <= 2147483647.0 && d == std::floor(d);
    if (whole && (!ok || count != int(d)))
        std::abort();
    if (!whole && !v.isUndefined() && !v.isNull() && ok)
        std::abort(); // text, a fraction or a sign is no count
}

void checkPage(const QList<QJsonObject>& list, R::Range asked, const QJsonArray& reply, bool faces)
{
    const QList<QJsonObject> page = faces ? R::facePage(list, asked, reply) : R::objectPage(list, asked, reply);
    if (page.size() > asked.to - asked.from || page.size() > R::kPage)
        std::abort();
    QSet<QString> inRange, answered;
    for (int i = asked.from; i < asked.to; ++i)
        inRange.insert(faceRecordKey(list.at(i).value(QStringLiteral("UUId"))));
    for (const QJsonValue& v : reply)
        if (v.isObject())
            answered.insert(faceRecordKey(v.toObject().value(QStringLiteral("UUId"))));
    int at = asked.from;
    for (const QJsonObject& o : page) {
        const QString key = faceRecordKey(o.value(QStringLiteral("UUId")));
        if (!inRange.contains(key) || !answered.contains(key))
            std::abort();
        // In the list's order: the next place of the range with this id.
        while (at < asked.to && faceRecordKey(list.at(at).value(QStringLiteral("UUId"))) != key)
            ++at;
        if (at >= asked.to)
            std::abort();
        const QJsonObject& listed = list.at(at++);
        if (faces && listed.contains(QStringLiteral("Similarity")) &&
            o.value(QStringLiteral("Similarity")).toDouble() != listed.value(QStringLiteral("Similarity")).toDouble() &&
            !std::isnan(listed.value(QStringLiteral("Similarity")).toDouble()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20))
        return 0;
    const bool fromEnd = data[0] & 1;
    const int pageNo = int(data[1]) | int(data[2]) << 8;
    const std::vector<std::string> parts = zt_fuzz::split(data + 3, size - 3);
    const QJsonObject search = dataOf(parts.at(0));
    const QJsonObject listed = parts.size() > 1 ? dataOf(parts[1]) : QJsonObject();
    const QJsonObject page = parts.size() > 2 ? dataOf(parts[2]) : QJsonObject();
    checkCount(search.value(QStringLiteral("Count")));

    // The face list as the page reads it: its first records, whole.
    QList<QJsonObject> faces;
    for (const QJsonValue& v : listed.value(QStringLiteral("SnapedFaceInfo")).toArray())
        if (faces.size() < R::kMaxListed)
            faces.append(v.toObject());
    const QJsonArray objectRecords = listed.value(QStringLiteral("SnapedObjInfo")).toArray();
    const QList<QJsonObject> objects = R::objectList(objectRecords);
    if (objects.size() != std::min(int(objectRecords.size()), R::kMaxListed))
        std::abort();

    for (const bool isFaces : {true, false}) {
        const QList<QJsonObject>& list = isFaces ? faces : objects;
        const QJsonArray reply =
            page.value(isFaces ? QStringLiteral("SnapedFaceInfo") : QStringLiteral("SnapedObjInfo")).toArray();
        const int n = list.size();
        for (int start : {pageNo * R::kPage, pageNo, n - 1, 2147483647 - pageNo}) {
            const R::Range r = R::pageRange(n, start, fromEnd);
            if (r.from < 0 || r.from > r.to || r.to > n || r.to - r.from > R::kPage)
                std::abort();
            if (start >= 0 && start < n && (fromEnd ? r.to != n - start : r.from != start))
                std::abort();
            checkPage(list, r, reply, isFaces);
        }
    }
    return 0;
}
