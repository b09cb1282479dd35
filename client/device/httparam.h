// Posts JSON objects to full URLs, outside any device login, and reports each
// answer with the URL it went to: 0 a JSON answer whose "result" is
// "success", 1 any other answer or a network error, 2 no answer within 15 s.
// At most one request per URL is pending. Main thread only.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QTime>

class DeviceHttpReply;
class QTimer;

class Httparam : public QObject
{
    Q_OBJECT
public:
    explicit Httparam(QObject* parent = nullptr);
    ~Httparam() override;

    // False for a null user data, an empty URL or a URL still pending. A
    // challenge is answered once with the account given, if any.
    bool post_http(const QString& url, const QJsonObject& body, void* userData, const QString& user = QString(),
                   const QString& password = QString());
    void clear_http();
    int pending() const { return m_pending.size(); }

signals:
    void HttpResp(QString url, int result, void* userData);
    void HttpCheck(QString url, QJsonObject reply);

public slots:
    void onTimeOut();

private:
    void networkResp(DeviceHttpReply* reply, const QString& url);

    struct PendingUrlRequest {
        void* userData = nullptr;
        QByteArray body;
        DeviceHttpReply* reply = nullptr;
        QTime sent;
        QString url;
    };
    QTimer* m_pTimer = nullptr;
    QMap<QString, PendingUrlRequest> m_pending;
};
