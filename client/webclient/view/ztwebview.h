// The page of the built-in web client: it owns the bridge object, turns the
// client's control messages into signals for its window and keeps every
// navigation inside the program's resources.
#pragma once

#include <QJsonObject>
#include <QWebEnginePage>

#include <json/json.h>

class ztWebConext;

class ztWebView : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit ztWebView(QObject* parent);

    ztWebConext* bridge() const { return m_pConext; }
    bool loaded() const { return m_bLoaded; }
    bool ready() const { return m_bReady; }

    void sendMsg(Json::Value& value);
    void sendDataEncode(const char* data, int length);
    void sendQtJsonToWeb(QJsonObject& object);
    void startLoadPage(QString& url);
    void initView();

    void triggerAction(QWebEnginePage::WebAction action, bool checked = false) override;

signals:
    void pageLoadStart();
    void pageLoadFinished(bool ok);
    void sendLoginRsp(bool byClient);
    void closeVideo();
    void remoteTestSig(QJsonObject message);
    void faceWebSig(QJsonObject message);
    void recvMsg(const QString& text);
    void openNewUrl(QString url);
    void upgradeWebReq();

public slots:
    void webLoadFinished(bool ok);
    void getMsgFromWeb(const QJsonObject& message);

protected:
    bool acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) override;

private:
    bool m_bLoaded = false;
    bool m_bReady = false;
    bool m_bStartPending = false; // msgID 0 seen before the load finished
    ztWebConext* m_pConext = nullptr;
};
