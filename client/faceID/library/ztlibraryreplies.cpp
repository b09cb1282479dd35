/*
 * Turns replies, whose fields may be missing, of the wrong type or out of range, into plain values
 * the pages can use without further tests. The functions keep no state. Lists are cut to what was
 * really sent and asked for, while sizes, chunks and positions are taken whole or turned down.
 */
#include "ztlibraryreplies.h"

#include "facereplyroute.h"
#include "ztreplyresult.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace ZtLibraryReplies {

QList<qint64> faceIds(const QJsonObject& data)
{
    QList<qint64> out;
    for (const QJsonValue& v : data.value(QStringLiteral("FaceIds")).toArray()) {
        qint64 id = 0;
        // Order and duplicates are kept, since the page slices this list by position.
        if (faceIdOf(v, &id))
            out.append(id);
    }
    return out;
}

QList<QJsonObject> pageFaces(const QJsonObject& data, int asked)
{
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    // "Count" says how many records the array holds; never more than it has.
    const int n = std::min(qBound(0, data.value(QStringLiteral("Count")).toInt(faces.size()), int(faces.size())),
                           std::max(0, asked));
    QList<QJsonObject> rows;
    for (int i = 0; i < n; ++i)
        if (faces.at(i).isObject())
            rows.append(faces.at(i).toObject());
    return rows;
}

Groups groups(const QJsonObject& data)
{
    Groups out;
    const QJsonArray list = data.value(QStringLiteral("Group")).toArray();
    // A missing "Count" reads as 0 here and lists nothing, unlike in pageFaces. byId is read from
    // the whole data and does not depend on this count.
    const int count = data.value(QStringLiteral("Count")).toInt(0);
    for (int i = 0; i < count && i < list.size(); ++i)
        if (list.at(i).isObject())
            out.listed << list.at(i).toObject();
    out.byId = faceGroupsOf(data);
    return out;
}

bool backupSize(const QJsonObject& data, qint64 max, qint64* size)
{
    const QJsonValue v = data.value(QStringLiteral("FileSize"));
    qint64 n = 0;
    // The type is tested first, so a number written as text is turned down. *size is left
    // untouched on failure.
    if (!v.isDouble() || !faceIdOf(v, &n) || n < 0 || n > max)
        return false;
    *size = n;
    return true;
}

BackupChunk backupChunk(const QJsonObject& data, quint32 asked, quint32 pos, quint32 total)
{
    BackupChunk out;
    const ReplyResult r = ReplyResult::read(data);
    if (r.kind == ReplyResult::Refused || r.kind == ReplyResult::Malformed) {
        out.kind = BackupChunk::Refused;
        return out;
    }
    const QByteArray bytes = QByteArray::fromBase64(data.value(QStringLiteral("Data")).toString().toLatin1());
    // The sum is made in 64 bits so that it cannot wrap. With a total of 1000 and 200 asked at
    // 900, 100 bytes fit exactly and 101 are too long.
    if (quint32(bytes.size()) > asked || quint64(pos) + quint64(bytes.size()) > total) {
        out.kind = BackupChunk::TooLong;
        return out;
    }
    if (bytes.isEmpty())
        return out;
    out.kind = BackupChunk::Bytes;
    out.bytes = bytes;
    return out;
}

qint64 importPosition(const QJsonValue& pos, qint64 after, qint64 fileSize)
{
    if (!pos.isDouble())
        return -1;
    // Compared as a double before any cast: one past the range converts to
    // nothing defined.
    const double d = pos.toDouble();
    // Written as a negation so that a NaN fails too. After 4096 in a file of 10000 bytes, 8192 and
    // 10000 pass, while 4096, 8192.5 and 10001 give -1.
    if (!(d > double(after)) || d > double(fileSize) || d != std::floor(d))
        return -1;
    return qint64(d);
}

} // namespace ZtLibraryReplies
