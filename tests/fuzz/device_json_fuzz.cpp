// The reader of every JSON text a device sends the client (HTTP-API replies,
// pushed reports, face and AI answers): Qt's parser, except for a text that
// names a key twice, read without Qt's leak. Whatever the text, nothing
// leaks, and a text read is a document whose own form reads back to the
// same shape.
#include "ztjsonparse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    QJsonParseError error{};
    const QJsonDocument doc = parseDeviceJson(text, &error);
    const bool read = error.error == QJsonParseError::NoError;
    if (read != !doc.isNull())
        std::abort();
    if (read) {
        const QByteArray again = doc.toJson(QJsonDocument::Compact);
        QJsonParseError second{};
        // Its own form has each key once: Qt's parser reads it safely, to a
        // document of the same shape (a number may come back a bit apart:
        // Qt writes doubles short).
        const QJsonDocument back = QJsonDocument::fromJson(again, &second);
        if (second.error != QJsonParseError::NoError || back.isObject() != doc.isObject() ||
            (doc.isObject() ? back.object().keys() != doc.object().keys() : back.array().size() != doc.array().size()))
            std::abort();
    }
    return 0;
}
