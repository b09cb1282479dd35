// The bridge object the built-in web client reaches through the web channel
// as "ztWebConext": three slots carry the client's texts in, three signals
// carry the program's answers out.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <json/json.h>

class ztWebConext : public QObject
{
    Q_OBJECT
public:
    explicit ztWebConext(QObject* parent);

    // A WebClientReply: compact JSON and one line feed.
    void sendMsg(Json::Value& value);
    void sendDataEncode(const char* data, int length);
    // A WebClientMessage: QJsonDocument's indented form.
    void sendQtJsonToWeb(QJsonObject& object);

    QString outgoing() const { return m_out; }
    QString incoming() const { return m_in; }
    QJsonObject lastJson() const { return m_lastJson; }

signals:
    void sendToWebDataEncode(const QString& text);
    void sendToWebData(const QString& text);
    void recvMsg(const QString& text);
    void sendJsonToWeb(const QString& text);
    void recvMsgJson(const QJsonObject& object);

public slots:
    void recvFromWebEncode(const QString& text);
    void recvMsgFromWeb(const QString& text);
    void recvJsonData(const QString& text);

private:
    QString m_out;
    QString m_in;
    QJsonObject m_lastJson;
};
