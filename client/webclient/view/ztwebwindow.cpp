#include "ztwebwindow.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "waitingdialog.h"
#include "webengineviewnosslerror.h"
#include "webwritefile.h"
#include "ztdevparamwrap.h"
#include "zttimescale.h"
#include "ztwebclientdef.h"
#include "ztwebconext.h"
#include "ztwebserver.h"
#include "ztwebview.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QJsonDocument>
#include <QWebEngineHttpRequest>
#include <QResizeEvent>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
ztWebBody* makeBody(QWidget* window, QWidget* host)
{
    return new ztWebWindow(window, host);
}

int availableWidth(QWidget* w)
{
    QScreen* s = w->screen();
    return s ? s->availableGeometry().width() : 0;
}
} // namespace

void ztRegisterWebWindow()
{
    ztSetWebBodyMaker(&makeBody);
}

void ztWebWindow::fixChromiumFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) {
        flags.append(" --disable-gpu");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    qInfo() << "get chromiumFlags1:" << flags;
}

QString ztWebWindow::clientUrl(int uiType)
{
    return QStringLiteral("qrc:/www/res/login.html?UiType=%1").arg(uiType < 4 ? 40 : uiType);
}

int ztWebWindow::getClientType(const QString& clientName)
{
    return ZTWebClientDef::instance()->getClientType(clientName);
}

ztWebWindow::ztWebWindow(QWidget* window, QWidget* host) : ztWebBody(window), m_pWindow(window), m_pHost(host)
{
    fixChromiumFlags();
    setObjectName(QStringLiteral("ztWebWindow"));
    m_pGrid = new QGridLayout(this);
    m_pGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pGrid->setSpacing(0);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pWebView = new QWebEngineView(this);
    m_pWebView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pGrid->addWidget(m_pWebView, 0, 0);
    if (!host) {
        m_pWindow->setWindowTitle(QStringLiteral("Form"));
        int width = 964;
        const int avail = availableWidth(m_pWindow);
        if (GlobalArg::loginType() == 0 && avail > 1324)
            width = avail - 360;
        m_pWindow->resize(width, 768);
    }
}

ztWebWindow::~ztWebWindow()
{
    stopWaitting();
    if (m_pWriter)
        m_pWriter->stopWriteFile();
    for (const auto& c : m_devConns)
        disconnect(c);
}

void ztWebWindow::setDev(DeviceIteminfo* device)
{
    if (!device || device == m_pDevice)
        return;
    // A device bound earlier keeps no road into this window.
    for (const auto& c : m_devConns)
        disconnect(c);
    m_devConns.clear();
    m_pDevice = device;
    m_devConns << connect(device, &DeviceIteminfo::webConnectstatus, this, &ztWebWindow::connectStatus)
               << connect(device, &DeviceIteminfo::AlarmRptSgl, this, &ztWebWindow::AlarmRpt)
               << connect(device, &DeviceIteminfo::faceLinkStatus, this, &ztWebWindow::faceLinkStatusRsp);
    if (!m_pHost)
        m_pWindow->setWindowTitle(LoadStringFromID(581) + QLatin1Char(' ') + device->m_Name + QStringLiteral("  ")
                                  + LoadStringFromID(582) + QLatin1Char(' ') + device->m_Address);
}

void ztWebWindow::startPage(int vendor, const QString& clientName, const QString& language, int clientType)
{
    if (m_bStarted || !m_pDevice)
        return;
    m_language = language;
    if (m_pDevice->m_IsHttps == 2) {
        m_vendor = vendor;
        m_clientType = clientType == -1 ? getClientType(clientName) : clientType;
        startBuiltIn();
    } else {
        startDevicePage();
    }
}

void ztWebWindow::startBuiltIn()
{
    // Objects of an earlier start go with the window; each start builds anew.
    m_pPage = new ztWebView(this);
    m_pWebView->setPage(m_pPage);
    m_pChannel = new QWebChannel(this);
    m_pChannel->registerObject(QStringLiteral("ztWebConext"), m_pPage->bridge());
    m_pPage->setWebChannel(m_pChannel);
    m_pWriter = new webWriteFile(this);
    connect(m_pWriter, &webWriteFile::sendResultSig, this, &ztWebWindow::writeFileSlot);
    m_pServer = new ztWebServer(this);
    m_pStartTimer = new QTimer(this);
    m_pStartTimer->setSingleShot(true);
    m_pStartTimer->setInterval(int(ZtTimeScale::ms(120000)));
    connect(m_pStartTimer, &QTimer::timeout, this, &ztWebWindow::startTimeout);
    connect(m_pServer, &ztWebServer::startStream, this, &ztWebWindow::startStream);
    connect(m_pPage, &ztWebView::recvMsg, this, &ztWebWindow::recvFromWeb);
    connect(m_pPage, &ztWebView::pageLoadStart, this, &ztWebWindow::pageLoadStart);
    connect(m_pPage, &ztWebView::pageLoadFinished, this, &ztWebWindow::pageLoadFinished);
    connect(m_pPage, &ztWebView::sendLoginRsp, this, &ztWebWindow::LoginRspToWeb);
    connect(m_pPage, &ztWebView::closeVideo, this, &ztWebWindow::stopStream);
    connect(m_pPage, &ztWebView::remoteTestSig, this, &ztWebWindow::remoteTest);
    connect(m_pPage, &ztWebView::openNewUrl, this, &ztWebWindow::reqOpenNewUrl);
    connect(m_pPage, &ztWebView::faceWebSig, this, &ztWebWindow::faceWebReq);
    connect(m_pPage, &ztWebView::upgradeWebReq, this, &ztWebWindow::upgradeWebRsp);
    m_bStarted = true;
    const int ui = m_pDevice->m_pParamWrap ? m_pDevice->m_pParamWrap->getDevUIType() : 0;
    m_pWebView->setUrl(QUrl(clientUrl(ui)));
    startWaitting();
}

void ztWebWindow::startDevicePage()
{
    const QString scheme = m_pDevice->m_IsHttps == 1 ? QStringLiteral("https") : QStringLiteral("http");
    const QString url = QStringLiteral("%1://%2:%3/?vms=1").arg(scheme, m_pDevice->m_HttpIp).arg(m_pDevice->m_HttpPort);
    qInfo() << "startPage" << "strUrl:" << url;
    auto* page = new WebEngineViewNoSslError(this);
    QWebEngineHttpRequest request{QUrl(url)};
    const QStringList parts = splitCookie(m_pDevice->m_Cookie);
    if (parts.size() < 2) {
        delete page;
        return;
    }
    m_pDevicePage = page;
    m_pWebView->setPage(page);
    if (!m_pCookieStore) {
        m_pCookieStore = page->profile()->cookieStore();
        connect(m_pCookieStore, &QWebEngineCookieStore::cookieAdded, this, &ztWebWindow::handleCookieAdded);
    }
    m_pCookieStore->deleteAllCookies();
    m_pCookieStore->deleteSessionCookies();
    const int kind = m_pDevice->m_IsHttps;
    setCookKeyValue(m_pDevice->m_HttpIp, "session", parts.at(1), kind);
    setCookKeyValue(m_pDevice->m_HttpIp, "token", m_pDevice->m_Httptoken, kind);
    setCookKeyValue(m_pDevice->m_HttpIp, "lg", m_language, kind);
    m_pWebView->load(request);
}

void ztWebWindow::setCookKeyValue(const QString& host, const QByteArray& name, const QString& value, int kind)
{
    if (!m_pCookieStore)
        return;
    QNetworkCookie cookie(name, value.toLocal8Bit());
    cookie.setDomain(host);
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTime().addDays(1));
    cookie.setHttpOnly(false);
    if (kind == 1) {
        cookie.setSecure(true);
        qInfo() << "secure https";
    } else if (kind == 0) {
        cookie.setSecure(false);
        qInfo() << "no secure http";
    }
    m_pCookieStore->setCookie(cookie, QUrl());
}

bool ztWebWindow::containsCookie(const QNetworkCookie& cookie) const
{
    for (const QNetworkCookie& c : m_cookies)
        if (c.hasSameIdentifier(cookie))
            return true;
    return false;
}

void ztWebWindow::handleCookieAdded(const QNetworkCookie& cookie)
{
    if (containsCookie(cookie))
        return;
    m_cookies.append(cookie);
    qInfo() << "add cookie:" << cookie.name();
}

void ztWebWindow::startWaitting()
{
    if (m_pWaiting)
        return;
    if (m_pStartTimer)
        m_pStartTimer->start();
    const QPoint c = m_pWindow->mapToGlobal(m_pWindow->rect().center());
    WaitingDialog::runCentred(m_pWaiting, nullptr, c.x(), c.y());
}

void ztWebWindow::stopWaitting()
{
    WaitingDialog::finish(m_pWaiting);
    if (m_pStartTimer)
        m_pStartTimer->stop();
}

void ztWebWindow::startTimeout()
{
    m_bStarted = false;
    stopWaitting();
    Msg().Popup(LoadStringFromID(987), 0, false, false, 3000, false);
}

void ztWebWindow::pageLoadStart()
{
    qInfo() << "start pageLoadStart  time:" << "curtime:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void ztWebWindow::pageLoadFinished(bool)
{
    qInfo() << "start pageLoadFinished  time:" << "curtime:"
            << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) << "client type:" << m_clientType;
    QJsonObject data{{QStringLiteral("defaultLg"), m_language},
                     {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("port"), m_pServer ? int(m_pServer->listenPort()) : 0},
                     {QStringLiteral("version"), m_clientType},
                     {QStringLiteral("logo"), m_clientType},
                     {QStringLiteral("width"), m_pHost ? m_pWindow->width() : 0},
                     {QStringLiteral("height"), m_pHost ? m_pWindow->height() : 0}};
    if (m_pDevice) {
        data.insert(QStringLiteral("user"), m_pDevice->m_User);
        data.insert(QStringLiteral("password"), m_pDevice->m_Password);
        data.insert(QStringLiteral("logintype"), m_pDevice->isP2pLogin() ? 1 : 0);
        if (m_pDevice->m_pParamWrap)
            data.insert(QStringLiteral("UiType"), m_pDevice->m_pParamWrap->getDevUIType());
    }
    QJsonObject message{{QStringLiteral("msgID"), 0},
                        {QStringLiteral("data"),
                         QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
    if (m_pPage)
        m_pPage->sendQtJsonToWeb(message);
}

void ztWebWindow::sendMsgToWeb(Json::Value& value)
{
    if (m_pPage)
        m_pPage->sendMsg(value);
}

void ztWebWindow::SendChangeSize(int width, int height)
{
    Json::Value v(Json::objectValue);
    v["MainType"] = 57;
    v["SubType"] = 0;
    v["Data"]["width"] = width;
    v["Data"]["height"] = height;
    v["Data"]["Code"] = 0;
    sendMsgToWeb(v);
}

void ztWebWindow::resizeEvent(QResizeEvent* event)
{
    SendChangeSize(event->size().width(), event->size().height());
    ztWebBody::resizeEvent(event);
}

// The client's requests and the feature handlers are not carried yet: what
// reaches these slots is dropped.
void ztWebWindow::recvFromWeb(const QString&) {}
void ztWebWindow::connectStatus(int status)
{
    m_connectStatus = status;
}
void ztWebWindow::startStream(int, int) {}
void ztWebWindow::stopStream() {}
void ztWebWindow::remoteTest(QJsonObject) {}
void ztWebWindow::faceWebReq(QJsonObject) {}
void ztWebWindow::LoginRspToWeb(bool) {}
void ztWebWindow::AlarmRpt(quint16, void*, uint) {}
void ztWebWindow::reqOpenNewUrl(QString) {}
void ztWebWindow::faceLinkStatusRsp(QJsonObject) {}
void ztWebWindow::upgradeWebRsp() {}
void ztWebWindow::writeFileSlot(int, Json::Value) {}
