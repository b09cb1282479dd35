// The device object's HTTP side: its API client, the identity request after
// a login, the media-port page of devices without an HTTP session, the
// status requests of a fresh login and the delayed status query.
#include "deviceiteminfo.h"

#include "deviceobjecthost.h"
#include "httpobj.h"
#include "ztdevbase.h"
#include "ztdevwrap.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

constexpr int kStatusRequest = 890;
constexpr int kFullStatus = 610;
constexpr int kChannelStatus = 611;
// Request indexes of the live page's PTZ, lens and light requests.
constexpr int kFirstPreviewIndex = 71;
constexpr int kLastPreviewIndex = 104;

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
    }
    return m_pHttp;
}

void DeviceIteminfo::recHttpResp(int index, QJsonObject reply, int result)
{
    switch (index) {
    case 69:
        if (m_OsdForSettings) {
            m_OsdForSettings = false;
            emit SendOSDChannelInfo(reply, result);
        } else if (m_ChNameFromDev) {
            analyzeChnNameInfo(reply, result);
        } else {
            SetChnNameInfo(reply, result);
        }
        break;
    case 70:
        if (m_OsdForSettings) {
            m_OsdForSettings = false;
            emit SendOSDChannelRes(reply, result);
        }
        qDebug() << __FUNCTION__ << __LINE__ << "Set_OSD_ChnName:" << reply;
        break;
    case 144:
    case 145:
        analyzehttpUpgrade(index, reply, result);
        break;
    default:
        if (index >= kFirstPreviewIndex && index <= kLastPreviewIndex)
            emit sendHttpObjSigPreviewPTZ(index, reply, result);
        break;
    }
}

void DeviceIteminfo::askDeviceIdentity()
{
    if (m_FactoryType != VendorType_ZT)
        return;
    httpClient()->postAPI(QStringLiteral("/API/SystemInfo/Base/Get"), QJsonObject(), 0, 20, -1);
    if (m_IsHttps == 2)
        getCustomerName();
}

void DeviceIteminfo::getCustomerName()
{
    if (!m_pNetManager)
        m_pNetManager = httpObj::sharedManager();
    QNetworkRequest request(
        QUrl(QStringLiteral("http://%1:%2/new-cgi-bin/mediaport.cgi").arg(m_Address).arg(m_WebPort)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Asked once per login: an idle connection kept for it would hold its
    // socket buffers for every device until the manager expires it.
    request.setRawHeader("Connection", "close");
    QNetworkReply* reply = m_pNetManager->get(request);
    reply->setParent(this); // goes with the device when it goes first
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "mediaport status:"
                 << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() << "error:" << reply->error();
        QXmlStreamReader xml(reply->readAll());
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
    Q_UNUSED(changed);
    if (!m_NeedQueryInfo)
        return;
    m_NeedQueryInfo = false;
    if (!m_pDev)
        return;
    // The device answers with its channel status and full status reports.
    ztDevWrap* wrap = ztDevWrap::getDevWrap();
    if (!wrap)
        return;
    wrap->postSimpleMsgToDev(int(m_FactoryType), m_pDev->deviceHandle(), 0, kChannelStatus, this);
    wrap->postSimpleMsgToDev(int(m_FactoryType), m_pDev->deviceHandle(), 0, kFullStatus, this);
    if (s_host && s_host->synchronizeChannelNames())
        queryChName(true);
    // The background check; a session of an earlier one is replaced.
    m_Upgrade.closeSession(m_pDev, &m_pUpgradeSession);
    m_pUpgradeSession = m_Upgrade.autoCheckFtpUpgrade(this);
}
