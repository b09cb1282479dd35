// The attendance searches' replies as the table, the report and the board
// read them: a search's count, then a page of snapped faces; the board's
// face ids and library records. Whatever the reply, a count read is a whole
// number from 0 up (none is 0; the board's fits an int) and a refused one
// reads as 0; a page keeps no more records than there is room for, says the
// room ran out only when it did, counts every entry that arrived, and with
// matched ids keeps only records whose "MatchedFaceId", when given, is a
// whole id; the board keeps whole ids as written and records whose "Id" is
// whole, every other entry counted as refused.
//
// Input: u8 room (255: the table's bound), u8 bit 0 matched ids, then the
// JSON text of a reply's "data", parsed by jsoncpp and handed over as Qt
// JSON.
#include "ztattendancereplies.h"

#include "facereplyroute.h"
#include "fuzz_qtjson.h"

#include <cstdint>
#include <cstdlib>

using namespace ZtAttendanceReplies;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 18))
        return 0;
    const int room = data[0] == 255 ? 10000 : data[0];
    const bool matchedIds = data[1] & 1;
    const char* text = reinterpret_cast<const char*>(data + 2);
    QJsonObject reply;
    if (!fuzzjson::parseObject(text, text + (size - 2), &reply))
        return 0;

    qint64 found = -1;
    const bool counted = searchCount(reply, &found);
    if (found < 0 || (!counted && found != 0))
        std::abort();
    const QJsonValue count = reply.value(QStringLiteral("Count"));
    if ((count.isUndefined() || count.isNull()) && (!counted || found != 0))
        std::abort();
    if (count.isDouble() && counted && !count.isNull() && double(found) != count.toDouble()
        && count.toDouble() < 9007199254740992.0)
        std::abort();

    const SnapPage page = snapPage(reply, room, matchedIds);
    const QJsonArray records = reply.value(QStringLiteral("SnapedFaceInfo")).toArray();
    if (page.arrived != records.size() || page.kept.size() > room || page.refused < 0
        || page.kept.size() + page.refused > page.arrived)
        std::abort();
    if (page.full != (page.kept.size() == room && page.kept.size() + page.refused < page.arrived))
        std::abort();
    if (!matchedIds && page.refused != 0)
        std::abort();
    for (const QJsonValue& v : page.kept) {
        if (!v.isObject())
            std::abort();
        const QJsonValue matched = v.toObject().value(QStringLiteral("MatchedFaceId"));
        qint64 id = 0;
        if (matchedIds && !matched.isUndefined() && !faceIdOf(matched, &id))
            std::abort();
    }

    int board = -1;
    const bool boardWhole = boardCount(reply, &board);
    if (board < 0 || (!boardWhole && board != 0) || (boardWhole && !counted) || (boardWhole && board != found))
        std::abort();

    int refused = -1;
    const QJsonArray idList = reply.value(QStringLiteral("FaceIds")).toArray();
    const QJsonArray ids = wholeIds(idList, &refused);
    if (refused < 0 || ids.size() + refused != idList.size())
        std::abort();
    for (const QJsonValue& v : ids) {
        qint64 id = 0;
        if (!faceIdOf(v, &id) || !idList.contains(v))
            std::abort();
    }
    const QJsonArray faceList = reply.value(QStringLiteral("FaceInfo")).toArray();
    const QList<QJsonObject> faces = wholeIdRecords(faceList, &refused);
    if (refused < 0 || faces.size() + refused > faceList.size())
        std::abort();
    for (const QJsonObject& f : faces) {
        qint64 id = 0;
        if (f.isEmpty() || !faceIdOf(f.value(QStringLiteral("Id")), &id))
            std::abort();
    }
    return 0;
}
