/*
 * Passes messages between the built-in client's page and its window. Outgoing data goes to the
 * bridge object; incoming JSON is sorted by msgID into signals. The start needs both a finished
 * load and the client's message 0, which can come in either order, and pageLoadFinished is emitted
 * once both are there.
 */
#include "ztwebview.h"
#include "ztdebuglog.h"

#include "ztexternalurl.h"
#include "ztwebconext.h"

#include <QDebug>
#include <QJsonValue>

ztWebView::ztWebView(QObject* parent) : QWebEnginePage(parent)
{
    m_pConext = new ztWebConext(this);
    connect(m_pConext, &ztWebConext::recvMsgJson, this, &ztWebView::getMsgFromWeb);
    // Text messages pass straight through to the window; only the JSON ones are sorted here.
    connect(m_pConext, &ztWebConext::recvMsg, this, &ztWebView::recvMsg);
    connect(this, &QWebEnginePage::loadStarted, this, &ztWebView::pageLoadStart);
    connect(this, &QWebEnginePage::loadFinished, this, &ztWebView::webLoadFinished);
}

void ztWebView::webLoadFinished(bool ok)
{
    // A failed load leaves the pending start in place, so a later successful load can still
    // complete it.
    m_bLoaded = ok;
    // The client's first message can come before its load is reported.
    if (ok && m_bStartPending) {
        m_bStartPending = false;
        emit pageLoadFinished(true);
    }
}

void ztWebView::sendMsg(Json::Value& value)
{
    if (m_pConext)
        m_pConext->sendMsg(value);
}

void ztWebView::sendDataEncode(const char* data, int length)
{
    if (m_pConext)
        m_pConext->sendDataEncode(data, length);
}

void ztWebView::sendQtJsonToWeb(QJsonObject& object)
{
    if (m_pConext)
        m_pConext->sendQtJsonToWeb(object);
}

void ztWebView::startLoadPage(QString& url)
{
    setUrl(QUrl(url));
    m_bLoaded = true;
}

void ztWebView::initView()
{
    if (m_bLoaded && m_bReady)
        emit pageLoadFinished(true);
}

void ztWebView::getMsgFromWeb(const QJsonObject& message)
{
    const QJsonValue id = message.value(QStringLiteral("msgID"));
    // A message without a numeric msgID is handled like message 0.
    const int msgId = id.isDouble() ? id.toInt() : 0;
    qCDebug(ztDebugLog) << "web message:" << msgId;
    switch (msgId) {
    case 0:
        m_bReady = true;
        if (m_bLoaded)
            emit pageLoadFinished(true);
        else
            m_bStartPending = true;
        break;
    case 1:
        emit sendLoginRsp(true);
        break;
    case 2:
        emit closeVideo();
        break;
    case 3: {
        const QJsonValue url = message.value(QStringLiteral("Url"));
        // A missing Url is undefined rather than null, so it still emits, with an empty string;
        // only an explicit null is dropped.
        if (!url.isNull())
            emit openNewUrl(url.isString() ? url.toString() : QString());
        break;
    }
    case 36:
    case 41:
    case 54:
    case 109:
    case 125:
    case 138:
    case 139:
        emit remoteTestSig(message);
        break;
    case 105:
        emit upgradeWebReq();
        break;
    case 136:
        emit faceWebSig(message);
        break;
    default:
        break;
    }
}

void ztWebView::triggerAction(QWebEnginePage::WebAction action, bool checked)
{
    // The window stops its stream on this signal, so it goes out before the reload replaces the
    // page.
    if (action == QWebEnginePage::Reload)
        emit closeVideo();
    QWebEnginePage::triggerAction(action, checked);
}

bool ztWebView::acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    (void)type;
    (void)isMainFrame;
    // The frame is not considered, so a frame inside the page is held to the same rule as the page
    // itself.
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    ztexternalurl::open(url);
    return false;
}
