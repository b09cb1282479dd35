// JSON text of a request. Qt 5 writes every number as a double, so a
// 64-bit id past 2^53 would go out rounded to a neighbour's id; here a whole
// number the value holds as an integer is written whole.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// Compact text, as QJsonDocument::toJson(Compact) writes it, but for whole numbers.
QByteArray ztJsonText(const QJsonObject& object);
// An array of ids that keeps each id whole, also past 2^53 (a value built
// from a qint64 in Qt 5 holds a double; one read from text holds the integer).
QJsonArray ztJsonIds(const QList<qint64>& ids);
// The same ids each as {"<key>": id}.
QJsonArray ztJsonIdObjects(const QList<qint64>& ids, const QString& key);
// The object with "<key>": id, the id whole (a scalar put into an object
// by Qt 5 becomes a double; one read from text stays an integer).
QJsonObject ztJsonWithId(QJsonObject object, const QString& key, qint64 id);
// `to` with each of `keys` that `from` has, as it came: a whole number whole.
QJsonObject ztJsonCopied(QJsonObject to, const QJsonObject& from, const QStringList& keys);
