/*
 * Builds JSON text by hand and parses it back, because a qint64 keeps all its digits in a Qt 5
 * JSON value only when that value was read from text. A recursive writer turns a value tree into
 * compact text, and the id helpers splice decimal digits into such text before QJsonDocument reads
 * it. Copying between objects uses both, so whole numbers pass through without becoming doubles.
 */
#include "ztjsontext.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

namespace {

// A string or a fractional number as Qt writes it.
QByteArray scalar(const QJsonValue& v)
{
    // QJsonDocument takes only an array or an object at the top, so the scalar is wrapped and the
    // brackets are cut off again: the text [0.5] becomes 0.5. Qt's own escaping and number format
    // are kept that way.
    const QByteArray t = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return t.mid(1, t.size() - 2);
}

void write(QByteArray& out, const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        out += v.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double: {
        // The variant is a LongLong only when the value holds an integer; any other number goes
        // through Qt's text form.
        const QVariant n = v.toVariant();
        if (n.type() == QVariant::LongLong)
            out += QByteArray::number(n.toLongLong());
        else
            out += scalar(v);
        return;
    }
    case QJsonValue::String:
        out += scalar(v);
        return;
    case QJsonValue::Array: {
        out += '[';
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i) {
            if (i)
                out += ',';
            write(out, a.at(i));
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        out += '{';
        const QJsonObject o = v.toObject();
        bool first = true;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += scalar(QJsonValue(it.key()));
            out += ':';
            write(out, it.value());
        }
        out += '}';
        return;
    }
    // Null and undefined values both end here.
    default:
        out += "null";
    }
}

} // namespace

QByteArray ztJsonText(const QJsonObject& object)
{
    QByteArray out;
    write(out, QJsonValue(object));
    return out;
}

QJsonArray ztJsonIds(const QList<qint64>& ids)
{
    QByteArray text = "[";
    for (int i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += QByteArray::number(ids.at(i));
    }
    text += ']';
    return QJsonDocument::fromJson(text).array();
}

QJsonArray ztJsonIdObjects(const QList<qint64>& ids, const QString& key)
{
    const QByteArray k = scalar(QJsonValue(key));
    QByteArray text = "[";
    for (int i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += '{' + k + ':' + QByteArray::number(ids.at(i)) + '}';
    }
    text += ']';
    return QJsonDocument::fromJson(text).array();
}

QJsonObject ztJsonWithId(QJsonObject object, const QString& key, qint64 id)
{
    // An old value goes first, so the key stands in the text once.
    object.remove(key);
    QByteArray text = ztJsonText(object);
    // The closing brace is cut and written again after the new pair: {"a":1} with id 7 becomes
    // {"a":1,"id":7}. An empty object leaves just "{", which takes no comma.
    text.chop(1);
    if (!object.isEmpty())
        text += ',';
    text += scalar(QJsonValue(key)) + ':' + QByteArray::number(id) + '}';
    return QJsonDocument::fromJson(text).object();
}

QJsonObject ztJsonCopied(QJsonObject to, const QJsonObject& from, const QStringList& keys)
{
    QList<QPair<QString, qint64>> wholes;
    for (const QString& key : keys) {
        const QJsonValue v = from.value(key);
        // A key that the source lacks leaves the target's own value in place.
        if (v.isUndefined())
            continue;
        const QVariant n = v.toVariant();
        if (v.isDouble() && n.type() == QVariant::LongLong)
            wholes.append({key, n.toLongLong()});
        else
            to.insert(key, v);
    }
    // Each round writes the object out and parses it again, which also keeps the integers added in
    // earlier rounds whole.
    for (const auto& w : wholes)
        to = ztJsonWithId(to, w.first, w.second);
    return to;
}
