// JSON text a device sent (a reply, a pushed report) as a Qt document. Qt
// 5's parser leaks the earlier value of a key given twice when that value is
// an object or an array, so a device repeating keys would cost memory with
// every reply; such a text is read here instead, the last value winning as
// in Qt's own reading. Every other text goes through Qt's parser unchanged.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

QJsonDocument parseDeviceJson(const QByteArray& text, QJsonParseError* error = nullptr);
