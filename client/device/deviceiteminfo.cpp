/*
 * Keeps one device's session with the client: it builds the connect request, hands it to the
 * facade in m_pDev, and turns the events that come back into login state, channel states, alarms
 * and signals. login() creates the facade; logout() destroys it unless the device is virtual, and
 * customEvent() drops whatever arrives while m_pDev is null. Reports about alarms and channels go
 * through the parameter wrapper, whose signals CreateConnection() wires to this object and to the
 * shared host. The host's login mode splits much of the code: mode 1 sets the channels' states
 * directly, while mode 0 tells the host's device list. The comparison functions at the end order
 * that list by the shared sort column.
 */
#include "deviceiteminfo.h"

#include "deviceobjecthost.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "deviceitem_internal.h"
#include "ztchanneldata.h"
#include "ztdebuglog.h"
#include "ztloginreply.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>

// One host serves every device object and may be null. Each use here is covered by a direct test,
// by deviceLoginMode() or by relayNoticeOn(); both functions are false without a host.
DeviceObjectHost* DeviceIteminfo::s_host = nullptr;
// Shared by all devices: a normal-mode login whose wrapper reports face alarm support sets it, and
// logout() leaves it set.
bool DeviceIteminfo::b_supportFaceAlarm = false;

// Stamps the alarms that this client raises itself, where no time comes with the signal or status.
uint64_t packedNow()
{
    return ZTDevParamWrap::packDateTime(QDateTime::currentDateTime());
}

// Without a host this is false, so code that tests !deviceLoginMode() takes the normal branch even
// then and still has to check s_host before calling it.
bool deviceLoginMode()
{
    return DeviceIteminfo::s_host && DeviceIteminfo::s_host->loginMode() == 1;
}

DeviceIteminfo::DeviceIteminfo(bool wire, QObject* parent)
    : QObject(parent)
{
    // Connections that cross threads copy their arguments through Qt's meta type system, so the
    // type is registered before any signal carrying a QJsonObject is wired.
    qRegisterMetaType<QJsonObject>("QJsonObject");
    // Emitted on an SDK thread; the reply is taken on this object's thread.
    connect(this, &DeviceIteminfo::stopHttpClientOnvifParam, this, &DeviceIteminfo::recvStopHttpClientOnvifParam,
            Qt::QueuedConnection);
    // With wire false the object starts without a wrapper; loginSucceeded() then creates it at the
    // first successful login. Code that can run earlier has to test m_pParamWrap.
    if (wire)
        CreateConnection();
}

DeviceIteminfo::~DeviceIteminfo()
{
    stopDevLockTimedown();
    // A running HTTP client request must not call back into a dead object.
    releaseHttpClient();
    // A busy dialog shown for this device must not outlive it.
    stopWaitForDialg();
    // New channels not yet handed to the tree are still this object's.
    qDeleteAll(m_NewChannels);
    // qDeleteAll frees the objects but leaves their pointers in the list.
    m_NewChannels.clear();
    // Replies still queued for this object are dropped.
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
    if (m_pDev)
        devBase::destroyDev(&m_pDev);
}

// The wrapper's existence is the guard against wiring twice, since a second round of connects
// would deliver each signal two times. Connections with this as context run on this object's
// thread; the direct ones run on whichever thread emits.
void DeviceIteminfo::CreateConnection()
{
    if (m_pParamWrap)
        return;
    m_pParamWrap = new ZTDevParamWrap(this);
    ZTDevParamWrap* w = m_pParamWrap;
    // In device-login mode kind becomes the statusOnly argument: kind 1 gives
    // updateChannelsStates(ch, 1, true), which passes -1 in place of the sync state. In the other
    // mode kind 1 causes a second host call instead.
    connect(w, &ZTDevParamWrap::updateChState, this, [this](int ch, int kind) {
        if (!s_host)
            return;
        if (s_host->loginMode() == 1) {
            updateChannelsStates(ch, kind, true);
            return;
        }
        s_host->updateChStates(this, ch, true, kind);
        if (kind == 1)
            s_host->updateChStatesForRealDev(this, ch, true);
    });
    connect(w, &ZTDevParamWrap::updateChAlaram, this, &DeviceIteminfo::addChAlaram);
    connect(w, &ZTDevParamWrap::updateHddStatus, this, &DeviceIteminfo::addHddAlarm);
    connect(w, &ZTDevParamWrap::hddAlaramSig, this, &DeviceIteminfo::hddAlarmPopup);
    // The signal brings no details, so the alarm goes out as type 3 on channel 0, state 1, with
    // the current time.
    connect(w, &ZTDevParamWrap::hddAlarmDevice, this, [this] {
        if (s_host)
            s_host->distributeAlarm(this, 3, 0, 1, packedNow());
    });
    connect(w, &ZTDevParamWrap::updatePreviewAlarmPic, this, [this](quint64 ch, int code, int on, quint64 t) {
        if (s_host)
            s_host->updatePreviewDrawPic(this, code, ch, on, t);
    });
    // Runs inside the emit on the emitting thread, so the host's distributeHDDAlarm() has to cope
    // with being called from there.
    connect(w, &ZTDevParamWrap::updateHddAlarm, w, [this](int code, int state, quint64 t) {
        if (deviceLoginMode())
            s_host->distributeHDDAlarm(this, code, state, t);
    }, Qt::DirectConnection);
    // The signal carries a bare pointer and a length. A direct call uses the text before the
    // emitter gets control back; a queued one would carry only the pointer, not the text.
    connect(w, &ZTDevParamWrap::updateJsonAlarmData, w, [this](char* text, int length) {
        if (s_host)
            s_host->insertJsonAlarmData(this, text, length);
    }, Qt::DirectConnection);
    connect(w, &ZTDevParamWrap::videoLossReq, this, [this](bool lost, int ch) {
        if (s_host)
            s_host->videoLossRsp(this, ch, lost);
    });
    connect(w, &ZTDevParamWrap::queryDevStatus, this, &DeviceIteminfo::queryDevStatusReq);
    connect(w, &ZTDevParamWrap::GroupParamChanged, this, &DeviceIteminfo::updateGroupParamReq);
    connect(w, &ZTDevParamWrap::updateLoginForbidIP, this, &DeviceIteminfo::updateDevLoginStatus);
    connect(w, &ZTDevParamWrap::showReason, this, [](const QString& reason) {
        if (s_host)
            s_host->showMessage(reason, DeviceObjectHost::MessageKind::Error);
    });
    // The report is passed by non-const reference, which a queued connection cannot carry, so
    // recvUpgradeInfo() works on the emitter's own object and thread.
    connect(w, &ZTDevParamWrap::httpUgradeInfo, w, [this](QJsonObject& report) { recvUpgradeInfo(report); },
            Qt::DirectConnection);
    connect(w, &ZTDevParamWrap::updateUpgradeStatus, this, &DeviceIteminfo::updateProcessBar);
    // The light and siren state the device reports (its own change or
    // another client's): the live page's buttons follow it.
    connect(w, &ZTDevParamWrap::updateFloodLight, this, &DeviceIteminfo::updateFloodLightBtnStatus);
    // The mode is read once, at wiring time; a later change of mode neither adds nor removes this
    // connection.
    if (!deviceLoginMode())
        connect(this, &DeviceIteminfo::FtpUpgradeData, this, &DeviceIteminfo::recvFtpUpgradeInfo);
    // The host has to be set before the wrapper is created: a later call returns at the top and
    // would not attach these two.
    if (s_host) {
        s_host->connectUpgradeDialog(this);
        s_host->connectFaceAlarm(this);
    }
}

// --- login and logout ---------------------------------------------------------

int DeviceIteminfo::Sortline = 2;

// Index 0 logs in by address, 1 by the maker's P2P id; the other words are
// those of the P2P platforms and customer editions.
QStringList DeviceIteminfo::s_devtype = {
    QStringLiteral("ip"),      QStringLiteral("id"),      QStringLiteral("tutk"),    QStringLiteral("p2p3"),
    QStringLiteral("norlo"),   QStringLiteral("ztnorlo"), QStringLiteral("p2p6"),    QStringLiteral("p2p7"),
    QStringLiteral("p2p8"),    QStringLiteral("p2p9"),    QStringLiteral("p2p10"),   QStringLiteral("p2p11"),
    QStringLiteral("p2p12"),   QStringLiteral("p2p13"),   QStringLiteral("p2p14"),   QStringLiteral("p2p15"),
    QStringLiteral("p2p16"),   QStringLiteral("p2p17"),   QStringLiteral("zt")};
// Indexed by m_OemType, so a word's position is its meaning and new ones belong at the end. An
// index outside the list is sent as "default".
QStringList DeviceIteminfo::s_vendertype = {
    QStringLiteral("default"), QStringLiteral("oem1"), QStringLiteral("oem2"), QStringLiteral("oem3"),
    QStringLiteral("oem4"),    QStringLiteral("oem5"), QStringLiteral("oem6"), QStringLiteral("oem7"),
    QStringLiteral("oem8")};

// Builds the facade's connect request as one line of compact JSON ended by a newline. Login type 0
// names the device by address; other types use the id argument, or m_P2PID when that is empty.
QByteArray DeviceIteminfo::connectRequest(bool forceHttpCheck, const QString& id) const
{
    QString ipOrId;
    if (m_LoginType != 0) {
        ipOrId = id.isEmpty() ? m_P2PID : id;
    } else {
        // Accepts four parts of 0 to 255, leading zeros included. Being static, the pattern is
        // compiled once and not at each login.
        static const QRegularExpression dotted(QStringLiteral(
            "^\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b$"));
        if (dotted.match(m_Address).hasMatch()) {
            QStringList parts;
            for (const QString& p : m_Address.split(QLatin1Char('.')))
                parts << QString::number(p.toInt());
            ipOrId = parts.join(QLatin1Char('.'));
        } else {
            // Whatever is not a dotted address, such as a host name, goes out unchanged.
            ipOrId = m_Address;
        }
    }
    QJsonObject o;
    o.insert(QStringLiteral("oem type"), m_OemType >= 0 && m_OemType < s_vendertype.size()
                                             ? s_vendertype.at(m_OemType) : QStringLiteral("default"));
    o.insert(QStringLiteral("user"), m_User);
    o.insert(QStringLiteral("password"), m_Password);
    o.insert(QStringLiteral("ip or id"), ipOrId);
    o.insert(QStringLiteral("media port"), int(m_Port));
    o.insert(QStringLiteral("p2p type"), m_LoginType >= 0 && m_LoginType < s_devtype.size()
                                             ? s_devtype.at(m_LoginType) : QStringLiteral("ip"));
    o.insert(QStringLiteral("ddns id server addr"), m_DdnsServer);
    // Only the ZT vendor type can ask for the HTTP check. It is on when the caller forces it or
    // when the last successful login found an HTTP session, which loginSucceeded() keeps in
    // m_EnableHttpCheck.
    o.insert(QStringLiteral("enable_http_check"),
             m_FactoryType == VendorType_ZT && (forceHttpCheck || m_EnableHttpCheck));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Does nothing while a facade exists, so a new login needs a logout() first. If no facade can be
// created for the vendor type, it returns without emitting a status.
void DeviceIteminfo::login(bool forceHttpCheck, bool queryInfo, const QString& id)
{
    if (m_pDev)
        return;
    m_NeedQueryInfo = queryInfo;
    const QByteArray request = connectRequest(forceHttpCheck, id);
    m_pDev = devBase::createDev(m_FactoryType);
    if (!m_pDev)
        return;
    // The password is in the request: only the route goes to the log.
    qCDebug(ztDebugLog).noquote() << "ddns id server addr:" << m_DdnsServer << "p2p type:"
                      << QJsonDocument::fromJson(request).object().value(QStringLiteral("p2p type")).toString()
                      << "id:" << QJsonDocument::fromJson(request).object().value(QStringLiteral("ip or id")).toString();
    // params.json points into the local request, so that byte array has to stay alive until
    // startConnect() returns. This object is the receiver, and the results arrive in
    // customEvent().
    _Connect_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    m_pDev->startConnect(params);
    if (s_host && !deviceLoginMode())
        s_host->updateGrpIconStatusForDev(this);
}

bool DeviceIteminfo::relayNoticeOn() const
{
    return s_host && s_host->editionSwitches().relayNotice && m_pParamWrap;
}

// The order matters: sessions are stopped while the facade that opened them still exists, and
// listeners and channels hear of the logout, the channels with m_pDev in hand, before it is
// destroyed.
void DeviceIteminfo::logout()
{
    // 2 stands for no HTTP session; loginSucceeded() compares against it.
    m_IsHttps = 2;
    m_RelayMode = 0;
    if (relayNoticeOn())
        emit setRelayModeStream(false);
    qCDebug(ztDebugLog) << "logout" << "VMS out forwarding mode";
    m_Upgrade.closeSession(m_pDev, &m_pUpgradeSession);
    if (m_pDev && m_pFaceAlarmSession)
        m_pDev->stopHumanFaceAlarmReport(m_pFaceAlarmSession);
    m_pFaceAlarmSession = nullptr;
    if (m_pDev && m_pFaceParamSession)
        m_pDev->stopHumanFaceParam(m_pFaceParamSession);
    m_pFaceParamSession = nullptr;
    // Set before the channel updates below, which copy m_LinkState into the channels. The values
    // used here are 0 after a successful login, 1 after logout and 2 after a lost or failed
    // connection.
    m_LinkState = 1;
    // -1 means the whole device; delChannel() emits the same signal with a single channel.
    emit DevLogout(m_ID, -1);
    const bool normal = s_host && s_host->loginMode() == 0;
    if (normal) {
        QList<ztChannelData*> channels;
        s_host->getChsForDev(quint64(m_ID), channels, -1);
        for (ztChannelData* c : channels)
            s_host->channelLoggedOut(c, m_pDev);
    }
    // A virtual device keeps its facade, and so login() will not start a new one for it. The
    // recording stop and the offline updates below are skipped as well.
    if (m_IsVirtualDevice)
        return;
    if (s_host)
        s_host->stopAlarmRecordForLogout(this);
    // The pointer goes by address. ResetLoginDev() calls login() right after this, and login()
    // proceeds only if m_pDev is null by then.
    if (m_pDev)
        devBase::destroyDev(&m_pDev);
    qCDebug(ztDebugLog) << "logout dev:" << m_Name << "ID:" << m_ID;
    if (deviceLoginMode()) {
        updateChannelsStates(-1, 0, false);
        return;
    }
    if (normal) {
        s_host->updateChStates(this, -1, false, 0);
        s_host->updateChStatesForRealDev(this, -1, false);
        s_host->updateGrpIconStatusForDev(this);
        s_host->sendDevConnectStatus(m_ID);
    }
}

void DeviceIteminfo::resetP2PNet()
{
    if (m_pDev)
        m_pDev->resetConnect();
}

// Applies to P2P logins only. The new login forces the HTTP check and uses the id from the last
// HTTP device reply; if that is empty, connectRequest() falls back to m_P2PID.
void DeviceIteminfo::ResetLoginDev()
{
    if (m_LoginType == 0)
        return;
    qCDebug(ztDebugLog) << "ResetLoginDev" << "re-register P2P dev";
    logout();
    login(true, true, m_RealIporId);
}

// --- the login lock -----------------------------------------------------------

void DeviceIteminfo::updateDevLoginStatus(QJsonObject report)
{
    const int times = report.value(QStringLiteral("times")).toInt();
    // toInt() gives 0 for a missing or non-numeric value, so a report without a positive lock time
    // changes nothing.
    if (times < 1)
        return;
    m_LoginLimitCount = QString::number(report.value(QStringLiteral("loginlimitcount")).toInt());
    m_LockSeconds = QString::number(times);
    startDevLockTimedown();
    // The lock is fed back as a status event, so it takes the same path through onConnectStatus()
    // as one from the facade. It is handled from the event loop, after this function has returned.
    QCoreApplication::postEvent(this, new QDevDataEvent(DevEvent_ConnectStatus,
                                                        "{\n\t\"status\" : \"forbidden ip\"\n}", this));
}

// One timer is created and then reused, which keeps a single timeout connection. Calling this
// during a countdown restarts the current second, and the count goes on from the new
// m_LockSeconds.
void DeviceIteminfo::startDevLockTimedown()
{
    if (!m_pLockTimer) {
        m_pLockTimer = new QTimer(this);
        connect(m_pLockTimer, &QTimer::timeout, this, &DeviceIteminfo::lockCountdownStep);
    }
    m_pLockTimer->start(1000);
}

void DeviceIteminfo::stopDevLockTimedown()
{
    if (m_pLockTimer && m_pLockTimer->isActive()) {
        m_pLockTimer->stop();
        qCDebug(ztDebugLog) << "stopDevLockTimedown" << "----:" << "stop";
    }
}

// The count is kept as text and lowered once a second: "3" becomes "2", "1" and "0" on three
// ticks, and the fourth tick finds 0 and stops the timer.
void DeviceIteminfo::lockCountdownStep()
{
    const int left = m_LockSeconds.toInt();
    if (left <= 0) {
        m_pLockTimer->stop();
        return;
    }
    m_LockSeconds = QString::number(left - 1);
}

// --- connection statuses ------------------------------------------------------

void DeviceIteminfo::customEvent(QEvent* event)
{
    // Results of a facade that is gone (or never was) are stale.
    if (!m_pDev)
        return;
    // The casts below are unchecked: an event posted with one of these type numbers has to be of
    // the class its case names.
    switch (int(event->type())) {
    case DevEvent_ConnectStatus: {
        auto* e = static_cast<QDevDataEvent*>(event);
        // Null data becomes an empty text, so the parser does not receive a null pointer.
        onConnectStatus(QByteArray(e->GetData() ? e->GetData() : ""));
        break;
    }
    case DevEvent_AlarmReport: {
        auto* e = static_cast<QAlaramEvent*>(event);
        // The wrapper takes the report first, so a directly connected receiver of AlarmRptSgl
        // finds the wrapper already updated.
        if (m_pParamWrap)
            m_pParamWrap->inputStrcut(int(e->GetKind()), e->GetData(), int(e->GetLen()));
        qCDebug(ztDebugLog) << "AlaramEvent111" << e->GetKind() << e->GetLen();
        // The pointer comes from the event and is not copied, so a receiver has to use or copy the
        // data during the emit. The kind is narrowed to 16 bits.
        emit AlarmRptSgl(quint16(e->GetKind()), const_cast<char*>(e->GetData()), uint(e->GetLen()));
        break;
    }
    case DevEvent_OtherVendorReport: {
        auto* e = static_cast<QDevDataEvent*>(event);
        qCDebug(ztDebugLog) << "e->GetData():" << e->GetData() << "e->GetMsg()" << e->GetMsg();
        if (!m_pParamWrap)
            break;
        // Apart from the channel status, each message name goes to the alarm decoder. The ZT case
        // below differs: it acts on three known names and ignores others.
        if (e->GetMsg() == QLatin1String("ZTSDKChannelStatusEx"))
            m_pParamWrap->setChStatus(e->GetData());
        else
            m_pParamWrap->devAlaramProcess(e->GetMsg(), e->GetData());
        break;
    }
    case DevEvent_ZTReport: {
        auto* e = static_cast<QDevDataEvent*>(event);
        qCDebug(ztDebugLog) << "e->GetData1():" << e->GetData() << "e->GetMsg1()" << e->GetMsg();
        if (!m_pParamWrap)
            break;
        if (e->GetMsg() == QLatin1String("ZTSDKChannelStatusEx"))
            m_pParamWrap->setChStatus(e->GetData());
        else if (e->GetMsg() == QLatin1String("ZTSDKAlarmStatus"))
            m_pParamWrap->setAlarmStatus(e->GetData());
        else if (e->GetMsg() == QLatin1String("ZTSDKAlarmStatusEx"))
            HttpAlarmInfo(e->GetData());
        break;
    }
    case DevEvent_GroupChannelTable: {
        if (static_cast<QDataBaseEvent*>(event)->GetCode() == 4)
            newChannelsStored();
        break;
    }
    case DevEvent_QueryParam: {
        auto* e = static_cast<QDevDataEvent*>(event);
        onQueryReply(e->GetFirst(), QByteArray(e->GetData() ? e->GetData() : ""));
        break;
    }
    case DevEvent_SetParam: {
        auto* e = static_cast<QDevDataEvent*>(event);
        if (e->GetFirst() == kChannelNamesPage)
            qCDebug(ztDebugLog) << (e->GetSecond() == 0 ? "set msg suceess" : "set msg failed");
        break;
    }
    case DevEvent_FaceAlarm: {
        // The same event object is passed on with sendEvent(), which delivers at once and takes no
        // ownership. Posting it instead would give Qt an event that is still being delivered here.
        if (!s_host || !s_host->faceFunctionsOn())
            break;
        // The registry's hub stores and shows them, as it takes the face
        // session's alarm answers.
        if (QObject* hub = s_host->sharedFaceHub())
            QCoreApplication::sendEvent(hub, event);
        break;
    }
    case DevEvent_FaceParam:
        onFaceSession(static_cast<QDevDataEvent*>(event));
        break;
    case DevEvent_RemoteTest: {
        auto* e = static_cast<QDevDataEvent*>(event);
        // Closes the busy dialog for each reply of this type, whether or not it is the upgrade
        // page.
        stopWaitForDialg();
        if (e->GetFirst() == kFtpUpgradeInfoPage)
            emit FtpUpgradeData(ztUpgrade::createData(QString::fromUtf8(e->GetData() ? e->GetData() : "")));
        break;
    }
    default:
        break;
    }
}

// Handles one status reply in stages: it stores the HTTP session data, lets success and first
// login leave early, counts closes, and only then treats the rest as a change of state. A stage
// that returns early emits no sendConnectStatus from this function.
void DeviceIteminfo::onConnectStatus(const QByteArray& text)
{
    const bool normal = !deviceLoginMode();
    // Both flags are cleared for each reply and set again further on, so a group does not keep the
    // marks of an earlier connection.
    if (s_host)
        s_host->setGroupFlags(m_GroupID, false, false);

    const ZtLoginReply r = ztReadLoginReply(text);
    const QString& word = r.word;
    // A reply without a vpg leaves the last known one in place.
    if (!r.vpg.isEmpty()) {
        m_vpg = r.vpg;
        qCDebug(ztDebugLog) << "m_vpg:" << m_vpg;
    }
    qCDebug(ztDebugLog) << "connect status" << m_Address << "status:" << word << "vpg:" << m_vpg;

    const bool httpDevice = r.httpDevice;
    if (httpDevice) {
        m_RealIporId = r.realIpOrId;
        m_HttpIp = r.httpIp;
        m_HttpPort = r.httpPort;
        m_Httptoken = r.token;
        m_Cookie = r.cookie;
        m_IsHttps = r.isHttps;
        m_PasswordEnc = r.passwordEnc;
        // An empty name in the reply must not wipe the user name that the next connect request
        // will send.
        if (!r.user.isEmpty())
            m_User = r.user;
        // The session data is kept, but the device does not count as logged in yet; a later status
        // has to complete the login.
        if (r.earlySuccess)
            return;
        if (s_host)
            s_host->setGroupFlags(m_GroupID, true, false);
    }
    qCDebug(ztDebugLog) << "isAPIDev:" << httpDevice;
    const QJsonObject& deviceInfo = r.deviceInfo;
    const QJsonObject& channelInfo = r.channelInfo;
    const bool firstModifyPwd = r.firstModifyPwd;

    if (word == QLatin1String("success") && !firstModifyPwd) {
        loginSucceeded(httpDevice, deviceInfo, channelInfo);
        return;
    }
    // A success that demands a new password is handled here and not as a login. The facade stays
    // connected, and the HTTP client is prepared before encInitPasswordApi is emitted.
    if (word == QLatin1String("first_login_flag") || firstModifyPwd) {
        httpClient();
        if (!normal)
            emit encInitPasswordApi(m_PasswordEnc);
        m_FirstLogin = true;
        m_LoginStatus = DevLogin_FirstLogin;
        m_OnlineReported = false;
        return;
    }
    if (word == QLatin1String("close")) {
        // The record is written on each close while the device still counts as online, including
        // the first two that are otherwise ignored. sizeof counts the closing zero byte, hence the
        // minus one.
        if (m_LoginDone && m_OnlineReported && s_host) {
            static const char record[] = "{\"logInfo\":{\"MainType\":6,\"SubType\":0,\"Operation\":19}}";
            s_host->insertJsonAlarmData(this, record, int(sizeof record - 1));
        }
        // The facade reconnects by itself; only the third close in a row
        // makes the device offline. The ONVIF SDK says close only once a
        // stream has stalled or a login failed: the camera is gone, and its
        // tiles say so now rather than holding their last picture.
        if (m_FactoryType != VendorType_ONVIF && ++m_CloseCount < 3)
            return;
        // For a device that is not ONVIF, two closes leave the count at 1 and 2 and return above;
        // the third makes it 3, arrives here and starts the count again.
        m_CloseCount = 0;
    } else if (word == QLatin1String("connecting")) {
        // A count of 1 or 2 survives "connecting", so close, connecting, close still adds up to
        // two. The words handled by the last branch reset it.
        if (m_CloseCount >= 3)
            m_CloseCount = 0;
    } else {
        m_CloseCount = 0;
    }

    const int status = r.status;
    // A reply that maps to no status ends here, before m_LoginStatus or the channels change.
    if (status < 0)
        return;
    m_LoginStatus = status;
    if (status == DevLogin_RelayMode) {
        m_RelayMode = 1;
        if (relayNoticeOn()) {
            emit setRelayModeStream(true);
            s_host->showMessage(s_host->text(1457), DeviceObjectHost::MessageKind::Information);
        }
        qCDebug(ztDebugLog) << "VMS in forwarding mode";
    } else if (status == DevLogin_Connecting) {
        qCDebug(ztDebugLog) << "VMS Connecting";
    }

    // The three mode statuses tell how the link runs and are no loss. Other statuses that get
    // here, connecting among them, count as not online.
    if (status != DevLogin_P2PMode && status != DevLogin_RelayMode && status != DevLogin_LanMode) {
        m_LinkState = 2;
        // Armed by a successful login and disarmed by the first loss, so a series of failed
        // retries raises alarm 17 once. State 1 raises it; loginSucceeded() sends state 0.
        if (m_OfflineAlarmArmed
            && (word == QLatin1String("close") || word == QLatin1String("login_failed_or_block")
                || word == QLatin1String("connect fail"))) {
            m_OfflineAlarmArmed = false;
            if (s_host)
                s_host->distributeAlarm(this, 17, 0, 1, packedNow());
        }
        // logout() may destroy the facade and sets m_LinkState to 1, so nothing after this line
        // may rely on m_pDev.
        if (isNeedCloseAutoLogin())
            logout();
        markChannelsOffline();
        // Refreshes the host only on the step from online to offline, not at each failed retry.
        if (m_OnlineReported) {
            m_OnlineReported = false;
            m_FirstLogin = false;
            if (s_host)
                s_host->setDeviceInfo();
        }
    }
    emit sendConnectStatus(m_LoginStatus, m_LoginDone, m_LoginType);
    emit webConnectstatus(m_LoginStatus);
    // The device-login mode has no device list: a device that was logged in
    // tells why it is not any more.
    if (deviceLoginMode() && m_LoginDone && s_host) {
        // Maps a status to a text number. A status that is not listed yields 0 and shows no
        // message.
        static const QMap<int, int> kLostTexts = {
            {DevLogin_Offline, 500},    {DevLogin_UserOrPassword, 495}, {DevLogin_NoRight, 496},
            {DevLogin_MaxUser, 497},    {DevLogin_UserDisabled, 498},   {DevLogin_ForbiddenIp, 499}};
        const int text = kLostTexts.value(m_LoginStatus, 0);
        if (text)
            s_host->showMessage(s_host->text(text), DeviceObjectHost::MessageKind::Error);
    }
}

// Runs its updates once per loss: m_OfflineReported blocks repeats while the facade retries, and
// the next successful login clears it.
void DeviceIteminfo::markChannelsOffline()
{
    if (m_OfflineReported)
        return;
    if (s_host && s_host->loginMode() == 0) {
        s_host->updateChStates(this, -1, false, 0);
        s_host->updateChStatesForRealDev(this, -1, false);
        s_host->sendDevConnectStatus(m_ID);
        s_host->updateGrpIconStatusForDev(this);
    } else if (deviceLoginMode()) {
        updateChannelsStates(-1, 0, false);
    }
    m_OfflineReported = true;
}

// Completes a login. The device's type and data are gathered first, because the wrapper's init()
// needs them, and the support queries come after init(). It runs again when the facade reconnects
// without a logout(), so steps that may happen only once test for what already exists.
void DeviceIteminfo::loginSucceeded(bool httpDevice, const QJsonObject& deviceInfo, const QJsonObject& channelInfo)
{
    const bool normal = !deviceLoginMode();
    if (s_host)
        s_host->connectResetLogin(this);
    emit upgradeOnline();

    bool changed = false;
    // changed collects the reasons to pass the device on as altered: here a switch between having
    // and lacking an HTTP session, further down a new channel count.
    const bool hasHttpSession = m_IsHttps != 2;
    if (hasHttpSession != m_EnableHttpCheck) {
        m_EnableHttpCheck = hasHttpSession;
        changed = true;
    }
    httpClient();
    askFaceGroups();
    m_CloseCount = 0;
    // Created at the first login and kept through later ones.
    if (!m_pFaceObj && s_host)
        m_pFaceObj = s_host->newFaceHub(this);

    int channels = 0, analog = 0, kind = 0;
    // An HTTP device sends its description inside the reply; for others the facade is asked.
    // m_pDev is non-null here because customEvent() has checked it.
    if (httpDevice) {
        m_DevRsp = deviceInfo;
        channels = deviceInfo.value(QStringLiteral("channel_num")).toInt();
        analog = deviceInfo.value(QStringLiteral("analog_channel_num")).toInt();
        kind = ztDevTypeKind(deviceInfo.value(QStringLiteral("dev_type")));
        m_EquipmentType = deviceInfo.value(QStringLiteral("device_type")).toString();
        m_SupportAiCC = deviceInfo.value(QStringLiteral("support_ai_cc")).toBool();
        m_SupportHeatMap = deviceInfo.value(QStringLiteral("support_heat_map")).toBool();
        m_SupportFaceConfig = deviceInfo.value(QStringLiteral("support_face_config")).toBool();
        m_SupportHumanVehicleSearch = deviceInfo.value(QStringLiteral("support_human_vehicle_search")).toBool();
        m_SupportFaceAttribute = deviceInfo.value(QStringLiteral("support_face_attribute")).toBool();
        m_SupportAiPidLcd = deviceInfo.value(QStringLiteral("support_ai_pidlcd")).toBool();
        m_SupportFaceAttendance = deviceInfo.value(QStringLiteral("support_face_attendance")).toBool();
        m_SupportCcScenario = deviceInfo.value(QStringLiteral("support_cc_scenario")).toBool();
        m_SupportRecordTag = deviceInfo.value(QStringLiteral("support_record_tag")).toBool();
        qCDebug(ztDebugLog) << "device_type:" << m_EquipmentType
                 << "ProductName:" << deviceInfo.value(QStringLiteral("ProductName")).toString();
    } else {
        m_pDev->getDevRsp(m_DevRsp);
        m_pDev->getchNums(channels, analog);
        kind = m_pDev->getDevType();
    }
    // Kind 0 is refined by the counts: 1 channel becomes 4 (IPC), and 16 channels with no analog
    // ones become 3 (NVR). With 16 channels of which 4 are analog it stays 0, which
    // getDeviceType() calls a DVR.
    if (kind == 0) {
        if (channels <= 1)
            kind = 4;
        else if (analog == 0)
            kind = 3;
    }
    m_DevType = kind;
    if (s_host && (kind == 4 || channels == 1))
        s_host->setGroupFlags(m_GroupID, httpDevice, true);

    // Covers an object constructed with wire false; the lines below use the wrapper without a
    // test.
    if (!m_pParamWrap)
        CreateConnection();
    ZTDevParamWrap::s_loginType = normal ? 0 : 1;
    m_pParamWrap->init(m_DevType, m_DevRsp, int(m_FactoryType), httpDevice);
    if (!channelInfo.isEmpty())
        m_pParamWrap->initChnStatus(channelInfo);

    // The device-login mode makes an administrator change the factory
    // password before the device counts as online.
    if (!normal && m_DevRsp.value(QStringLiteral("ISAdmin")).toInt() != 0 && IsDefaultPwd()) {
        // Leaves before the online flags, the channel updates and the online signals. The facade
        // is handed to the listener and is not destroyed here.
        emit devLoginCancel(m_pDev);
        m_OnlineReported = false;
        m_FirstLogin = false;
        return;
    }

    // State 0 ends alarm 17, which onConnectStatus() raises with state 1 on a loss; the next line
    // arms it again.
    if (s_host)
        s_host->distributeAlarm(this, 17, 0, 0, packedNow());
    m_OfflineAlarmArmed = true;
    m_FirstLogin = false;
    m_LoginStatus = DevLogin_Online;
    m_OnlineReported = true;
    if (m_FactoryType == VendorType_ONVIF && s_host)
        s_host->openOnvifSearchTime();
    m_LoginDone = true;
    m_OfflineReported = false;
    m_LinkState = 0;
    m_LimitMainStream = m_pParamWrap->isLimitPreviewMainStream(m_MainStreamLimit);

    // With the same counts and the same HTTP state only the query runs. Otherwise the channels are
    // updated first, and this function starts the query itself only in device-login mode.
    if (channels == m_ChannelNum && analog == m_AnalogNum && !changed) {
        queryDevInfo(changed);
    } else {
        changed = true;
        updateGroupChannels(channels, analog);
        if (!normal)
            queryDevInfo(changed);
    }
    emit updateChannelNumAndDevType(this, changed);

    if (normal) {
        m_SupportFaceOP = m_pParamWrap->isSupportFaceOperator();
        if (m_pParamWrap->isSupportFaceAlarm()) {
            // After a reconnect without logout() the old session is still held, and the test
            // prevents a second one. logout() clears the pointer, so a fresh facade gets its own
            // session.
            if (!m_pFaceAlarmSession)
                m_pFaceAlarmSession = m_pDev->startHumanFaceAlarmReport(this);
            b_supportFaceAlarm = true;
            emit supportFaceAlarm();
        }
    }
    if (normal && s_host) {
        // The channels are reported online before their previews are opened.
        s_host->updateChStates(this, -1, true, 0);
        s_host->updateGrpIconStatusForDev(this);
        s_host->sendDevConnectStatus(m_ID);
        s_host->openPreviewForChLogin(this);
    } else if (!normal) {
        updateChannelsStates(-1, 0, true);
    }
    m_LastLoginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Passes false as the second argument, where onConnectStatus() passes m_LoginDone.
    emit sendConnectStatus(DevLogin_Online, false, m_LoginType);
    emit webConnectstatus(DevLogin_Online);
    askDeviceIdentity();
}

// With hasStream set, only the listeners of DevLogout are told and the facade is not called.
// Otherwise the facade gets the flag by reference.
void DeviceIteminfo::delChannel(qint64 channel, bool& hasStream)
{
    if (!m_pDev)
        return;
    if (hasStream) {
        emit DevLogout(m_ID, channel);
        return;
    }
    m_pDev->delChannel(hasStream);
}

QString DeviceIteminfo::getDeviceType() const
{
    switch (m_DevType) {
    case 0: case 1: case 2: case 6: return QStringLiteral("DVR");
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("IPC");
    case 7: return QStringLiteral("SWITCH");
    default: return QStringLiteral("Unknown");
    }
}

// Compares plain numbers with m_LoginStatus, which holds DevLogin_ values, so a renumbering there
// has to be followed here and in isNeedCloseAutoLogin().
bool DeviceIteminfo::isOnlineDev() const
{
    return m_LoginStatus == 1 || m_LoginStatus == 13 || m_LoginStatus == 14 || m_LoginStatus == 18;
}

bool DeviceIteminfo::isSupportSubType() const
{
    return m_pParamWrap && m_pParamWrap->isSupportSubstreamType();
}

// For these statuses onConnectStatus() logs out, which ends the facade's own reconnecting instead
// of letting it repeat the attempt.
bool DeviceIteminfo::isNeedCloseAutoLogin() const
{
    switch (m_LoginStatus) {
    case 5: case 6: case 8: case 9: case 11: case 12: case 16: return true;
    default: return false;
    }
}

// Compares without regard to case, since the list itself mixes both. An empty m_vpg matches none
// of the entries.
bool DeviceIteminfo::isZTVTutkP2P() const
{
    static const char* const products[] = {"aa46_3333_3333", "aa46_4444_4444", "AA46_A118_A118", "AA46_A119_A119",
                                           "AA46_A120_A120"};
    for (const char* p : products)
        if (m_vpg.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Appends to out without clearing it. -1 takes all channels and works without a host; a given
// channel number needs the host to look the numbers up.
void DeviceIteminfo::getChsForDev(QList<ztChannelData*>& out, int channel) const
{
    for (ztChannelData* c : m_Channels)
        if (channel == -1 || (s_host && s_host->channelNumber(c) == quint64(channel)))
            out << c;
}

ztChannelData* DeviceIteminfo::getDevRemoteChannel(int index) const
{
    return index >= 0 && index < m_Channels.size() ? m_Channels.at(index) : nullptr;
}

// Writes sync, status and record state to one channel, or to all with -1. A non-zero statusOnly
// sends -1 in the sync place. With fromWrapper false both states are m_LinkState; otherwise they
// come from the wrapper.
void DeviceIteminfo::updateChannelsStates(int channel, int statusOnly, bool fromWrapper)
{
    if (!s_host)
        return;
    QList<ztChannelData*> list;
    getChsForDev(list, channel);
    for (ztChannelData* c : list) {
        const int number = int(s_host->channelNumber(c));
        const int record = m_pParamWrap ? m_pParamWrap->getRecordState(number) : -1;
        if (!fromWrapper) {
            s_host->setChannelState(c, statusOnly ? -1 : m_LinkState, m_LinkState, record);
            continue;
        }
        // 2 is the offline default. For devices other than type 4, wrapper states 2 and 3 give 0
        // and 0, state 6 gives 3 and 0, and others stay at 2 and 2. A type 4 device goes by its
        // own online flag instead.
        int sync = 2, status = 2;
        const int state = m_pParamWrap ? m_pParamWrap->getChState(number) : -1;
        if (m_DevType == 4) {
            if (m_OnlineReported)
                sync = status = 0;
        } else if (state == 2 || state == 3) {
            sync = status = 0;
        } else if (state == 6) {
            sync = 3; // asleep in the live views, online in the status bits
            status = 0;
        }
        s_host->setChannelState(c, statusOnly ? -1 : sync, status, record);
    }
    // Comes after the loop, so the channels already hold their new states when the previews are
    // asked to open.
    if (m_LinkState == 0 && s_host->loginMode() == 1) {
        qCDebug(ztDebugLog) << "open all video begin";
        emit openPreviewForDevLogin(channel);
    }
}

void DeviceIteminfo::addChAlaram(quint64 channel, int alarmType, int state, quint64 time)
{
    if (s_host)
        s_host->distributeAlarm(this, alarmType, channel, state, time);
}

int DeviceIteminfo::getChState(int channel) const
{
    // A type 4 device answers from its own online flag: 2, one of the values
    // updateChannelsStates() counts as online, or -1.
    if (m_DevType == 4)
        return m_OnlineReported ? 2 : -1;
    return m_pParamWrap ? m_pParamWrap->getChState(channel) : -1;
}

// --- the device list's order --------------------------------------------------

namespace {

// Dotted addresses part by part as numbers (an unreadable part counts as 0);
// -1, 0 or 1.
int compareAddresses(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal numbers: the texts decide, so that the order stays total.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareText(const QString& a, const QString& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The key comparison of the ascending order (-1 a first, 1 b first, 0 tie).
int compareDevices(const DeviceIteminfo* a, const DeviceIteminfo* b)
{
    // Sortline is the column number shared by all devices. Column 6, the online state, is handled
    // by the callers; other unlisted values, the initial 2 among them, sort by name.
    switch (DeviceIteminfo::Sortline) {
    case 3: return compareAddresses(a->m_Address, b->m_Address);
    case 4: return compareText(a->m_EquipmentType, b->m_EquipmentType);
    case 5: return compareText(a->m_AgreementType, b->m_AgreementType);
    default: return compareText(a->m_Name, b->m_Name);
    }
}

} // namespace

// A sort predicate: it has to return false for equal devices, hence the strict < 0. Column 6
// groups by online state first and uses the name only within a group.
bool DeviceIteminfo::AscendingtoData(const DeviceIteminfo* a, const DeviceIteminfo* b)
{
    if (Sortline == 6) {
        if (a->m_OnlineReported != b->m_OnlineReported)
            return !a->m_OnlineReported; // offline devices first
        return compareText(a->m_Name, b->m_Name) < 0;
    }
    return compareDevices(a, b) < 0;
}

// Tests > 0 and does not negate the ascending result, because a negation would return true for
// equal devices and break the strict ordering that sorting relies on. In column 6 the names run
// backwards too.
bool DeviceIteminfo::DescendingtoData(const DeviceIteminfo* a, const DeviceIteminfo* b)
{
    if (Sortline == 6) {
        if (a->m_OnlineReported != b->m_OnlineReported)
            return a->m_OnlineReported; // online devices first
        return compareText(a->m_Name, b->m_Name) > 0;
    }
    return compareDevices(a, b) > 0;
}
