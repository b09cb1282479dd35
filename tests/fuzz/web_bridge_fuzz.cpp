// The messages the built-in web client's page sends the program through its
// bridge: Base64 texts of binary messages and JSON messages. Whatever the
// text, nothing leaks or reads outside it, and a JSON message that is no
// object arrives as an empty one.
#include "ztwebconext.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    static ztWebConext* bridge = [] {
        auto* b = new ztWebConext(nullptr);
        return b;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] & 1) {
        bridge->recvFromWebEncode(text);
        (void)bridge->incoming().size();
    } else {
        QJsonObject got;
        bool seen = false;
        const auto c = QObject::connect(bridge, &ztWebConext::recvMsgJson, [&](const QJsonObject& o) {
            got = o;
            seen = true;
        });
        bridge->recvJsonData(text);
        QObject::disconnect(c);
        if (!seen)
            std::abort();
        (void)got.size();
    }
    return 0;
}
