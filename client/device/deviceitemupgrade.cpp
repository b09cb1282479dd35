// The device object's firmware upgrade: the operator's check with the busy
// dialog, the reports of the background check, the replies of the HTTP API
// and the start of the upgrade.
#include "deviceiteminfo.h"
#include "ztdebuglog.h"

#include "deviceitem_internal.h"
#include "deviceobjecthost.h"
#include "httpobj.h"
#include "ztdevbase.h"
#include "ztdevwrap.h"
#include "zttimescale.h"

#include <QDebug>
#include <QTimer>

namespace {

constexpr int kUpgradeCheckIndex = 144;
constexpr int kUpgradeStartIndex = 145;
constexpr int kFtpUpgradeType = 320;
constexpr int kOnlineUpgradeType = 361;
constexpr int kBusyDialogMs = 30000;

} // namespace

// --- the busy dialog ----------------------------------------------------------

void DeviceIteminfo::startWaitForDialg(QWidget* parent)
{
    if (m_pWaitDlg || !s_host)
        return;
    m_pWaitDlg = s_host->newWaitingDialog(parent);
    if (!m_pWaitDlg)
        return;
    if (!m_pWaitTimer) {
        m_pWaitTimer = new QTimer(this);
        m_pWaitTimer->setSingleShot(true);
        connect(m_pWaitTimer, &QTimer::timeout, this, &DeviceIteminfo::stopWaitForDialg);
    }
    m_pWaitTimer->start(int(ZtTimeScale::ms(kBusyDialogMs)));
    // A nested loop: the answer that closes it arrives inside. Nothing of
    // this object is touched afterwards (it may be gone by then).
    s_host->execWaitingDialog(m_pWaitDlg);
}

void DeviceIteminfo::stopWaitForDialg()
{
    if (!m_pWaitDlg)
        return;
    if (m_pWaitTimer)
        m_pWaitTimer->stop();
    WaitingDialog* dialog = m_pWaitDlg;
    m_pWaitDlg = nullptr;
    if (s_host)
        s_host->deleteWaitingDialog(dialog);
}

// --- the operator's check -----------------------------------------------------

bool DeviceIteminfo::ishasUpgrade()
{
    if (!m_Upgrade.m_bBackground)
        return false;
    m_Upgrade.m_bBackground = false;
    if (m_Upgrade.m_PendingReport.isEmpty())
        return false;
    if (m_Upgrade.m_bFtp)
        recvFtpUpgradeInfo(m_Upgrade.m_PendingReport);
    else
        recvUpgradeInfo(m_Upgrade.m_PendingReport);
    return true;
}

void DeviceIteminfo::upgradeDev(bool)
{
    m_Upgrade.m_bBackground = false;
    m_Upgrade.upgradeDev(m_pDev, &m_pUpgradeSession);
    if (!m_pWaitDlg)
        startWaitForDialg(nullptr);
}

void DeviceIteminfo::checkUpgradeDevice()
{
    if (m_IsHttps != 0 && m_IsHttps != 1)
        return;
    httpClient()->postAPI(QStringLiteral("/API/Maintenance/AutoUpgrade/Check"), QJsonObject(), kUpgradeCheckIndex, 20);
}

void DeviceIteminfo::ApiHttpUpgradeDevice()
{
    if (m_IsHttps != 0 && m_IsHttps != 1)
        return;
    httpClient()->postAPI(QStringLiteral("/API/Maintenance/AutoUpgrade/Set"), QJsonObject(), kUpgradeStartIndex, 20);
}

void DeviceIteminfo::upgradeDevice(bool ftpUpgrade)
{
    qCDebug(ztDebugLog) << "post.....:" << (ftpUpgrade ? "true" : "false");
    if (m_IsHttps != 2) {
        ApiHttpUpgradeDevice();
        return;
    }
    if (!m_pDev)
        return;
    if (ztDevWrap* wrap = ztDevWrap::getDevWrap())
        wrap->postSimpleMsgToDev(int(m_FactoryType), m_pDev->deviceHandle(),
                                 ftpUpgrade ? kFtpUpgradeType : kOnlineUpgradeType, 0, this);
}

// --- reports and replies ------------------------------------------------------

void DeviceIteminfo::analyzehttpUpgrade(int index, const QJsonObject& reply, int result)
{
    stopWaitForDialg();
    const QString reason = reply.value(QStringLiteral("reason")).toString();
    if (index == kUpgradeCheckIndex) {
        if (result == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
            const QJsonObject d = reply.value(QStringLiteral("data")).toObject();
            recvUpgradeInfo(QJsonObject{{"OldVersion", d.value(QStringLiteral("firm_version"))},
                                        {"NewVersion", d.value(QStringLiteral("new_version"))},
                                        {"model", d.value(QStringLiteral("device_type"))},
                                        {"message", QString()}});
        } else if (!reason.isEmpty() && s_host) {
            s_host->showMessage(reason, DeviceObjectHost::MessageKind::Error);
        }
        return;
    }
    if (index != kUpgradeStartIndex || result != 0 || !s_host)
        return;
    if (reply.value(QStringLiteral("htt_status")).toInt() == 200)
        s_host->showMessage(QStringLiteral("Upgrading,please wait"), DeviceObjectHost::MessageKind::Information);
    else if (!reason.isEmpty())
        s_host->showMessage(reason, DeviceObjectHost::MessageKind::Error);
}

void DeviceIteminfo::recvUpgradeInfo(QJsonObject report)
{
    stopWaitForDialg();
    if (deviceLoginMode()) {
        emit upgradeByDevLogin(report);
        return;
    }
    m_UpgradeState = 2;
    const QString oldVersion = report.value(QStringLiteral("OldVersion")).toString();
    const QString newVersion = report.value(QStringLiteral("NewVersion")).toString();
    const QString model = report.value(QStringLiteral("model")).toString();
    if (m_Upgrade.m_bBackground) {
        if (oldVersion != newVersion) {
            m_UpgradeState = 1;
            m_Upgrade.m_PendingReport = report;
        }
        return;
    }
    if (oldVersion == newVersion) {
        emit upgradeDialogRequested(false, QStringList(), s_host ? s_host->text(569) : QString(), true);
        return;
    }
    const QStringList labels{QStringLiteral("The current device type is %1").arg(model),
                             s_host ? s_host->text(571).arg(oldVersion) : oldVersion,
                             s_host ? s_host->text(572).arg(newVersion) : newVersion, QString()};
    emit upgradeDialogRequested(false, labels, QString(), true);
}

void DeviceIteminfo::recvFtpUpgradeInfo(QJsonObject report)
{
    // The answer of a manual check: its busy dialog goes before any dialog.
    stopWaitForDialg();
    m_UpgradeState = 2;
    const int files = ztUpgrade::analysisData(report);
    if (files != 0 && files != -1) {
        if (m_Upgrade.m_bBackground) {
            m_UpgradeState = 1;
            m_Upgrade.m_PendingReport = report;
            return;
        }
        emit upgradeDialogRequested(true, {s_host ? s_host->text(574) : QString(), QString(), QString(), QString()},
                                    QString(), true);
        return;
    }
    if (m_Upgrade.m_bBackground)
        return;
    emit upgradeDialogRequested(false, QStringList(), s_host ? s_host->text(549) : QString(), false);
}
