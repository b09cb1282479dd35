/*
 * Translates between the device's JSON for cross counting and the values and texts the pages work
 * with. Channels go through ZtRuleChannel in both directions with the same member table, so
 * reading and writing agree on where each member sits. Words are translated through small tables,
 * and a word or text that a table does not hold is passed on unchanged.
 */
#include "ztaisetupcodec.h"

#include "cxmllanguage.h"
#include "ztrulechannel.h"

#include <QJsonArray>
#include <QStringList>

namespace ZtAiSetupCodec {

namespace {

// The counting words and their texts, in the order a shown text is matched.
struct KindWord {
    const char* word;
    int text;
};
const KindWord kKinds[] = {{"Motion", 146}, {"Person", 1507}, {"Vehicle", 1007}};

// The device's names of the functions a Set conflicts with.
const KindWord kConflicts[] = {{"PD&VD", 1563}, {"PID", 1567}, {"LCD", 1566}, {"CC", 1583}};

} // namespace

const ztRulePageBase::Members& countingMembers()
{
    static const ztRulePageBase::Members m{{"switch", "iva_lines", "reset_count"},
                                           {"alarm_num", "sensitivity"},
                                           {"type", "start_time", "end_time"}};
    return m;
}

QString kindText(const QString& word)
{
    for (const KindWord& k : kKinds)
        if (word == QLatin1String(k.word))
            return LoadStringFromID(k.text);
    return word;
}

// Compares with the texts as LoadStringFromID gives them at the moment of the call, so the shown
// text must come from the same language.
QString kindWord(const QString& shown)
{
    for (const KindWord& k : kKinds)
        if (shown == LoadStringFromID(k.text))
            return QLatin1String(k.word);
    return shown;
}

QMap<QString, QVariant> readChannel(const QJsonObject& ch)
{
    return ZtRuleChannel::read(ch, countingMembers());
}

QJsonObject channelBody(const QMap<QString, QVariant>& values)
{
    QJsonObject ch = ZtRuleChannel::body(values, countingMembers());
    if (ch.contains(QLatin1String("rule_info"))) {
        // Cross counting names the rule inside it as well.
        QJsonObject rule = ch.value("rule_info").toObject().value("rule_number1").toObject();
        rule.insert("rule_number", "rule_number1");
        ch.insert("rule_info", QJsonObject{{"rule_number1", rule}});
    }
    return ch;
}

// Reads the first entry of ch_error_code; a missing, empty or non-object entry gives the plain
// failure text. A mutual_array of "PID" and "XY" gives text 1645 followed by text 1567, a comma
// and "XY", since an unknown word is shown as it came.
QString analysisRes(const QJsonObject& reply)
{
    const QJsonArray a = reply.value("ch_error_code").toArray();
    if (a.isEmpty())
        return LoadStringFromID(1171);
    const QJsonObject o = a.at(0).toObject();
    if (o.isEmpty())
        return LoadStringFromID(1171);
    QStringList names;
    for (const QJsonValue& v : o.value("mutual_array").toArray()) {
        const QString w = v.toString();
        QString name = w;
        for (const KindWord& c : kConflicts)
            if (w == QLatin1String(c.word))
                name = LoadStringFromID(c.text);
        names << name;
    }
    return LoadStringFromID(1645) + names.join(QLatin1Char(','));
}

} // namespace ZtAiSetupCodec
