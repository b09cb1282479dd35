// The device object's HTTP side: its API client, the identity request after
// a login, the media-port page of devices without an HTTP session, the
// status requests of a fresh login and the delayed status query.
#include "deviceiteminfo.h"

#include "deviceitem_internal.h"
#include "deviceobjecthost.h"
#include "httpobj.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "ztdebuglog.h"

#include <QDebug>
#include "devicehttpclient.h"
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

constexpr int kStatusRequest = 890;
constexpr int kFullStatus = 610;
constexpr int kChannelStatus = 611;
// Device time requests of the alarm recording: one index each from here.
constexpr int kFirstTimeIndex = 1000;
// The device information page of a fresh login.
constexpr int kDeviceInfoPage = 502;
// A parameter change of this page changes the device's face groups.
constexpr unsigned kFaceGroupPage = 73;

} // namespace

QString DeviceIteminfo::getUrl() const
{
    if (m_IsHttps == 1)
        return QStringLiteral("https://%1:%2").arg(m_HttpIp).arg(m_HttpPort);
    if (m_IsHttps == 0)
        return QStringLiteral("http://%1:%2").arg(m_HttpIp).arg(m_HttpPort);
    return QString();
}

bool DeviceIteminfo::IsDefaultPwd() const
{
    return s_host && s_host->isFactoryPassword(m_Password);
}

httpObj* DeviceIteminfo::httpClient()
{
    if (!m_pHttp) {
        m_pHttp = new httpObj(this, this);
        connect(m_pHttp, &httpObj::HttpResp, this, &DeviceIteminfo::recHttpResp);
        connect(m_pHttp, &httpObj::httpRespWithParam, this, &DeviceIteminfo::recHttpRespWithParam);
    }
    return m_pHttp;
}

void DeviceIteminfo::recHttpResp(int index, QJsonObject reply, int result)
{
    // Device time requests of the alarm recording count up from 1000.
    if (index >= kFirstTimeIndex) {
        emit sendGetPreviewTimeSeq(index, reply, result);
        return;
    }
    auto in = [index](int first, int last) { return index >= first && index <= last; };
    if (index == 0) {
        analyzeinformation(reply, result);
    } else if (in(1, 7)) {
        emit sendHttpObjSigConfig(index, reply, result);
    } else if (in(8, 27)) {
        emit sendHttpObjSigAlarmWidget(index, reply, result);
    } else if (in(28, 49)) {
        emit sendHttpObjSigSetupWidget(index, reply, result);
    } else if (in(50, 52)) {
        emit sendHttpObjSigSceneCountWidget(index, reply, result);
    } else if (index == 53 || index == 54 || in(60, 63)) {
        emit sendHttpObjSigCognition(index, reply, result);
    } else if (in(55, 59)) {
        emit sendHttpObjSigChangeGroup(index, reply, result);
    } else if (in(64, 68) || in(90, 96) || index == 101) {
        emit sendHttpObjSigAISceneCC(index, reply, result);
    } else if (index == 69) {
        if (m_OsdForSettings) {
            m_OsdForSettings = false;
            emit SendOSDChannelInfo(reply, result);
        } else if (m_ChNameFromDev) {
            analyzeChnNameInfo(reply, result);
        } else {
            SetChnNameInfo(reply, result);
        }
    } else if (index == 70) {
        if (m_OsdForSettings) {
            m_OsdForSettings = false;
            emit SendOSDChannelRes(reply, result);
        }
        qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "Set_OSD_ChnName:" << reply;
    } else if (index == 71 || index == 72 || in(98, 100) || in(102, 104)) {
        emit sendHttpObjSigPreviewPTZ(index, reply, result);
    } else if (index == 73 || index == 97) {
        // A readable answer to the groups' ask ends its pause; another
        // failure keeps it.
        if (index == 97 && result == 0)
            faceGroupsAnswered();
        if (s_host)
            s_host->faceHubReply(s_host->sharedFaceHub(), reply, this, result, index == 73);
    } else if (in(74, 83) || in(108, 111) || index == 117 || in(160, 199)) {
        if (s_host && m_pFaceObj)
            s_host->faceHubReply(m_pFaceObj, reply, this, result, true);
    } else if (in(84, 89)) {
        emit sendHttpObjSigVideoSetting(index, reply, result);
    } else if (index == 105) {
        emit sendPlayBackPic(index, reply, result);
    } else if (index == 106) {
        emit sendPicimage(index, reply, result);
    } else if (index == 107) {
        emit sendRemoteLog(index, reply, result);
    } else if (index == 112) {
        emit sendSearchTagPlayBack(index, reply, result);
    } else if (index == 113) {
        emit sendAddTagName(index, reply, result);
    } else if (index == 114) {
        emit sendModifyTagName(index, reply, result);
    } else if (index == 115) {
        emit sendDelTagPlayBack(index, reply, result);
    } else if (index == 118) {
        emit sendGetPicRecordByMonth(index, reply, result);
    } else if (index == 119) {
        analyzeSetPasswordRes(reply, result);
        emit SetEncyPwdSuccess(index, reply, result);
    } else if (index == 139) {
        emit sendGetRangeRes(index, reply, result);
    } else if (index == 142) {
        emit sendGetPasswordRuleRes(index, reply, result);
    } else if (index == 143) {
        emit sendGetPublicKeyRes(index, reply, result);
    } else if (index == 144 || index == 145) {
        analyzehttpUpgrade(index, reply, result);
    }
    // Any other index (116, 120 to 138, 140, 141, 146 to 159, negative) is dropped.
}

void DeviceIteminfo::recHttpRespWithParam(int index, QJsonObject reply, int result, qint64 param)
{
    // A face request's answer carries the hub's number of its request.
    const bool face = index == 73 || index == 97 || (index >= 74 && index <= 83) || (index >= 108 && index <= 111) ||
                      index == 117 || (index >= 160 && index <= 199);
    if (face) {
        reply.insert(QStringLiteral("faceRequest"), double(param));
        recHttpResp(index, reply, result);
        return;
    }
    if (index >= 1 && index <= 7) {
        // A statistics reply carries the tab's number of its request.
        reply.insert(QStringLiteral("statisticsRequest"), double(param));
        emit sendHttpObjSigConfig(index, reply, result);
        return;
    }
    if (index == 114 || index == 115) {
        // A tag change's answer carries the number of its request.
        reply.insert(QStringLiteral("tagRequest"), double(param));
        if (index == 114)
            emit sendModifyTagName(index, reply, result);
        else
            emit sendDelTagPlayBack(index, reply, result);
    } else if (index == 116)
        emit sendGetPreviewTime(index, reply, result, param);
    else if (index == 140)
        emit sendGetReordDevTime(index, reply, result, param);
}

void DeviceIteminfo::analyzeinformation(const QJsonObject& reply, int result)
{
    if (result != 0) {
        qCDebug(ztDebugLog) << "get DevInfo failed";
        return;
    }
    const bool timedOut = reply.value(QStringLiteral("tunneltimeout")).toString() == QLatin1String("TunnelTimeout")
                          || reply.value(QStringLiteral("timeout")).toString() == QLatin1String("Timeout");
    if (!reply.isEmpty() && !timedOut && !deviceLoginMode() && s_host)
        s_host->configurationChanged();
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const bool ztP2P = m_LoginType >= 0 && m_LoginType < s_devtype.size()
                       && s_devtype.at(m_LoginType) == QLatin1String("zt");
    const QString id = data.value(ztP2P ? QStringLiteral("iot_id") : QStringLiteral("p2p_id")).toString();
    if (!id.isEmpty() && id != m_P2PID) {
        if (deviceLoginMode()) {
            m_HasP2PID = true;
            m_P2PID = id;
        } else {
            bool changed = false;
            isConflict(id, changed);
        }
    }
    if (!m_P2PID.isEmpty())
        m_HasP2PID = true;
}

namespace {
// The pending password in a buffer of its own, overwritten when done.
void wipePending(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}
} // namespace

void DeviceIteminfo::setPendingFirstPassword(const QString& password)
{
    wipePending(m_pendingFirstPassword);
    m_pendingFirstPassword = QString(password.constData(), password.size());
}

void DeviceIteminfo::analyzeSetPasswordRes(const QJsonObject& reply, int result)
{
    if (result != 0) {
        wipePending(m_pendingFirstPassword);
        qCDebug(ztDebugLog) << "set password failed";
        return;
    }
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success") || deviceLoginMode()) {
        wipePending(m_pendingFirstPassword);
        return;
    }
    // Taken only now that the device holds it: a refusal keeps the one
    // that still logs in.
    if (!m_pendingFirstPassword.isEmpty()) {
        m_Password = m_pendingFirstPassword;
        wipePending(m_pendingFirstPassword);
        m_FirstLogin = false;
    }
    logout();
    login(true, true, QString());
}

void DeviceIteminfo::updateGroupParamReq(QJsonObject change)
{
    if (change.value(QStringLiteral("pageType")).toVariant().toUInt() != kFaceGroupPage || !s_host)
        return;
    askFaceGroups();
}

void DeviceIteminfo::askDeviceIdentity()
{
    if (m_FactoryType == VendorType_ONVIF && m_DevType == 4) {
        getOnvifLoginparam();
        return;
    }
    if (m_FactoryType != VendorType_ZT)
        return;
    httpClient()->postAPIOnce(QStringLiteral("/API/SystemInfo/Base/Get"), QJsonObject(), 0, 20);
    if (m_IsHttps == 2)
        getCustomerName();
}

void DeviceIteminfo::getCustomerName()
{
    DeviceHttpRequest request;
    request.method = "GET";
    request.host = m_Address;
    request.port = m_WebPort;
    request.target = httpObj::requestTarget(QUrl(QStringLiteral("http://h/new-cgi-bin/mediaport.cgi")));
    request.maxBytes = httpObj::kMaxReplyBytes;
    // Asked once per login: an idle connection kept for it would hold its
    // socket buffers for every device until the idle close.
    request.closeAfter = true;
    DeviceHttpReply* reply = DeviceHttpClient::send(request);
    reply->setParent(this); // goes with the device when it goes first
    connect(reply, &DeviceHttpReply::finished, this, [this, reply] {
        reply->deleteLater();
        qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "mediaport status:" << reply->status()
                            << "error:" << reply->error();
        if (reply->error() != DeviceHttpReply::NoError)
            return;
        QXmlStreamReader xml(reply->body());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("custom"))
                continue;
            bool ok = false;
            const int number = xml.readElementText().trimmed().toInt(&ok);
            if (ok)
                m_CustomerNo = number;
            return;
        }
    });
}

void DeviceIteminfo::queryDevInfo(bool& changed)
{
    ztDevWrap* wrap = ztDevWrap::getDevWrap();
    if (m_NeedQueryInfo && m_pDev && wrap) {
        m_NeedQueryInfo = false;
        // The device answers with its channel status and full status reports.
        wrap->postSimpleMsgToDev(int(m_FactoryType), m_pDev->deviceHandle(), 0, kChannelStatus, this);
        wrap->postSimpleMsgToDev(int(m_FactoryType), m_pDev->deviceHandle(), 0, kFullStatus, this);
        if (!deviceLoginMode()) {
            // Name, versions, type, P2P id and web port (page 502).
            const QJsonObject inner{{QStringLiteral("bQuerySecondParam"), false}};
            const QJsonObject request{
                {QStringLiteral("message"), kDeviceInfoPage},
                {QStringLiteral("type"), 900},
                {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Indented))}};
            wrap->postQueryMsgToDev(int(m_FactoryType), m_pDev->deviceHandle(), kDeviceInfoPage,
                                    QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)), this);
        }
        if (s_host && s_host->synchronizeChannelNames())
            queryChName(true);
        // The background check; a session of an earlier one is replaced.
        m_Upgrade.closeSession(m_pDev, &m_pUpgradeSession);
        m_pUpgradeSession = m_Upgrade.autoCheckFtpUpgrade(this);
    }
    bool face = false;
    if (m_pParamWrap && (m_pParamWrap->isSupportFaceOperator() || m_pParamWrap->isSupportPicPlayBack())) {
        if (!m_pFaceParamSession && m_IsHttps == 2 && m_pDev)
            m_pFaceParamSession = m_pDev->startHumanFaceParam(this, this);
        face = m_pParamWrap->isSupportFaceOperator();
        if (m_pParamWrap->isSupportPicPlayBack())
            m_PicPlayBack = true;
    } else {
        m_PicPlayBack = false;
    }
    if (face != m_SupportFaceOP) {
        m_SupportFaceOP = face;
        changed = true;
    }
}
