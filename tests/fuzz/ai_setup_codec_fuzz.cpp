// The AI setup codec as the setup tab and the counting-rule editor use it:
// a cross-counting channel of a Get reply as kept, that channel as a Set
// sends it and read back, the rule area a Set carries, the counting words
// and their texts, and the message of a refused Set. Whatever the reply, a
// kept channel holds only its members, each of its own type; a Set of it
// reads back as the same channel and sends again the same body; an area
// is sent as it was or as eight zeros; the message of a refusal is always
// a failure.
//
// Input: the JSON text of a reply ({"data": {"channel_info": {...}}} or a
// refused Set with "ch_error_code"), parsed by jsoncpp and handed over as
// Qt JSON. The texts are the client's own (res/lang/ENU.tsv).
#include "ztaisetupcodec.h"
#include "ztrulechannel.h"

#include "cxmllanguage.h"

#include "fuzz_qtjson.h"
#include "fuzz_texts.h"

#include <QJsonArray>

#include <cstdint>
#include <cstdlib>

namespace {

bool isMember(const QString& k, const ztRulePageBase::Members& m)
{
    return m.bools.contains(k) || m.ints.contains(k) || m.texts.contains(k);
}

void checkKept(const QMap<QString, QVariant>& kept, const QJsonObject& sent, const ztRulePageBase::Members& m)
{
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const QString& k = it.key();
        const int type = int(it.value().type());
        if (m.bools.contains(k) ? type != QMetaType::Bool
            : m.ints.contains(k) ? type != QMetaType::Int
            : m.texts.contains(k) ? type != QMetaType::QString
            : k == QLatin1String("rule_info") ? type != QMetaType::QJsonObject
                                                : true)
            std::abort();
    }
    // Every member the channel names is kept, under its own name.
    for (auto it = sent.begin(); it != sent.end(); ++it)
        if ((isMember(it.key(), m) || it.key() == QLatin1String("rule_info")) && !kept.contains(it.key()))
            std::abort();
}

void checkArea(const QJsonObject& before, const QJsonObject& after)
{
    const QJsonObject a = before.value(QStringLiteral("rule_rect")).toObject();
    const QJsonObject b = after.value(QStringLiteral("rule_rect")).toObject();
    if (a == b)
        return;
    if (b.size() < 8)
        std::abort();
    for (int k = 1; k <= 4; ++k)
        for (const char* axis : {"x", "y"})
            if (b.value(QStringLiteral("%1%2").arg(QLatin1String(axis)).arg(k)) != QJsonValue(0))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzztexts::load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    QJsonObject reply;
    if (!fuzzjson::parseObject(text, text + size, &reply))
        return 0;
    const ztRulePageBase::Members& members = ZtAiSetupCodec::countingMembers();
    const QJsonObject channels =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject sent = it.value().toObject();
        const QMap<QString, QVariant> kept = ZtAiSetupCodec::readChannel(sent);
        checkKept(kept, sent, members);
        const QJsonObject body = ZtAiSetupCodec::channelBody(kept);
        const QMap<QString, QVariant> again = ZtAiSetupCodec::readChannel(body);
        checkKept(again, body, members);
        for (auto k = kept.begin(); k != kept.end(); ++k)
            if (k.key() != QLatin1String("rule_info") && again.value(k.key()) != k.value())
                std::abort();
        if (again.size() != kept.size())
            std::abort();
        if (kept.contains(QStringLiteral("rule_info"))) {
            const QJsonObject rule = body.value(QStringLiteral("rule_info")).toObject().value(QStringLiteral("rule_number1")).toObject();
            if (rule.value(QStringLiteral("rule_number")) != QJsonValue(QStringLiteral("rule_number1")))
                std::abort();
            checkArea(kept.value(QStringLiteral("rule_info")).toJsonObject(), rule);
        }
        // What a Set sends reads back as what it sends.
        if (ZtAiSetupCodec::channelBody(again) != body)
            std::abort();
        // A rule area alone, as the rule pages send theirs.
        const QJsonObject rule = sent.value(QStringLiteral("rule_info")).toObject();
        checkArea(rule, ZtRuleChannel::ruleForSet(rule));
        // The counting words: a word shown and read back is the word; any
        // other text goes through as it is or names one of the words.
        const QString word = sent.value(QStringLiteral("type")).toString();
        const QString shown = ZtAiSetupCodec::kindText(word);
        const QString back = ZtAiSetupCodec::kindWord(word);
        for (const char* w : {"Motion", "Person", "Vehicle"}) {
            if (ZtAiSetupCodec::kindWord(ZtAiSetupCodec::kindText(QLatin1String(w))) != QLatin1String(w))
                std::abort();
        }
        if (shown != word && ZtAiSetupCodec::kindWord(shown) != word)
            std::abort();
        if (back != word && back != QLatin1String("Motion") && back != QLatin1String("Person") && back != QLatin1String("Vehicle"))
            std::abort();
    }
    // A refused Set is said as a failure, whatever its codes.
    const QString said = ZtAiSetupCodec::analysisRes(reply);
    if (said != LoadStringFromID(1171) && !said.startsWith(LoadStringFromID(1645)))
        std::abort();
    return 0;
}
