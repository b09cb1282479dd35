/*
 * Sends JSON bodies through DeviceHttpClient and turns each outcome into signals that carry the
 * URL. post_http enters the request in m_pending and starts a one-second timer; networkResp,
 * onTimeOut or clear_http, whichever comes first, takes the entry out again. An entry leaves the
 * map before its signal goes out, so a receiver can post to the same URL from its slot. Requests
 * dropped by clear_http are not reported.
 */
#include "httparam.h"

#include "devicehttpclient.h"
#include "httpobj.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

Httparam::Httparam(QObject* parent)
    : QObject(parent)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &Httparam::onTimeOut);
}

Httparam::~Httparam()
{
    clear_http();
}

bool Httparam::post_http(const QString& url, const QJsonObject& body, void* userData, const QString& user,
                         const QString& password)
{
    // The URL is the map key: a second request to it would replace the first one's entry.
    if (!userData || url.isEmpty() || m_pending.contains(url))
        return false;
    const QUrl parsed(url);
    const bool https = parsed.scheme() == QLatin1String("https");
    PendingUrlRequest p;
    p.userData = userData;
    // An empty object is sent as an empty body, not as "{}".
    p.body = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    p.sent = QTime::currentTime();
    p.url = url;
    DeviceHttpRequest request;
    request.https = https;
    request.host = parsed.host();
    request.port = parsed.port(https ? 443 : 80);
    request.target = httpObj::requestTarget(parsed);
    request.body = p.body;
    request.user = user;
    request.password = password;
    request.maxBytes = httpObj::kMaxReplyBytes;
    p.reply = DeviceHttpClient::send(request);
    connect(p.reply, &DeviceHttpReply::finished, this, [this, reply = p.reply, url] { networkResp(reply, url); });
    m_pending.insert(url, p);
    if (!m_pTimer->isActive())
        m_pTimer->start();
    return true;
}

void Httparam::clear_http()
{
    m_pTimer->stop();
    // The map is emptied before the aborts, so a finished signal they raise finds no entry and
    // networkResp reports nothing.
    const QMap<QString, PendingUrlRequest> all = m_pending;
    m_pending.clear();
    for (const PendingUrlRequest& p : all) {
        if (p.reply) {
            p.reply->abort();
            p.reply->deleteLater();
        }
    }
}

void Httparam::networkResp(DeviceHttpReply* reply, const QString& url)
{
    auto it = m_pending.find(url);
    // Replies aborted by clear_http or a time-out are no longer pending.
    if (it == m_pending.end() || it->reply != reply) {
        reply->deleteLater();
        return;
    }
    const QByteArray body = reply->body();
    const int status = reply->error() == DeviceHttpReply::NoError ? reply->status() : 0;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    QJsonObject object;
    int result = 1;
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        object = doc.object();
        result = object.value(QStringLiteral("result")).toString() == QLatin1String("success") ? 0 : 1;
    }
    // Set after parsing, so it replaces a key of that name in the answer; without a JSON object it
    // is the only key HttpCheck delivers.
    object.insert(QStringLiteral("htt_status"), status);
    reply->deleteLater();
    void* user = it->userData;
    m_pending.erase(it);
    emit HttpResp(url, result, user);
    emit HttpCheck(url, object);
}

void Httparam::onTimeOut()
{
    const QTime now = QTime::currentTime();
    // Receivers of HttpResp may change the map during this loop, hence the copied keys and the
    // fresh lookup of each.
    const QList<QString> urls = m_pending.keys();
    for (const QString& url : urls) {
        auto it = m_pending.find(url);
        if (it == m_pending.end() || !it->reply)
            continue;
        // Whole seconds, milliseconds ignored: more than 15 is a time-out.
        int age = now.second() + 60 * now.minute() + 3600 * now.hour()
            - (it->sent.second() + 60 * it->sent.minute() + 3600 * it->sent.hour());
        // Only the time of day is kept: sent 23:59:50, now 00:00:06 gives 6 - 86390 = -86384, plus
        // 86400 is 16, a time-out.
        if (age < 0)
            age += 24 * 3600;
        if (age < 16)
            continue;
        const PendingUrlRequest p = it.value();
        m_pending.erase(it);
        p.reply->abort();
        p.reply->deleteLater();
        emit HttpResp(url, 2, p.userData);
    }
}
