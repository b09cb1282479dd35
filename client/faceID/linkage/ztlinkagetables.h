// The AI alarm linkage tables as the linkage page reads and writes them,
// apart from the page: a Range reply's channels (member -> range), a Get
// reply's channels (member -> value, of its own type), both under the
// channel's shown name, and the channels' Set data. The page holds one of
// each per linked function.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariant>

namespace ZtLinkageTables {

// Shown channel name -> member -> the device's range descriptor.
using RangeMap = QMap<QString, QMap<QString, QJsonObject>>;
// Shown channel name -> member -> value.
using ValueMap = QMap<QString, QMap<QString, QVariant>>;

// "CH2" -> the shown name (the word for "CH" replaced) and back.
QString channelName(const QString& key);
QString channelKey(const QString& name);

// The switches ("send_email", ...) and the times ("buzzer", ...).
bool isSwitchKey(const QString& key);
bool isTimeKey(const QString& key);
// A text member; a number keeps its decimal text (a device may send a time
// as a number, and an empty text would be written back on the next save).
QString textOf(const QJsonValue& v);

// Fills range from a whole Range reply; an empty reply changes nothing.
void readRange(RangeMap& range, const QJsonObject& reply);
// Fills values from a whole Get reply, leaving out channels that carry a
// "reason"; an empty reply changes nothing.
void readValues(ValueMap& values, const QJsonObject& reply);
// One channel of a Get reply: texts for the type and the times, arrays for
// the outputs and record channels, booleans for the switches (false when
// not one); other members are left out.
QMap<QString, QVariant> readChannel(const QJsonObject& channel);
// The Set's data of every channel kept: "channel_info" (the first channel
// that holds members names itself in "chn_index") and its page.
QJsonObject setData(const ValueMap& values);

} // namespace ZtLinkageTables
