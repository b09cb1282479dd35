// Posts one firmware image to the address a device gave for it. The
// device's authentication challenge is answered with the stored account
// only for the scheme, host and port posted to, and once per reply: a
// refused account ends the upload. Neither the user name nor the password
// reaches a log line.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;

class ZTHttp : public QObject
{
    Q_OBJECT
public:
    explicit ZTHttp(QObject* parent = nullptr);

    void setUser(const QString& user, const QString& password);
    void postAPI(QNetworkRequest& request, const QString& url, const QByteArray& body, int unused);
    // Aborts a running post; it then reports failure.
    void stop();
    QNetworkReply* pendingReply() const { return m_pReply; }

signals:
    // 1: the device took the body (a 2xx answer); 0: anything else.
    void httpRespSig(int result);

public slots:
    void authenticationReq(QNetworkReply* reply, QAuthenticator* authenticator);
    void networkResp(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_pManager = nullptr;
    QNetworkReply* m_pReply = nullptr;
    QString m_user;
    QString m_password;
    QUrl m_target;
    QSet<QNetworkReply*> m_answered;
};
