/*
 * Passes messages between the web client and the program, changing only their form: JSON values
 * become text, and bytes become Base64 or come back from it. The sending methods keep their text
 * in m_out before they emit, and the two plain text slots do the same with m_in, so the latest
 * message can still be read afterwards.
 */
#include "ztwebconext.h"

#include "base64.h"
#include "ztjsonparse.h"

#include <QJsonDocument>
#include <QMetaType>

ztWebConext::ztWebConext(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QJsonObject>("QJsonObject");
}

void ztWebConext::sendMsg(Json::Value& value)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    const std::string text = Json::writeString(b, value);
    if (text.empty())
        return;
    m_out = QString::fromUtf8(text.c_str()) + QLatin1Char('\n');
    emit sendToWebData(m_out);
}

void ztWebConext::sendDataEncode(const char* data, int length)
{
    m_out = QString::fromLatin1(Base64::Encode(reinterpret_cast<const unsigned char*>(data), length));
    emit sendToWebDataEncode(m_out);
}

void ztWebConext::sendQtJsonToWeb(QJsonObject& object)
{
    m_lastJson = object;
    m_out = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    emit sendJsonToWeb(m_out);
}

void ztWebConext::recvMsgFromWeb(const QString& text)
{
    m_in = text;
    emit recvMsg(text);
}

void ztWebConext::recvFromWebEncode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray bytes = Base64::Decode(utf8.constData(), utf8.size());
    m_in = QString::fromUtf8(bytes);
    emit recvMsg(m_in);
}

void ztWebConext::recvJsonData(const QString& text)
{
    const QJsonDocument doc = parseDeviceJson(text.toUtf8());
    // Input that yields no object is still announced, as an empty object, so a receiver cannot
    // tell it from "{}".
    emit recvMsgJson(doc.isObject() ? doc.object() : QJsonObject());
}
