/*
 * Shows a device's web client in a program window and carries messages between page and device.
 * setDev binds the device, then startPage loads either the built-in client, with its bridge,
 * forms, file writer and picture server, or the device's own page with login cookies. Requests
 * reach recvFromWeb and are posted through ztDevWrap; device data comes back as events in
 * customEvent and leaves as JSON with a MainType and SubType. Connection states and alarm reports
 * are held back until LoginRspToWeb has marked the login reply as sent.
 */
#include "ztwebwindow.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "waitingdialog.h"
#include "webengineviewnosslerror.h"
#include "webwritefile.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztdebuglog.h"
#include "ztdevwrap.h"
#include "zttimescale.h"
#include "ztwebclientdef.h"
#include "ztwebconext.h"
#include "ztwebforms.h"
#include "ztwebserver.h"
#include "ztwebstatus.h"
#include "ztwebview.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPointer>
#include <QWebEngineHttpRequest>
#include <QResizeEvent>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <vector>

namespace {
ztWebBody* makeBody(QWidget* window, QWidget* host)
{
    return new ztWebWindow(window, host);
}

// Gives 0 without a screen; the callers compare with 1324 and then fall back to their fixed
// widths.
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

// Chromium takes its flags from the environment when the web engine starts, so this has to run
// before the first web view is made. The test keeps the flag from being appended again for each
// further window.
void ztWebWindow::fixChromiumFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) {
        flags.append(" --disable-gpu");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    qCDebug(ztDebugLog) << "get chromiumFlags1:" << flags;
}

QString ztWebWindow::clientUrl(int uiType)
{
    // Types below 4 become 40, including the 0 that startBuiltIn passes when the device has no
    // parameter wrapper; 4 stays 4.
    return QStringLiteral("qrc:/www/res/login.html?UiType=%1").arg(uiType < 4 ? 40 : uiType);
}

int ztWebWindow::getClientType(const QString& clientName)
{
    // The program knows an edition by its company name as the settings file
    // spells it ("vantic"); the client type table lists the editions in upper
    // case ("VANTIC") and compares exactly.
    ZTWebClientDef* table = ZTWebClientDef::instance();
    return table ? table->getClientType(clientName.toUpper()) : ZTWebClientDef::kNeutralType;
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
    // Only a window of its own gets a title and a size; inside a host both are left alone.
    if (!host) {
        m_pWindow->setWindowTitle(QStringLiteral("Form"));
        int width = 964;
        const int avail = availableWidth(m_pWindow);
        // With 1920 pixels available the width becomes 1560; at 1324 or less, or with another
        // login type, it stays 964.
        if (GlobalArg::loginType() == 0 && avail > 1324)
            width = avail - 360;
        m_pWindow->resize(width, 768);
    }
    readImage();
}

// The stops come first, while the page, timers and writer, which are children of this widget,
// still exist. Any of them may be missing if the built-in client was never started.
ztWebWindow::~ztWebWindow()
{
    stopWaitting();
    stopRemoteTest();
    stopUpgrade();
    stopStream();
    closeJsonHandle();
    if (m_pWriter)
        m_pWriter->stopWriteFile();
    // Replies still queued for this window are dropped.
    if (ztDevWrap* w = ztDevWrap::existing())
        w->RemoveWebRemoteMap(this);
    // QObject would cut these connections by itself only after this class's members are gone; a
    // signal must not reach a half-destroyed window.
    for (const auto& c : m_devConns)
        disconnect(c);
}

void ztWebWindow::setDev(DeviceIteminfo* device)
{
    // A null device is ignored, so a binding can be replaced but not cleared here.
    if (!device || device == m_pDevice)
        return;
    // A device bound earlier keeps no road into this window.
    for (const auto& c : m_devConns)
        disconnect(c);
    m_devConns.clear();
    m_pDevice = device;
    // The handles are kept so that a later setDev or the destructor can cut exactly these
    // connections.
    m_devConns << connect(device, &DeviceIteminfo::webConnectstatus, this, &ztWebWindow::connectStatus)
               << connect(device, &DeviceIteminfo::AlarmRptSgl, this, &ztWebWindow::AlarmRpt)
               << connect(device, &DeviceIteminfo::faceLinkStatus, this, &ztWebWindow::faceLinkStatusRsp)
               << connect(device, &DeviceIteminfo::faceWebParam, this, &ztWebWindow::faceWebParamRsp);
    if (!m_pHost)
        m_pWindow->setWindowTitle(LoadStringFromID(581) + QLatin1Char(' ') + device->m_Name + QStringLiteral("  ")
                                  + LoadStringFromID(582) + QLatin1Char(' ') + device->m_Address);
}

// Needs a device from setDev. m_IsHttps chooses the page: 2 is the built-in client, 1 the device's
// page over https, any other value the same over http. Only the built-in start sets m_bStarted, so
// a repeated call is ignored until startTimeout clears the flag. A clientType of -1 means that the
// type is looked up by client name.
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

// The bridge and forms are registered and the signals connected before the URL is set, so that the
// client finds its objects and its first message is not lost.
void ztWebWindow::startBuiltIn()
{
    // Objects of an earlier start go with the window; each start builds anew.
    m_pPage = new ztWebView(this);
    m_pWebView->setPage(m_pPage);
    m_pChannel = new QWebChannel(this);
    m_pChannel->registerObject(QStringLiteral("ztWebConext"), m_pPage->bridge());
    // What the client draws the device's settings from.
    QStringList channels;
    // At most 256 channel names are handed over, whatever number the device reports.
    for (int i = 0; i < m_pDevice->m_ChannelNum && i < 256; ++i)
        channels << m_pDevice->channelDisplayName(i);
    auto* forms = new ztWebForms(m_pDevice->m_Name, channels,
                                 m_pDevice->m_pParamWrap && m_pDevice->m_pParamWrap->isSupportPir(), m_pChannel);
    m_pChannel->registerObject(QStringLiteral("ztParamForms"), forms);
    m_pPage->setWebChannel(m_pChannel);
    m_pWriter = new webWriteFile(this);
    // PEM texts are read only from files the operator chose here.
    QPointer<webWriteFile> writer = m_pWriter;
    // The forms object and the writer are both destroyed with the window, in an order this code
    // does not fix. The guarded pointer turns null when the writer goes first, and the check then
    // refuses the path.
    forms->setChosenFileCheck([writer](const QString& path) { return writer && writer->isChosenFile(path); });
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
    // This connects the window to itself, and the window survives a timed-out start. Without
    // UniqueConnection a second start would deliver each sendSyncJson twice; the connections above
    // belong to newly built objects.
    connect(this, &ztWebWindow::sendSyncJson, this, &ztWebWindow::sendSyncJsonRsp, Qt::UniqueConnection);
    m_bStarted = true;
    const int ui = m_pDevice->m_pParamWrap ? m_pDevice->m_pParamWrap->getDevUIType() : 0;
    m_pWebView->setUrl(QUrl(clientUrl(ui)));
    // The wait ends in LoginRspToWeb once the client has its login reply, or in startTimeout.
    startWaitting();
}

void ztWebWindow::startDevicePage()
{
    const QString scheme = m_pDevice->m_IsHttps == 1 ? QStringLiteral("https") : QStringLiteral("http");
    const QString url = QStringLiteral("%1://%2:%3/?vms=1").arg(scheme, m_pDevice->m_HttpIp).arg(m_pDevice->m_HttpPort);
    qCDebug(ztDebugLog) << "startPage" << "strUrl:" << url;
    auto* page = new WebEngineViewNoSslError(this);
    QWebEngineHttpRequest request{QUrl(url)};
    const QStringList parts = splitCookie(m_pDevice->m_Cookie);
    // The session value is the second part of the split cookie. Without it no login can be passed
    // on, so the new page is dropped and the view keeps what it showed.
    if (parts.size() < 2) {
        delete page;
        return;
    }
    m_pDevicePage = page;
    m_pWebView->setPage(page);
    // The store is connected once and used again by later starts, so handleCookieAdded is not
    // called twice for one cookie.
    if (!m_pCookieStore) {
        m_pCookieStore = page->profile()->cookieStore();
        connect(m_pCookieStore, &QWebEngineCookieStore::cookieAdded, this, &ztWebWindow::handleCookieAdded);
    }
    // Old cookies are removed before the new ones are set, and the load comes last; in another
    // order the request could go out with an earlier login or with none.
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
    // An expiry date makes this a persistent cookie instead of a session cookie.
    cookie.setExpirationDate(QDateTime::currentDateTime().addDays(1));
    cookie.setHttpOnly(false);
    if (kind == 1) {
        cookie.setSecure(true);
        qCDebug(ztDebugLog) << "secure https";
    } else if (kind == 0) {
        cookie.setSecure(false);
        qCDebug(ztDebugLog) << "no secure http";
    }
    // The origin URL is empty, so the domain and path set above decide where the cookie is sent.
    m_pCookieStore->setCookie(cookie, QUrl());
}

bool ztWebWindow::containsCookie(const QNetworkCookie& cookie) const
{
    // Name, domain and path are compared, not the value: a cookie that comes back with a new value
    // counts as known, and the list keeps the first one.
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
    qCDebug(ztDebugLog) << "add cookie:" << cookie.name();
}

void ztWebWindow::startWaitting()
{
    // A dialog that is already up means a wait is running; returning here also keeps its time-out
    // from starting over.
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
    // The destructor calls this too, and without a built-in start there is no timer.
    if (m_pStartTimer)
        m_pStartTimer->stop();
}

// Clearing m_bStarted lets startPage try again. The waiting dialog is closed before the error is
// shown.
void ztWebWindow::startTimeout()
{
    m_bStarted = false;
    stopWaitting();
    Msg().error(LoadStringFromID(987));
}

void ztWebWindow::pageLoadStart()
{
    qCDebug(ztDebugLog) << "start pageLoadStart  time:" << "curtime:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// Answers the client's start message with what it needs to log in. The data object travels as a
// JSON string inside the message, so the client has to parse it separately. Width and height are 0
// unless the window sits in a host, and the port is 0 without a picture server.
void ztWebWindow::pageLoadFinished(bool)
{
    qCDebug(ztDebugLog) << "start pageLoadFinished  time:" << "curtime:"
            << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) << "client type:" << m_clientType;
    QJsonObject data{{QStringLiteral("defaultLg"), m_language},
                     {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("port"), m_pServer ? int(m_pServer->listenPort()) : 0},
                     // The picture server answers only requests that carry it.
                     {QStringLiteral("pictureToken"), m_pServer ? m_pServer->token() : QString()},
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
    // The device's signal may have come before the page could receive it, so the last known face
    // link state is sent once more.
    if (m_pDevice && !m_pDevice->m_FaceLinkStatus.isEmpty())
        faceLinkStatusRsp(m_pDevice->m_FaceLinkStatus);
}

void ztWebWindow::sendMsgToWeb(Json::Value& value)
{
    if (m_pPage)
        m_pPage->sendMsg(value);
}

// The main type decides the shape of the message. For example, (1, 5, r, 823) gives MainType 5,
// SubType 1, r in Data.ParamData and 823 in Data.Page. Main type 0 carries data only with sub type
// 101. An unlisted main type is not sent at all, so a new one needs its own case here.
void ztWebWindow::sendMsgToWeb(unsigned subType, unsigned mainType, const Json::Value& data, unsigned page)
{
    Json::Value v(Json::objectValue);
    v["MainType"] = mainType;
    v["SubType"] = subType;
    qCDebug(ztDebugLog) << "sendmsgtoweb m:" << mainType << "s:" << subType << "page:" << page;
    switch (mainType) {
    case 0:
        if (subType == 101) {
            v["Data"]["LoginRsp"] = data;
            v["Data"]["EncodePWD"] = "ZTEncodePWD";
        }
        break;
    case 5:
        v["Data"]["ParamData"] = data;
        v["Data"]["Page"] = page;
        break;
    case 3: case 6: case 7: case 54: case 55: case 56: case 57:
        v["Data"] = data;
        break;
    default:
        return;
    }
    sendMsgToWeb(v);
}

// The answer comes through done: at once when the built-in client is not on show, otherwise later,
// after the script has replied. If the window is gone by then, done is not called, so a caller
// must not count on it.
void ztWebWindow::askLeave(std::function<void(bool)> done)
{
    // Only the built-in client holds edits of ours; a page the window does not
    // show (the device's own page replaced it) never answers a script.
    if (!m_pPage || !m_pWebView || m_pWebView->page() != m_pPage) {
        done(true);
        return;
    }
    QPointer<ztWebWindow> self(this);
    // The typeof test makes a page that has not yet defined ztNav answer false, which counts as
    // having no edits.
    m_pPage->runJavaScript(QStringLiteral("typeof ztNav !== 'undefined' && !!ztNav.dirty && ztNav.dirty()"),
                           [self, done](const QVariant& dirty) {
                               if (!self)
                                   return;
                               if (!dirty.toBool()) {
                                   done(true);
                                   return;
                               }
                               QMessageBox box(QMessageBox::Question, LoadStringFromID(6000), LoadStringFromID(6091),
                                               QMessageBox::Yes | QMessageBox::No, self);
                               box.setObjectName(QStringLiteral("leaveQuestion"));
                               // Pressing Enter without reading keeps the page and its edits.
                               box.setDefaultButton(QMessageBox::No);
                               const bool leave = box.exec() == QMessageBox::Yes;
                               if (self)
                                   done(leave);
                           });
}

// Builds its own message because the error code sits beside ParamData, where sendMsgToWeb has no
// place for it. A code of 0 is left out.
void ztWebWindow::sendErrno(int subType, int page, int code)
{
    Json::Value v(Json::objectValue);
    v["MainType"] = 5;
    v["SubType"] = subType;
    v["Data"]["ParamData"] = "err";
    v["Data"]["Page"] = page;
    if (code != 0)
        v["Data"]["Code"] = code;
    sendMsgToWeb(v);
}

namespace {
// The reader accepts any JSON value at the top, such as a number or a string, so callers that need
// an object test for it themselves.
bool parseJson(const QByteArray& text, Json::Value& out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    out = Json::Value();
    return r->parse(text.constData(), text.constData() + text.size(), &out, &errors);
}
} // namespace

// Takes one request of the client: optType 1 sets, 0 queries, and other values do nothing. Text
// that is not a JSON object, an offline device, or a message or optType that is not an unsigned
// number ends it without an answer to the page.
void ztWebWindow::recvFromWeb(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    Json::Value req;
    if (!parseJson(bytes, req) || !req.isObject())
        return;
    if (!m_pDevice || !m_pDevice->isOnlineDev())
        return;
    devBase* facade = m_pDevice->facade();
    if (!facade)
        return;
    const Json::Value& msg = req["message"];
    const Json::Value& opt = req["optType"];
    if (!msg.isUInt() || !opt.isUInt())
        return;
    const int page = int(msg.asUInt());
    const unsigned optType = opt.asUInt();
    ztDevWrap* wrap = ztDevWrap::getDevWrap();
    if (!wrap)
        return;
    if (optType == 1) {
        // The data may be a string or a JSON value. A value is written out as text and trimmed,
        // because FastWriter ends its output with a line break; null gives an empty text.
        const Json::Value& d = req["data"];
        QString data;
        if (d.isString())
            data = QString::fromStdString(d.asString());
        else if (!d.isNull())
            data = QString::fromStdString(Json::FastWriter().write(d)).trimmed();
        // A certificate save names local files the device page reads, a
        // configuration import its file: only files the operator chose in
        // this window's own dialogs may go.
        if (((page == 823 || page == 827) && !certificateFilesChosen(data)) ||
            (page == 161121 && !configImportAllowed(data))) {
            qInfo() << "web set page:" << page << "refused: a file not chosen in this window";
            // The refusal has the form that event 1028 gives a failed save, with result 0, so the
            // page needs no separate handling.
            Json::Value r(Json::objectValue);
            r["result"] = 0;
            sendMsgToWeb(1, 5, r, unsigned(page));
            return;
        }
        wrap->postSetMsgToDev(0, facade->deviceHandle(), page, text, data, this);
        qCDebug(ztDebugLog) << "web set page:" << page;
    } else if (optType == 0) {
        QString replacement;
        // An export can ask the operator for a file first. If it returns false, the page gets
        // "err" and nothing goes to the device. A non-empty replacement is sent in place of the
        // page's own text.
        if (!exportDVRparam(page, req, replacement)) {
            sendErrno(0, page);
            return;
        }
        // The dialog ran its own loop: the device may have gone meanwhile.
        facade = getConn();
        if (!facade)
            return;
        wrap->postQueryMsgToDev(0, facade->deviceHandle(), page, replacement.isEmpty() ? text : replacement, this);
        qCDebug(ztDebugLog) << "web query page:" << page;
    }
}

// One unsuitable entry refuses the whole save. A missing key is accepted, a value that is not a
// string is not. With an empty CerFile and a KeyFile naming a path, the outcome rests on that path
// having been chosen in the writer's dialog.
bool ztWebWindow::certificateFilesChosen(const QString& saveText) const
{
    Json::Value save;
    if (!parseJson(saveText.toUtf8(), save) || !save.isObject())
        return false;
    for (const char* key : {"CerFile", "KeyFile", "filePath"}) {
        if (!save.isMember(key))
            continue;
        const Json::Value& v = save[key];
        if (!v.isString())
            return false;
        // An empty path reads nothing; any other must be a chosen file.
        const QString path = QString::fromStdString(v.asString());
        if (!path.isEmpty() && (!m_pWriter || !m_pWriter->isChosenFile(path)))
            return false;
    }
    return true;
}

void ztWebWindow::customEvent(QEvent* event)
{
    const int type = int(event->type());
    // Pictures come in an event class of their own, so they are handled before the cast to
    // QDevDataEvent below.
    if (type == DevEvent_RenderPicture) {
        auto* e = static_cast<QPicDataEvent*>(event);
        bool current = false;
        {
            // Pictures of a stream stopped since they were posted are dropped.
            std::lock_guard<std::mutex> lock(devBase::m_mutex);
            const auto it = devBase::m_previews.find(static_cast<_Session_Context_*>(e->GetUser()));
            current = m_pPreview && it != devBase::m_previews.end() && it->second == m_pPreview;
        }
        // The lock covers only the lookup; it is released before the picture is handled, so other
        // users of the preview map do not wait for that.
        if (current)
            onPicture(e->GetData(), e->GetLen(), e->GetValue());
        return;
    }
    auto* d = static_cast<QDevDataEvent*>(event);
    // The data is read as text up to its first zero byte, and a null pointer gives an empty
    // payload.
    const QByteArray payload(d->GetData() ? d->GetData() : "");
    switch (type) {
    // The answer to a query: the first number is the page, the second an error code, with 0 for
    // success.
    case 1027: {
        if (d->GetSecond() == -6) {
            // More than one answer holds: the page asks for a narrower query.
            sendMsgToWeb(0, 5, Json::Value("too_long"), unsigned(d->GetFirst()));
            return;
        }
        if (d->GetSecond() != 0) {
            sendErrno(0, d->GetFirst(), d->GetSecond());
            return;
        }
        Json::Value v;
        // An answer that is not JSON is passed on as a plain string, so the page still gets it.
        if (!parseJson(payload, v))
            v = Json::Value(payload.toStdString());
        sendMsgToWeb(0, 5, v, unsigned(d->GetFirst()));
        return;
    }
    case 1028: {
        Json::Value r(Json::objectValue);
        // The sense is reversed: code 0 becomes result 1, while a code of 5 becomes result 0 with
        // code 5 beside it.
        r["result"] = d->GetSecond() == 0 ? 1 : 0;
        if (d->GetSecond() != 0)
            r["code"] = d->GetSecond();
        sendMsgToWeb(1, 5, r, unsigned(d->GetFirst()));
        return;
    }
    case 1029: {
        if (d->GetFirst() != 824)
            return;
        Json::Value r(Json::objectValue);
        r["Code"] = d->GetSecond() == 0 ? 0 : 3;
        sendMsgToWeb(122, 7, r, 0);
        return;
    }
    case 1008: {
        Json::Value v;
        // A Code member is added below, so the payload must be an object. Event 1038 adds nothing
        // and accepts any JSON value.
        if (!parseJson(payload, v) || !v.isObject())
            return;
        v["Code"] = 0;
        sendMsgToWeb(38, 6, v, 0);
        return;
    }
    case 1038: {
        Json::Value v;
        if (!parseJson(payload, v))
            return;
        sendMsgToWeb(unsigned(d->GetFirst()), 7, v, 0);
        return;
    }
    default:
        return;
    }
}

// Translates the device's connection state into a sub type of main type 0. The numbers follow no
// formula (8 gives 108, but 9 gives 110), so each state has its own case. State 1 sends the login
// reply instead; a state without a case, such as 4, is only remembered and logged.
void ztWebWindow::connectStatus(int status)
{
    m_connectStatus = status;
    int sub = -1;
    switch (status) {
    case 1:
        LoginRspToWeb(true);
        return;
    case 2: sub = 2; break;
    case 3: sub = 3; break;
    case 5: sub = 104; break;
    case 6: sub = 106; break;
    case 7: sub = 107; break;
    case 8: sub = 108; break;
    case 9: sub = 110; break;
    case 10: sub = 111; break;
    case 11: sub = 112; break;
    case 12: sub = 113; break;
    default:
        qCDebug(ztDebugLog) << "web unprocess link state:" << status;
        return;
    }
    // Before the first login reply the client hears nothing of the connection.
    if (m_bLoginRspSent)
        sendMsgToWeb(unsigned(sub), 0, Json::Value(), 0);
}

// Fetches the device's login reply afresh and fills the members that AlarmRpt needs later: device
// type, channel count and the GetAlarmChns flag. It returns false when the device is offline or
// its reply is not JSON.
bool ztWebWindow::getLoginRsp()
{
    if (!m_pDevice || !m_pDevice->isOnlineDev())
        return false;
    devBase* facade = m_pDevice->facade();
    if (!facade)
        return false;
    facade->getchNums(m_nChannels, m_nAnalog);
    m_devType = facade->getDevType();
    // The reply may take up to 2 MiB, too much for the stack, so the buffer is a vector.
    std::vector<char> buffer(2097152, 0);
    if (!facade->getDevRspchar(buffer.data(), int(buffer.size())))
        return false;
    // The buffer is read as a C string below; the forced zero ends it even when the reply fills it
    // completely.
    buffer.back() = 0;
    m_loginRsp = Json::Value();
    if (!parseJson(QByteArray(buffer.data()), m_loginRsp))
        return false;
    m_bAlarmChns = m_loginRsp.isObject() && m_loginRsp["GetAlarmChns"].asBool();
    return true;
}

void ztWebWindow::LoginRspToWeb(bool byClient)
{
    qCDebug(ztDebugLog) << "start LoginRspToWeb  time:" << "curtime:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // On failure the wait goes on, until a later connection state 1 brings the reply or the start
    // timer runs out.
    if (!getLoginRsp())
        return;
    sendMsgToWeb(101, 0, m_loginRsp, 0);
    // With byClient false the page gets only the reply: states and alarms stay held back and the
    // wait continues.
    if (!byClient)
        return;
    // Set after the reply has been sent, so the client sees its login reply before any connection
    // state or alarm.
    m_bLoginRspSent = true;
    if (ztDevWrap* wrap = ztDevWrap::getDevWrap()) {
        void* handle = m_pDevice->facade()->deviceHandle();
        wrap->postSimpleMsgToDev(m_vendor, handle, 0, 611, this);
        wrap->postSimpleMsgToDev(m_vendor, handle, 0, 610, this);
    }
    stopWaitting();
}

// Main type 17 is not among those the four-argument sendMsgToWeb accepts, so the message is built
// here. Only the exact text "success" counts as connected; a missing status gives false.
void ztWebWindow::faceLinkStatusRsp(QJsonObject status)
{
    Json::Value v(Json::objectValue);
    v["MainType"] = 17;
    v["SubType"] = 0;
    v["Data"]["ConStatus"] = status.value(QStringLiteral("status")).toString() == QLatin1String("success");
    sendMsgToWeb(v);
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
    // A resize can come before startBuiltIn or while the device's own page is used; without a
    // built-in page sendMsgToWeb drops the message.
    SendChangeSize(event->size().width(), event->size().height());
    ztWebBody::resizeEvent(event);
}

// The device facts passed along come from getLoginRsp and hold their starting values until it has
// run. A report that cannot be converted is dropped; otherwise its kind becomes the sub type.
void ztWebWindow::AlarmRpt(quint16 kind, void* data, uint length)
{
    Json::Value out;
    if (!ztwebstatus::reportToJson(kind, data, length, {m_devType, m_bAlarmChns, m_nChannels}, out))
        return;
    // Reports before the login reply reached the client are not kept.
    if (m_bLoginRspSent)
        sendMsgToWeb(kind, 3, out, 0);
}

QSize ztWebWindow::getWebViewSize() const
{
    const int avail = availableWidth(m_pWindow);
    // With 1920 pixels available this gives 1620 by 768; at 1324 or less it gives 1024 by 768.
    return QSize(avail > 1324 ? avail - 300 : 1024, 768);
}

// Gives null without a device or while it is offline. Code that has run a dialog must call this
// again instead of keeping an earlier pointer, as recvFromWeb does after an export.
devBase* ztWebWindow::getConn() const
{
    return m_pDevice && m_pDevice->isOnlineDev() ? m_pDevice->facade() : nullptr;
}
