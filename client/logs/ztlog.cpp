#include "ztlog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztalarmlogtable.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztgroupdata.h"
#include "ztlogtimer.h"
#include "ztlogtypeinfo.h"
#include "ztoperationlogtable.h"
#include "ztsystemlogtable.h"
#include "zttreemodel.h"
#include "ztuser.h"

#include <QMutex>
#include <QTimer>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QMutex g_instanceLock;
ZTLog* g_instance = nullptr;
bool g_gone = false;

qint64 currentUserId()
{
    const ZTUser* u = Model_ServiceLocator::getCurUser();
    return u ? u->ID : 0;
}

QString groupNameOf(quint64 id)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const ztGroupData* g = tree ? tree->getGroupByGrpID(id) : nullptr;
    return g ? g->itemName() : QString();
}

bool deviceLoginMode()
{
    return Model_ServiceLocator::zt_nLoginType != 0;
}

} // namespace

// Destroys the facade at process exit; later calls of instance() get null.
struct ZTLogReaper {
    ~ZTLogReaper()
    {
        QMutexLocker l(&g_instanceLock);
        delete g_instance;
        g_instance = nullptr;
        g_gone = true;
    }
};
static ZTLogReaper s_reaper;

ZTLog* ZTLog::instance()
{
    QMutexLocker l(&g_instanceLock);
    if (!g_instance && !g_gone)
        g_instance = new ZTLog;
    return g_instance;
}

// --- alarm logs --------------------------------------------------------------

ztBatchedSql ZTLog::chAlarm(int alarmType, ztChannelData* channel, QDateTime time)
{
    static const int subOf[] = {3, 5, 4, -1, -1, 8, 9, 10, 11, 4, 12, 13, 14, 7, 6};
    if (!channel || alarmType < 0 || alarmType >= int(sizeof subOf / sizeof subOf[0]) || subOf[alarmType] < 0)
        return {};
    ZTAlarmLog log;
    log.userId = currentUserId();
    log.groupId = channel->m_groupId;
    log.groupDeviceId = channel->m_deviceId;
    log.groupChannelId = channel->m_id;
    log.happenTime = time.toString(kTimeFormat);
    log.subType = ZTAlarmLog::AlarmSubType(subOf[alarmType]);
    log.content = quint32(log.subType);
    log.logLevel = ZTLogBaseClass::ChannelLevel;
    return ZTAlarmLogTable::getAddStr(log);
}

ztBatchedSql ZTLog::devAlarm(DeviceIteminfo* device, int subType, int level, QDateTime time, int value)
{
    if (!device)
        return {};
    ZTAlarmLog log;
    log.userId = currentUserId();
    log.groupId = device->m_GroupID;
    log.groupDeviceId = quint64(device->m_ID);
    log.happenTime = time.toString(kTimeFormat);
    log.subType = ZTAlarmLog::AlarmSubType(quint8(subType));
    log.content = quint32(value);
    log.logLevel = ZTLogBaseClass::LogLevel(level);
    return ZTAlarmLogTable::getAddStr(log);
}

void ZTLog::addAlarmLog_dev(DeviceIteminfo* device, ZTAlarmLog::AlarmSubType subType, QDateTime time, QString content)
{
    if (!device)
        return;
    ZTAlarmLog log;
    log.userId = currentUserId();
    log.groupId = device->m_GroupID;
    log.happenTime = time.toString(kTimeFormat);
    log.subType = subType;
    log.content = quint32(subType);
    log.logLevel = ZTLogBaseClass::GroupLevel;
    log.comment = content;
    ZTAlarmLogTable().addAlarmLog(log);
}

// --- operation logs ----------------------------------------------------------

void ZTLog::autoAssignment(ZTOperationLog& log, int subType, int manner)
{
    const ZTUser* u = Model_ServiceLocator::getCurUser();
    log.userId = u ? u->ID : -1;
    log.userName = u ? u->Name : QString();
    log.happenTime = ZtClock::now().toString(kTimeFormat);
    log.subType = ZTOperationLog::OperationSubType(quint8(subType));
    log.manner = ZTOperationLog::OperationManner(manner);
}

void ZTLog::autoAssignmentForDev(ZTOperationLog& log, DeviceIteminfo* device)
{
    log.deviceName = device->m_Name;
    log.groupId = qint64(device->m_GroupID);
    log.groupName = groupNameOf(device->m_GroupID);
}

void ZTLog::autoAssignmentForGrp(ZTOperationLog& log, ztGroupData* group)
{
    log.groupId = qint64(group->m_id);
    log.groupName = group->itemName();
}

void ZTLog::autoAssignmentForCh(ZTOperationLog& log, ztChannelData* channel)
{
    log.groupId = qint64(channel->m_groupId);
    log.groupName = groupNameOf(channel->m_groupId);
    log.groupDeviceId = qint64(channel->m_deviceId);
    log.groupChannelId = qint64(channel->m_id);
    log.channelName = channel->itemName();
}

void ZTLog::addOperationLog_internal(int subType, int manner, int level)
{
    if (deviceLoginMode())
        return;
    ZTOperationLog log;
    autoAssignment(log, subType, manner);
    ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::LogLevel(level));
}

void ZTLog::addOperationLog_internalForDev(DeviceIteminfo* device, int subType, int manner, int level)
{
    if (deviceLoginMode() || !device)
        return;
    ZTOperationLog log;
    autoAssignment(log, subType, manner);
    autoAssignmentForDev(log, device);
    ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::LogLevel(level));
}

void ZTLog::addOperationLog_internalForGrp(ztGroupData* group, int subType, int manner, int level)
{
    if (deviceLoginMode() || !group)
        return;
    ZTOperationLog log;
    autoAssignment(log, subType, manner);
    autoAssignmentForGrp(log, group);
    ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::LogLevel(level));
}

void ZTLog::addOperationLog_internalForCh(ztChannelData* channel, int subType, int manner, int level)
{
    if (deviceLoginMode() || !channel)
        return;
    ZTOperationLog log;
    autoAssignment(log, subType, manner);
    autoAssignmentForCh(log, channel);
    ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::LogLevel(level));
}

void ZTLog::AddDeviceOperation(DeviceIteminfo* d) { addOperationLog_internalForDev(d, 1, 0, 1); }
void ZTLog::ModifyDeviceOperation(DeviceIteminfo* d) { addOperationLog_internalForDev(d, 1, 2, 1); }
void ZTLog::DelDeviceOperation(DeviceIteminfo* d) { addOperationLog_internalForDev(d, 1, 1, 1); }
void ZTLog::SetDeviceParameter(DeviceIteminfo* d) { addOperationLog_internalForDev(d, 4, 5, 1); }
void ZTLog::AddGroupOperation(ztGroupData* g) { addOperationLog_internalForGrp(g, 2, 0, 2); }
void ZTLog::ModifyGroupOperation(ztGroupData* g) { addOperationLog_internalForGrp(g, 2, 2, 2); }
void ZTLog::DelGroupOperation(ztGroupData* g) { addOperationLog_internalForGrp(g, 2, 1, 2); }
void ZTLog::AddGroupChannelOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 3, 0, 5); }
void ZTLog::ModifyGroupChannelOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 3, 2, 5); }
void ZTLog::DelGroupChannelOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 3, 1, 5); }
void ZTLog::StartNetworkPreviewOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 5, 3, 5); }
void ZTLog::StopNetworkPreviewOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 5, 4, 5); }
void ZTLog::PtzCtr(ztChannelData* c) { addOperationLog_internalForCh(c, 6, 5, 5); }
void ZTLog::SetCameraParameter(ztChannelData* c) { addOperationLog_internalForCh(c, 7, 5, 5); }
void ZTLog::StartRemotePlaybackOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 8, 3, 5); }
void ZTLog::StopRemotePlaybackOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 8, 4, 5); }
void ZTLog::StartLocalPlaybackOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 9, 3, 5); }
void ZTLog::StopLocalPlaybackOperation(ztChannelData* c) { addOperationLog_internalForCh(c, 9, 4, 5); }

// --- system logs -------------------------------------------------------------

void ZTLog::addSystemLog_internal(int subType, const QString& content)
{
    if (deviceLoginMode())
        return;
    ZTSystemLog log;
    log.userId = currentUserId();
    log.happenTime = ZtClock::now().toString(kTimeFormat);
    log.subType = ZTSystemLog::SystemSubType(quint8(subType));
    log.content = quint32(subType);
    if (!content.isEmpty())
        log.comment = content;
    ZTSystemLogTable().addSystemLog(log);
}

void ZTLog::UserLogin() { addSystemLog_internal(1, QString()); }
void ZTLog::UserLogoff() { addSystemLog_internal(2, QString()); }
void ZTLog::Lock() { addSystemLog_internal(3, QString()); }
void ZTLog::Unlock() { addSystemLog_internal(4, QString()); }

bool ZTLog::LogSearchOperation()
{
    addSystemLog_internal(5, QString());
    return true;
}

void ZTLog::LogBackupOperation() { addSystemLog_internal(6, QString()); }

void ZTLog::AddUserAccountOperation(QString userName)
{
    addSystemLog_internal(7, LoadStringFromID(710) + QStringLiteral(": ") + userName);
}

void ZTLog::ModifyUserAccountOperation(QString userName)
{
    addSystemLog_internal(7, LoadStringFromID(712) + QStringLiteral(": ") + userName);
}

void ZTLog::DelUserAccountOperation(QString userName)
{
    addSystemLog_internal(7, LoadStringFromID(711) + QStringLiteral(": ") + userName);
}

// --- the log page ------------------------------------------------------------

namespace {
const QList<ZTLogTypeInfo::Entry>* catalogueOf(int mainType)
{
    ZTLogTypeInfo* info = ZTLogTypeInfo::getInstance();
    switch (mainType) {
    case 0: return &info->alarmList();
    case 1: return &info->operationList();
    case 2: return &info->systemList();
    default: return nullptr;
    }
}
} // namespace

QStringList ZTLog::getLogSubTypeList(int mainType)
{
    QStringList texts;
    if (const QList<ZTLogTypeInfo::Entry>* list = catalogueOf(mainType))
        for (const ZTLogTypeInfo::Entry& e : *list)
            texts << e.second;
    return texts;
}

void ZTLog::getLogs(ZTUser* user, QList<ztChannelData*>& channels, bool deletedChannels, int subTypeIndex,
                    QDateTime start, QDateTime end, int mainType, QObject* receiver)
{
    const QList<ZTLogTypeInfo::Entry>* list = catalogueOf(mainType);
    if (!list || subTypeIndex < 0 || subTypeIndex >= list->size())
        return;
    const int sub = list->at(subTypeIndex).first;
    switch (mainType) {
    case 0:
        ZTAlarmLogTable().getAlarmLogs(user, channels, deletedChannels, ZTAlarmLog::AlarmSubType(sub), start, end,
                                       receiver);
        break;
    case 1:
        ZTOperationLogTable().getOperationLogs(user, channels, ZTOperationLog::OperationSubType(sub), start, end,
                                               receiver);
        break;
    case 2:
        ZTSystemLogTable().getSystemLogs(user, ZTSystemLog::SystemSubType(sub), start, end, receiver);
        break;
    }
}

// --- keeping time ------------------------------------------------------------

int ZTLog::getDaysFromIndex(int index)
{
    switch (index) {
    case 1: return 15;
    case 2: return 30;
    default: return 7;
    }
}

void ZTLog::deleteLogsByTime(QDateTime cutoff)
{
    ZTAlarmLogTable().deleteAlarmLogsByTime(cutoff);
    ZTOperationLogTable().deleteOperationLogsByTime(cutoff);
    ZTSystemLogTable().deleteSystemLogsByTime(cutoff);
}

void ZTLog::delLogsAndSetLogTimer()
{
    const int index = ZTAppSettings::instance()->logKeepingTime.value();
    // Today and the days before it that are kept survive.
    QDateTime cutoff = ZtClock::now().addDays(-(getDaysFromIndex(index) - 1));
    cutoff.setTime(QTime(0, 0));
    deleteLogsByTime(cutoff);

    const QDateTime now = ZtClock::now();
    QDateTime midnight = now.addDays(1);
    midnight.setTime(QTime(0, 0));
    const qint64 ms = now.secsTo(midnight) * 1000;
    if (ZTLogTimer* t = Model_ServiceLocator::getTimer())
        t->timer()->start(int(qBound<qint64>(1, ms, 86400000)));
}
