// The AI alarm linkage tables as the linkage page reads and writes them: a
// Range reply's and a Get reply's channels under their shown names, and the
// Set data of the channels kept. Whatever the reply, a kept channel holds
// only linkage members, each of its own type; a channel that says why it is
// missing is not kept; the Set goes to the very keys the device named, and
// read back holds the same values; an empty reply changes nothing.
//
// Input: the JSON text of a Range or Get reply, parsed by jsoncpp and
// handed over as Qt JSON. The texts are the client's own (res/lang/ENU.tsv).
#include "ztlinkagetables.h"

#include "fuzz_qtjson.h"
#include "fuzz_texts.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace ZtLinkageTables;

void checkEntry(const QMap<QString, QVariant>& entry)
{
    for (auto k = entry.begin(); k != entry.end(); ++k) {
        const QString& key = k.key();
        const int type = k.value().userType();
        if (key == QLatin1String("alarm_type") || isTimeKey(key)) {
            if (type != QMetaType::QString)
                std::abort();
        } else if (key == QLatin1String("alarm_out") || key == QLatin1String("record_channel")) {
            if (type != QMetaType::QJsonArray)
                std::abort();
        } else if (!isSwitchKey(key) || type != QMetaType::Bool) {
            std::abort();
        }
    }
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
    static const QRegularExpression deviceKey(QStringLiteral("^(IP_)?CH[0-9]{1,3}$"));

    // An empty reply leaves what the page holds.
    RangeMap range{{QStringLiteral("held"), {}}};
    ValueMap values{{QStringLiteral("held"), {}}};
    readRange(range, reply);
    readValues(values, reply);
    if (reply.isEmpty() != (range.contains(QStringLiteral("held")) && values.contains(QStringLiteral("held"))))
        std::abort();
    if (reply.isEmpty())
        return 0;

    const QJsonObject items =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject().value(QStringLiteral("items")).toObject();
    if (range.size() > items.size())
        std::abort();
    for (auto it = items.begin(); it != items.end(); ++it)
        if (deviceKey.match(it.key()).hasMatch()
            && range.value(channelName(it.key())).size() != it.value().toObject().value(QStringLiteral("items")).toObject().size())
            std::abort();

    const QJsonObject info = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    if (values.size() > info.size())
        std::abort();
    for (auto it = values.begin(); it != values.end(); ++it)
        checkEntry(it.value());
    for (auto it = info.begin(); it != info.end(); ++it) {
        if (!deviceKey.match(it.key()).hasMatch())
            continue;
        const QJsonObject ch = it.value().toObject();
        const bool kept = values.contains(channelName(it.key()));
        if (kept != ch.value(QStringLiteral("reason")).toString().isEmpty() || channelKey(channelName(it.key())) != it.key())
            std::abort();
    }

    // The Set of what was kept, read back.
    const QJsonObject set = setData(values);
    if (set.value(QStringLiteral("page_type")) != QJsonValue(QStringLiteral("AlarmConfig")))
        std::abort();
    const QJsonObject sent = set.value(QStringLiteral("channel_info")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = channelKey(it.key());
        if (!sent.contains(key))
            std::abort();
        if (deviceKey.match(key).hasMatch() && !info.contains(key))
            std::abort();
    }
    ValueMap again;
    readValues(again, QJsonObject{{QStringLiteral("data"), set}});
    bool named = false;
    for (auto it = sent.begin(); it != sent.end(); ++it)
        if (it.value().toObject().contains(QStringLiteral("chn_index"))) {
            if (named || it.value().toObject().value(QStringLiteral("chn_index")) != QJsonValue(it.key()))
                std::abort();
            named = true;
        }
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString name = channelName(channelKey(it.key()));
        if (name == it.key() && again.value(name) != it.value())
            std::abort();
    }
    return 0;
}
