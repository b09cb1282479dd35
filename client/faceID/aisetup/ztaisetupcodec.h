// The AI setup bodies as the setup tab's pages and the scene's counting-rule
// editor both read and write them: a cross-counting channel of a Get reply
// and of a Set, the counting words ("Motion", "Person", "Vehicle") and
// their shown texts, and the message of a refused Set that names the
// functions it conflicts with. The requests of the counting editor and the
// people-counting scene page are named in ztairequests.h.
#pragma once

#include "ztairequests.h"
#include "ztrulepagebase.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>


namespace ZtAiSetupCodec {

// A counting word as shown, and a shown text back to its word; another
// value goes through as it is.
QString kindText(const QString& word);
QString kindWord(const QString& shown);
// The cross-counting members by how a Get reply and a Set carry them.
const ztRulePageBase::Members& countingMembers();
// One cross-counting channel of a Get reply as kept (a member of the wrong
// JSON type reads as false, 0 or empty), and a kept channel as a Set sends it.
QMap<QString, QVariant> readChannel(const QJsonObject& channel);
QJsonObject channelBody(const QMap<QString, QVariant>& values);
// The message of a refused Set: the functions of its "ch_error_code" it
// conflicts with, else the plain failure.
QString analysisRes(const QJsonObject& reply);

} // namespace ZtAiSetupCodec
