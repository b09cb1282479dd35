/*
 * Converts linkage replies into maps keyed by shown channel name, and such a map back into the
 * data of a Set. Reading turns each channel key into its shown name and sorts members by kind:
 * text, array or switch. setData() uses the same kinds in reverse, so a new member has to be added
 * to the key tables before it survives the round trip. The functions keep no state; the caller
 * owns the maps.
 */
#include "ztlinkagetables.h"

#include "cxmllanguage.h"

#include <QJsonArray>

#include <cmath>

namespace ZtLinkageTables {

namespace {

const char* const kSwitchKeys[] = {"send_email", "show_message", "full_screen", "ftp_picture_upload",
                                   "ftp_video_upload", "picture_to_cloud", "video_to_cloud", "record_enable"};
const char* const kTimeKeys[] = {"buzzer", "latch_time", "post_recording"};

bool isArrayKey(const QString& key)
{
    return key == QLatin1String("alarm_out") || key == QLatin1String("record_channel");
}

} // namespace

QString channelName(const QString& key)
{
    return QString(key).replace(QStringLiteral("CH"), LoadStringFromID(1573));
}

QString channelKey(const QString& name)
{
    // Undoes channelName() only while LoadStringFromID(1573) returns the same word, so a map must
    // be written back under the language it was read in.
    return QString(name).replace(LoadStringFromID(1573), QStringLiteral("CH"));
}

bool isSwitchKey(const QString& key)
{
    for (const char* k : kSwitchKeys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

bool isTimeKey(const QString& key)
{
    for (const char* k : kTimeKeys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without exponent or fraction, 10 as "10", while 2.5 takes the
        // line below. The limit keeps the conversion within qint64 and exact.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    // Null, booleans, arrays and objects give an empty text.
    return QString();
}

void readRange(RangeMap& range, const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    // The reply replaces the whole map: a reply that is not empty but lacks the expected path
    // leaves it empty.
    range.clear();
    const QJsonObject items =
        reply.value("data").toObject().value("channel_info").toObject().value("items").toObject();
    for (auto it = items.begin(); it != items.end(); ++it) {
        QMap<QString, QJsonObject> entry;
        const QJsonObject keys = it.value().toObject().value("items").toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k)
            entry.insert(k.key(), k.value().toObject());
        range.insert(channelName(it.key()), entry);
    }
}

// The type stored in each QVariant matters, because setData() reads it back by the same kind. A
// switch sent as the number 1 becomes false.
QMap<QString, QVariant> readChannel(const QJsonObject& ch)
{
    QMap<QString, QVariant> entry;
    for (auto k = ch.begin(); k != ch.end(); ++k) {
        const QString key = k.key();
        if (key == QLatin1String("alarm_type") || isTimeKey(key))
            entry.insert(key, textOf(k.value()));
        else if (isArrayKey(key))
            entry.insert(key, k.value().toArray());
        else if (isSwitchKey(key))
            entry.insert(key, k.value().isBool() ? k.value().toBool() : false);
    }
    return entry;
}

void readValues(ValueMap& values, const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    // Channels missing from this reply do not survive from an earlier one.
    values.clear();
    const QJsonObject info = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = info.begin(); it != info.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        // Every member is read; "reason" only decides whether the channel
        // is reported at all.
        const QMap<QString, QVariant> entry = readChannel(ch);
        if (ch.value("reason").toString().isEmpty())
            values.insert(channelName(it.key()), entry);
    }
}

QJsonObject setData(const ValueMap& values)
{
    QJsonObject info;
    bool first = true;
    // QMap iterates by sorted shown name, so a name ending in 10 comes before one ending in 2.
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = channelKey(it.key());
        QJsonObject ch;
        for (auto k = it.value().begin(); k != it.value().end(); ++k) {
            // Times go out as text even if the device sent numbers: 10 read as "10" is written as
            // "10".
            if (isSwitchKey(k.key()))
                ch.insert(k.key(), k.value().toBool());
            else if (k.key() == QLatin1String("alarm_type") || isTimeKey(k.key()))
                ch.insert(k.key(), k.value().toString());
            else if (isArrayKey(k.key()))
                ch.insert(k.key(), k.value().toJsonArray());
        }
        if (first && !it.value().isEmpty())
            ch.insert("chn_index", key);
        first = false;
        info.insert(key, ch);
    }
    return QJsonObject{{"channel_info", info}, {"page_type", "AlarmConfig"}};
}

} // namespace ZtLinkageTables
