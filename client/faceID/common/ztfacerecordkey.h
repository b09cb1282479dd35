// A snapped face's or object's "UUId" as a hash key. Devices send it as a
// string or a number; a number and its text name the same record, as the
// variant compare the pages used to make by record held them.
#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVector>

inline QString faceRecordKey(const QJsonValue& id)
{
    if (id.isString())
        return id.toString();
    if (id.isDouble())
        return QString::number(id.toDouble(), 'g', 17);
    // No id, or one of another type: its own key, apart from every string.
    return QString(QChar(1)) + QString::number(int(id.type()));
}

// Where each id stands among the records (every place, in order).
template <typename Records>
QHash<QString, QVector<int>> faceRecordIndex(const Records& records)
{
    QHash<QString, QVector<int>> out;
    out.reserve(records.size());
    for (int i = 0; i < records.size(); ++i)
        out[faceRecordKey(records[i].value(QStringLiteral("UUId")))].append(i);
    return out;
}
