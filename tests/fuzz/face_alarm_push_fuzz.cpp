// A pushed face or object alarm as the network SDK hands it over: the head
// JSON (its report type) and the body the device sent. Whatever the bytes,
// the reader reads within the length given, a body it calls read is the
// body's whole object, and one it calls unreadable carries nothing.
//
// Input: u16 head length, the head's text, then the body's bytes.
#include "ztdevevents.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
    return 0;
}
