// The operations of the tree nodes that ask the registry, the device list,
// the tree or the live windows: they live in the client library, so the
// node library stays free of them.
#include "ztchanneldata.h"
#include "ztdebuglog.h"
#include "ztgroupdata.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztcuruserright.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztshellhost.h"
#include "zttreemodel.h"

#include <QDateTime>
#include <QDebug>

// Under a direct device login the one logged-in device answers for every channel; otherwise
// m_deviceId is looked up in the device list. Callers must expect null.
DeviceIteminfo* ztChannelData::getDevice() const
{
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return Model_ServiceLocator::getDevForDevLogin();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    return devices ? devices->getDevItemByID(m_deviceId) : nullptr;
}

ztGroupData* ztChannelData::getGroup() const
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    return tree ? tree->getGroupByGrpID(m_groupId) : nullptr;
}

namespace {

// The filter rule that ztChannelData calls through s_viewRule. View 4 depends on the user's
// recording-schedule right, other views on the face support of the channel's group; a missing
// rights object or group hides the channel.
bool registryViewRule(const ztChannelData* channel, int rexType)
{
    if (rexType == 4) {
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        return rights && rights->isPermissionChannelLocalRecordSchedule(const_cast<ztChannelData*>(channel));
    }
    const ztGroupData* group = channel->getGroup();
    return group && group->m_bFaceSupport;
}

// The pointer is zero before any dynamic initialisation, so this holds
// whatever order the libraries start in.
const bool s_viewRuleSet = (ztChannelData::s_viewRule = &registryViewRule, true);

} // namespace

QString ztChannelData::getDeviceName() const
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* d = devices ? devices->getDevItemByID(m_deviceId) : nullptr;
    return d ? d->m_Name : QString();
}

// which selects the search: 0 the day's, 1 the month's, 2 both. The handles are cleared after
// stopping so that a second call does not stop them again; without a facade they are kept.
void ztChannelData::stopRemoteRecordSearch(devBase* facade, int which)
{
    if (!facade)
        return;
    if (which == 0 || which == 2) {
        if (m_recordDayId)
            facade->stopRecordSearch(m_recordDayId);
        m_recordDayId = nullptr;
    }
    if (which == 1 || which == 2) {
        if (m_recordMonId)
            facade->stopRecordSearch(m_recordMonId);
        m_recordMonId = nullptr;
    }
}

// Moves the preview status on when the device's state changes. For example, event 2 turns status 2
// into 3 and starts the loss delay; a following event 0 stops m_timer, sets 1 and emits
// videoState(false).
void ztChannelData::syncStatusWithDevice(int event)
{
    switch (event) {
    case 0: {
        int status = m_nPreviewStatus;
        ZTShellHost* host = ZTShellHost::instance();
        // A channel at 0 that a window still shows live is handled like one at 3, so that it too
        // emits videoState(false).
        if (status == 0 && host && host->channelShownLive(this)) {
            qCDebug(ztDebugLog) << "ch:" << m_name << " set to CH_OFFLINE_ON_PLAYING line: " << 197;
            status = 3;
        }
        if (status == 3 || status == 6) {
            m_timer.stop();
            m_nPreviewStatus = 1;
            // Status 2 is left untouched by event 0; the other values end at 1.
            emit videoState(false);
        } else if (status != 2) {
            m_nPreviewStatus = 1;
        }
        break;
    }
    case 1:
        qCDebug(ztDebugLog) << "syncStatusWithDevice" << "ch:" << m_name << "logout and set to offline: " << m_nPreviewStatus;
        m_nPreviewStatus = 0;
        m_alarmList.clear();
        break;
    case 2:
        // Only 2 and 5 get the delay, any other status drops to 0 directly. Event 1, the logout,
        // goes to 0 without a delay.
        if (m_nPreviewStatus == 2 || m_nPreviewStatus == 5) {
            m_nPreviewStatus = 3;
            startLossDelay();
        } else {
            qCDebug(ztDebugLog) << "syncStatusWithDevice" << "ch:" << m_name << "before set to offline: " << m_nPreviewStatus;
            m_nPreviewStatus = 0;
        }
        m_alarmList.clear();
        break;
    case 3:
        // The old status must be tested before 6 overwrites it, as it decides whether the delay
        // starts.
        if (m_nPreviewStatus == 1 || m_nPreviewStatus == 2)
            startLossDelay();
        m_nPreviewStatus = 6;
        break;
    default:
        // An unknown event leaves before the icon signal, since nothing has changed.
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType == 1)
        emit updateListItemIcon(int(m_chNo));
}

void ztChannelData::setPreviewStatus(int status, bool refresh)
{
    qCDebug(ztDebugLog) << "setPreviewStatus channel name:" << m_name << "ChNO:" << m_chNo << "m_nPreviewStatus:" << status
             << "update:" << (refresh ? "true" : "false") << "addr:" << static_cast<void*>(this);
    m_nPreviewStatus = status;
    // Under a device login the list icon is updated whatever refresh says; the flag matters only
    // for the shared tree.
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        emit updateListItemIcon(int(m_chNo));
        return;
    }
    if (refresh)
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->updateItemIcon(this);
}

void ztChannelData::synChnAndRecordStatus(int offline, int recordState)
{
    // Going offline resets the record state and ends here, without switchAlarmStatus or a
    // forwarded alarm.
    if (offline != 0) {
        m_bOnline = false;
        m_nRecordState = 0;
        return;
    }
    m_bOnline = true;
    m_nRecordState = recordState;
    emit switchAlarmStatus();

    DeviceIteminfo* device = getDevice();
    const ZTDevParamWrap* wrap = device ? device->m_pParamWrap : nullptr;
    const ChnStatusInfo* st = wrap ? wrap->channelStatus(int(m_chNo)) : nullptr;
    if (!st)
        return;
    // Raised on every state push while it is active, as the device reports it.
    if (recordState != 18 && st->smartAlarm != 2)
        return;
    const DateTime now = Model_ServiceLocator::getDateTime(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    DevMsgDistributor* alarms = Model_ServiceLocator::getMsgDistributor();
    // The alarm goes out only if the setting allows forwarding and a distributor exists.
    if (Model_ServiceLocator::getSettings()->m_bSmartAlarmForward && alarms)
        alarms->distributeAlarm(device, 16, m_chNo, 1, now);
}
