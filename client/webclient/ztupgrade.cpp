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

} // namespace

void* ztUpgrade::autoCheckFtpUpgrade(DeviceIteminfo* device)
{
    if (!device || !device->m_pParamWrap)
        return nullptr;
    m_bBackground = true;
    devBase* facade = device->facade();
    if (device->m_pParamWrap->isSupportHttpUpgrade()) {
        m_bFtp = false;
        if (facade && device->m_IsHttps == 2)
            if (ztDevWrap* wrap = ztDevWrap::getDevWrap())
                wrap->postSimpleMsgToDev(int(facade->vendor()), facade->deviceHandle(), kStatusRequest,
                                         kUpgradeCheck, device);
        return nullptr;
    }
    if (device->m_pParamWrap->isSupportFtpUpgrade() && facade) {
        m_bFtp = true;
        _ZTRemote_Test_ test;
        test.type = kFtpUpgradeInfo;
        test.json = QStringLiteral("{}");
        test.receiver = device;
        return facade->remoteTestStart(test);
    }
    return nullptr;
}

void ztUpgrade::closeSession(devBase* facade, void** session)
{
    if (!session || !*session)
        return;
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
    if (notice.value(QStringLiteral("msgType")).toString() != QLatin1String("getFtpUpgradeInfo"))
        return -1;
    const QJsonValue v = notice.value(QStringLiteral("data")).toObject().value(QStringLiteral("NewFtpUpgradeFile"));
    return v.isUndefined() ? -1 : v.toInt();
}
