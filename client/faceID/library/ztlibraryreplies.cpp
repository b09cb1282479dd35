#include "ztlibraryreplies.h"

#include "facereplyroute.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace ZtLibraryReplies {

QList<qint64> faceIds(const QJsonObject& data)
{
    QList<qint64> out;
    for (const QJsonValue& v : data.value(QStringLiteral("FaceIds")).toArray()) {
        qint64 id = 0;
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
    const int count = data.value(QStringLiteral("Count")).toInt(0);
    for (int i = 0; i < count && i < list.size(); ++i)
        if (list.at(i).isObject())
            out.listed << list.at(i).toObject();
    out.byId = faceGroupsOf(data);
    return out;
}

} // namespace ZtLibraryReplies
