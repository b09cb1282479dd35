/*
 * Starts firmware checks by one of two routes: a simple command posted through ztDevWrap, or a
 * remote-test session opened on the facade. autoCheckFtpUpgrade records the route in m_bFtp and
 * upgradeDev follows it later, so without that first call the operator's check takes the simple
 * command. A session handle belongs to the caller, who gives it back through closeSession.
 */
#include "ztupgrade.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"

#include <QJsonDocument>

namespace {

constexpr int kStatusRequest = 890;
constexpr int kUpgradeCheck = 615;
constexpr unsigned kFtpUpgradeInfo = 626;

// The FTP upgrade information is a remote test whose answer goes to the device.
void* startFtpQuery(devBase* facade, QObject* receiver)
{
    _ZTRemote_Test_ test;
    test.type = kFtpUpgradeInfo;
    test.json = QStringLiteral("{}");
    test.receiver = receiver;
    return facade->remoteTestStart(test);
}

// The check of online upgrades is a status request the device answers with
// its version report.
void askVersionReport(devBase* facade, QObject* receiver)
{
    // getDevWrap gives null once the application object is gone, and the request is then dropped
    // without an event. Otherwise the receiver gets event 1029 with 615 as its first value.
    if (ztDevWrap* wrap = ztDevWrap::getDevWrap())
        wrap->postSimpleMsgToDev(int(facade->vendor()), facade->deviceHandle(), kStatusRequest, kUpgradeCheck,
                                 receiver);
}

} // namespace

void* ztUpgrade::autoCheckFtpUpgrade(DeviceIteminfo* device)
{
    if (!device || !device->m_pParamWrap)
        return nullptr;
    m_bBackground = true;
    devBase* facade = device->facade();
    // HTTP wins when a device supports both ways. This branch returns null even after a request
    // was posted, as there is no session to close.
    if (device->m_pParamWrap->isSupportHttpUpgrade()) {
        m_bFtp = false;
        if (facade && device->m_IsHttps == 2)
            askVersionReport(facade, device);
        return nullptr;
    }
    if (device->m_pParamWrap->isSupportFtpUpgrade() && facade) {
        m_bFtp = true;
        return startFtpQuery(facade, device);
    }
    return nullptr;
}

void ztUpgrade::upgradeDev(devBase* facade, void** session)
{
    // An HTTP API device makes its own check, so neither the facade nor the session is touched.
    if (m_pOwner && m_pOwner->m_IsHttps != 2) {
        m_pOwner->checkUpgradeDevice();
        return;
    }
    if (!facade)
        return;
    if (!m_bFtp) {
        askVersionReport(facade, m_pOwner);
        return;
    }
    // The old session has to be closed before the new handle overwrites it, or nothing could stop
    // it any more.
    closeSession(facade, session);
    void* started = startFtpQuery(facade, m_pOwner);
    if (session)
        *session = started;
}

void ztUpgrade::closeSession(devBase* facade, void** session)
{
    if (!session || !*session)
        return;
    // Without a facade there is nothing to stop the session on, so the handle is only cleared.
    // Clearing it also makes a second call do nothing.
    if (facade)
        facade->remoteTestStop(*session);
    *session = nullptr;
}

QJsonObject ztUpgrade::createData(const QString& reportText)
{
    const QJsonObject report = QJsonDocument::fromJson(reportText.toUtf8()).object();
    QJsonObject data;
    data.insert(QStringLiteral("NewFtpUpgradeFile"), report.value(QStringLiteral("status")).toInt(0));
    QJsonObject notice;
    notice.insert(QStringLiteral("msgType"), QStringLiteral("getFtpUpgradeInfo"));
    notice.insert(QStringLiteral("data"), data);
    return notice;
}

int ztUpgrade::analysisData(const QJsonObject& notice)
{
    // The -1 lets a caller tell another kind of notice from an upgrade notice whose status is 0.
    if (notice.value(QStringLiteral("msgType")).toString() != QLatin1String("getFtpUpgradeInfo"))
        return -1;
    return notice.value(QStringLiteral("data")).toObject().value(QStringLiteral("NewFtpUpgradeFile")).toInt(0);
}
