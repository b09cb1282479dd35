// A pushed face or object alarm as the network SDK hands it over: the head
// JSON (its report type) and the body the device sent, then what the face
// hub takes of it. Whatever the bytes, the reader reads within the length
// given, a body it calls read is the body's whole object, and one it calls
// unreadable carries nothing; the hub keeps no more records than may wait,
// counts every other one as left out, and names each record's cache file
// with nothing of the device's text.
//
// Input: u16 head length, the head's text, then the body's bytes (its last
// byte also says how many records may still wait).
#include "facealarmtake.h"
#include "ztdevevents.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void checkTake(const QJsonObject& head, const QJsonObject& body, int room)
{
    const FaceAlarmTake take = readFaceAlarmPush(head, body, room);
    const QJsonValue type = head.value(QStringLiteral("report type"));
    const bool typed = !type.isUndefined() && !type.isNull();
    if ((take.kind == FaceAlarmTake::SceneCounts) != (typed && type.toInt() == 6))
        std::abort();
    if (!typed && take.kind != FaceAlarmTake::Nothing)
        std::abort();
    if (take.kind != FaceAlarmTake::Records) {
        if (!take.records.isEmpty() || take.taken || take.dropped)
            std::abort();
        return;
    }
    const bool known = take.key == QLatin1String("FaceInfo") || take.key == QLatin1String("SnapedObjInfo");
    if (!known || !body.contains(take.key))
        std::abort();
    if (take.taken < 0 || take.dropped < 0 || take.taken > std::max(0, room) ||
        take.taken + take.dropped != take.records.size())
        std::abort();
    for (int i = 0; i < take.taken; ++i) {
        if (!take.records.at(i).isObject())
            std::abort();
        const QJsonObject record = faceAlarmRecord(take.records.at(i).toObject(), take.key, 7,
                                                   QStringLiteral("NVR"), QStringLiteral("{token}"));
        const QString id = record.value(QStringLiteral("UniquelyId")).toString();
        if (!id.startsWith(QLatin1String("7-")) || !id.endsWith(QLatin1String("-{token}")))
            std::abort();
        // The cache file's name: digits, a sign, dashes and the token only.
        for (const QChar c : id)
            if (!(c.isDigit() || c == QLatin1Char('-') || QStringLiteral("{token}").contains(c)))
                std::abort();
        if (record.value(QStringLiteral("alarmType")).toString() != take.key)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (4u << 20))
        return 0;
    const size_t headLength = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const std::string head(reinterpret_cast<const char*>(data + 2), headLength);
    // The body exactly as long as given, in a buffer of its own so that a
    // read past it shows.
    const size_t bodyLength = size - 2 - headLength;
    std::vector<char> body(data + 2 + headLength, data + size);
    const QFaceAlarmEvent::Json json = QFaceAlarmEvent::read(head.c_str(), body.data(), int(bodyLength));
    if (!json.bodyRead && !json.body.isEmpty())
        std::abort();
    // An event made from it owns its copy of the body.
    QFaceAlarmEvent event(head.c_str(), body.data(), int(bodyLength), nullptr, json);
    body.assign(body.size(), '\x55');
    if (event.GetLen() != int(bodyLength) || (bodyLength > 0 && !event.GetData()))
        std::abort();
    for (const char* key : {"FaceInfo", "SnapedObjInfo"})
        for (const QJsonValue& v : event.body().value(QLatin1String(key)).toArray())
            (void)v.toObject().value(QStringLiteral("Chn")).toInt();
    (void)event.head().value(QStringLiteral("report type")).toInt();
    // The hub takes only a body read whole.
    if (json.bodyRead)
        checkTake(json.head, json.body, int(data[size - 1]) - 20);
    return 0;
}
