// The face library's replies: a library's face ids, a page of its faces,
// the group list of the recognition tab, and a face database backup's size
// and chunk. Whatever the device sent, an id read is one the device wrote
// exactly (never a neighbour of one a double cannot hold), a page holds no
// more faces than were asked nor than its count, the tab keeps the device's
// groups by id as the hub does, a backup's size is a whole number within
// its bound, a chunk is written only within what was asked, and an
// import moves on to a position inside its file.
//
// Input: the ids asked for the page (a byte, also the chunk's size), then
// the ids reply's, the page reply's, the group list reply's, the backup
// announcement's and the chunk answer's texts, split by "\n@@\n".
#include "facereplyroute.h"
#include "ztlibraryreplies.h"
#include "ztreplyresult.h"

#include "fuzz_qtjson.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace L = ZtLibraryReplies;

namespace {

QJsonObject dataOf(const std::vector<std::string>& parts, size_t n)
{
    QJsonObject reply;
    if (n < parts.size())
        fuzzjson::parseObject(parts[n].data(), parts[n].data() + parts[n].size(), &reply);
    return reply.value(QStringLiteral("data")).toObject();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const int asked = data[0] % 64;
    const std::vector<std::string> parts = zt_fuzz::split(data + 1, size - 1);

    // Face ids: the entries read, in order, each the very number sent.
    const QJsonObject idsData = dataOf(parts, 0);
    const QJsonArray sent = idsData.value(QStringLiteral("FaceIds")).toArray();
    const QList<qint64> ids = L::faceIds(idsData);
    int at = 0;
    for (const QJsonValue& v : sent) {
        qint64 id = 0;
        if (!faceIdOf(v, &id))
            continue;
        if (at >= ids.size() || ids.at(at++) != id)
            std::abort();
        if (v.isDouble() && double(id) != v.toDouble())
            std::abort();
        // A double past 2^53 could be a neighbour's: only an integer is.
        if (v.isDouble() && v.toVariant().userType() != QMetaType::LongLong && std::fabs(v.toDouble()) > 9.0e15)
            std::abort();
    }
    if (at != ids.size())
        std::abort();

    // Every 64-bit id, as an integer or as its text, is read whole.
    if (size >= 9) {
        qint64 n = 0;
        std::memcpy(&n, data + size - 8, 8);
        for (const QJsonValue& v : {QJsonValue(n), QJsonValue(QString::number(n))}) {
            qint64 id = 0;
            if (!faceIdOf(v, &id) || id != n)
                std::abort();
        }
    }

    // A page: bounded by what was asked, the count and the array.
    const QJsonObject pageData = dataOf(parts, 1);
    const QList<QJsonObject> rows = L::pageFaces(pageData, asked);
    const QJsonValue count = pageData.value(QStringLiteral("Count"));
    if (rows.size() > asked || rows.size() > pageData.value(QStringLiteral("FaceInfo")).toArray().size())
        std::abort();
    if (count.isDouble() && count.toDouble() >= 0 && count.toDouble() < 1e9 && rows.size() > int(count.toDouble()))
        std::abort();

    // Groups: listed within the count, kept by id as the hub keeps them.
    const QJsonObject groupData = dataOf(parts, 2);
    const L::Groups groups = L::groups(groupData);
    const QJsonArray list = groupData.value(QStringLiteral("Group")).toArray();
    const int listedCount = std::max(0, groupData.value(QStringLiteral("Count")).toInt(0));
    if (groups.listed.size() > list.size() || groups.listed.size() > listedCount)
        std::abort();
    if (groups.byId != faceGroupsOf(groupData) || groups.byId.size() > list.size())
        std::abort();
    for (auto g = groups.byId.constBegin(); g != groups.byId.constEnd(); ++g) {
        qint64 id = 0;
        if (!faceIdOf(g.value().value(QStringLiteral("Id")), &id) || id != g.key())
            std::abort();
    }
    // A backup: its size a whole number of bytes within the bound, each
    // chunk written only within what was asked and announced.
    const QJsonObject announced = dataOf(parts, 3);
    qint64 total = 600;
    const qint64 max = 0x7FFFFFFF;
    if (L::backupSize(announced, max, &total)) {
        const QJsonValue v = announced.value(QStringLiteral("FileSize"));
        if (!v.isDouble() || total < 0 || total > max || double(total) != v.toDouble())
            std::abort();
    } else {
        total = 600;
    }
    const quint32 chunkAsked = quint32(data[0]) * 7 + 1;
    const quint32 pos = quint32(total) / 2;
    const QJsonObject chunkData = dataOf(parts, 4);
    const L::BackupChunk chunk = L::backupChunk(chunkData, chunkAsked, pos, quint32(total));
    const ReplyResult said = ReplyResult::read(chunkData);
    const bool refused = said.kind == ReplyResult::Refused || said.kind == ReplyResult::Malformed;
    if ((chunk.kind == L::BackupChunk::Refused) != refused)
        std::abort();
    const quint64 got = quint64(chunk.bytes.size());
    if (chunk.kind == L::BackupChunk::Bytes && (got == 0 || got > chunkAsked || pos + got > quint64(total)))
        std::abort();
    if (chunk.kind != L::BackupChunk::Bytes && !chunk.bytes.isEmpty())
        std::abort();
    // An import's answer to a chunk: the next position moves on and stays in
    // the file, read without a cast of a number out of range.
    const QJsonValue told = chunkData.value(QStringLiteral("Pos"));
    const qint64 next = L::importPosition(told, qint64(pos), total);
    if (next != -1 && (next <= qint64(pos) || next > total || double(next) != told.toDouble()))
        std::abort();
    const qint64 start = L::importPosition(told.toArray().at(0), -1, total);
    if (start != -1 && (start < 0 || start > total))
        std::abort();
    return 0;
}
