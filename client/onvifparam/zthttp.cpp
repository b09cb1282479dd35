/*
 * Sends a body with postAPI and reports the end of the reply through httpRespSig. The manager's
 * two signals drive the rest: a challenge is answered from the account set by setUser, and the
 * finished reply is judged, logged and released in networkResp. The account has to be set before
 * the challenge arrives.
 */
#include "zthttp.h"
#include "ztdebuglog.h"

#include <QAuthenticator>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtDebug>

ZTHttp::ZTHttp(QObject* parent) : QObject(parent), m_pManager(new QNetworkAccessManager(this))
{
    connect(m_pManager, &QNetworkAccessManager::finished, this, &ZTHttp::networkResp);
    connect(m_pManager, &QNetworkAccessManager::authenticationRequired, this, &ZTHttp::authenticationReq);
}

void ZTHttp::setUser(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

void ZTHttp::postAPI(QNetworkRequest& request, const QString& url, const QByteArray& body, int)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    m_target = QUrl(url, QUrl::TolerantMode);
    request.setUrl(m_target);
    // A redirect is never followed: the account and the body stay with the
    // address the device gave.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_pReply = m_pManager->post(request, body);
}

void ZTHttp::stop()
{
    if (!m_pReply)
        return;
    QNetworkReply* reply = m_pReply;
    // Cleared before the abort, because aborting finishes the reply and so leads into networkResp,
    // which reports the failure.
    m_pReply = nullptr;
    if (reply->isRunning())
        reply->abort();
}

void ZTHttp::authenticationReq(QNetworkReply* reply, QAuthenticator* authenticator)
{
    const QUrl at = reply->url();
    const bool sameOrigin = at.scheme() == m_target.scheme() && at.host() == m_target.host() &&
                            at.port(at.scheme() == QLatin1String("https") ? 443 : 80) ==
                                m_target.port(m_target.scheme() == QLatin1String("https") ? 443 : 80);
    // A second challenge on the same reply means the account was refused:
    // leaving the authenticator empty ends the reply with an error.
    if (!sameOrigin || m_answered.contains(reply))
        return;
    m_answered.insert(reply);
    authenticator->setUser(m_user);
    authenticator->setPassword(m_password);
}

void ZTHttp::networkResp(QNetworkReply* reply)
{
    // A later reply may be created at the same address and would otherwise pass for one already
    // answered.
    m_answered.remove(reply);
    if (reply == m_pReply)
        m_pReply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect is no network error here, so the status is tested too: 302 reports 0. Without any
    // HTTP answer the status reads as 0 and fails as well.
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    qCDebug(ztDebugLog).noquote() << "err:" << (name ? name : "UnknownError") << "status:" << status
                       << "data:" << QString::fromUtf8(reply->readAll().left(512));
    reply->deleteLater();
    emit httpRespSig(ok ? 1 : 0);
}
