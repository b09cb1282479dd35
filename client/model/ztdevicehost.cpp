// The host of the device objects: their calls into the tree, the device
// list, the alarm distributor and the P2P server owner of this process.
#include "deviceobjecthost.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "dialog_alarm.h"
#include "model_msghelper.h"
#include "ztappsettings.h"
#include "ztchannelalarmconfigtable.h"
#include "ztchannelrighttable.h"
#include "ztdatabase.h"
#include "ztgroupchtable.h"
#include "ztlog.h"
#include "ztwindbase.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "widget_playback.h"
#include "ztchanneldata.h"
#include "ztdoublecheckpross.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

namespace {

class RegistryDeviceHost : public DeviceObjectHost
{
public:
    int loginMode() const override { return Model_ServiceLocator::zt_nLoginType; }

    void setGroupFlags(quint64 groupId, bool httpApi, bool singleCamera) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            if (ztGroupData* g = t->getGroupByGrpID(groupId)) {
                g->m_bAIAnalysis = httpApi;
                g->m_bSingleChannel = singleCamera;
            }
    }
    void updateChStates(DeviceIteminfo* d, int channel, bool perChannel, int kind) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            t->updateChStates(d, channel, perChannel, kind);
    }
    void updateChStatesForRealDev(DeviceIteminfo* d, int channel, bool perChannel) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            t->updateChStatesForRealDev(d, channel, perChannel);
    }
    void updateGrpIconStatusForDev(DeviceIteminfo* d) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            t->updateGrpIconStatusForDev(d);
    }
    void openPreviewForChLogin(DeviceIteminfo* d) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            t->openPreviewForChLogin(d);
    }
    void getChsForDev(quint64 deviceId, QList<ztChannelData*>& out, int channel) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            t->getChsForDev(deviceId, out, channel);
    }
    void channelLoggedOut(ztChannelData* c, devBase* facade) override
    {
        c->stopRemoteRecordSearch(facade, 2);
        auto* main = qobject_cast<MainWindow*>(Model_ServiceLocator::getMainWnd());
        if (!main)
            return;
        if (auto* page = qobject_cast<Widget_Playback*>(main->isPageExist(QStringLiteral("Remote_PlayBack"))))
            page->searchRecFilesByMonth(c);
    }
    void connectResetLogin(DeviceIteminfo* d) override
    {
        ztDoublecheckPross* owner = ztDoublecheckPross::existing();
        if (!owner)
            return;
        QObject::disconnect(owner, &ztDoublecheckPross::sendResetLoginP2PSig, d, &DeviceIteminfo::ResetLoginDev);
        QObject::connect(owner, &ztDoublecheckPross::sendResetLoginP2PSig, d, &DeviceIteminfo::ResetLoginDev);
    }
    void setChannelState(ztChannelData* c, int sync, int status, int recordState) override
    {
        if (sync >= 0)
            c->syncStatusWithDevice(sync);
        c->synChnAndRecordStatus(status, recordState);
    }
    quint64 channelNumber(const ztChannelData* c) const override { return quint64(c->m_chNo); }
    void sendDevConnectStatus(qint64 id) override
    {
        if (ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel())
            m->sendDevConnectStatus(quint64(id));
    }
    void setDeviceInfo() override
    {
        if (ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel())
            m->SetDeviceInfo(0);
    }
    void openOnvifSearchTime() override
    {
        if (ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel())
            m->OpenOnvifSearchTime();
    }
    void distributeAlarm(DeviceIteminfo* d, int code, quint64 channel, int on, uint64_t time) override
    {
        if (DevMsgDistributor* a = Model_ServiceLocator::getMsgDistributor())
            a->distributeAlarm(d, code, channel, on, time);
    }
    void insertJsonAlarmData(DeviceIteminfo* d, const char* text, int length) override
    {
        if (DevMsgDistributor* a = Model_ServiceLocator::getMsgDistributor())
            a->insertJsonAlarmData(d, text, length);
    }
    void updatePreviewDrawPic(DeviceIteminfo* d, int code, quint64 channel, int on, uint64_t time) override
    {
        if (DevMsgDistributor* a = Model_ServiceLocator::getMsgDistributor())
            a->updatePreviewDrawPic(d, code, channel, on, time);
    }
    void videoLossRsp(DeviceIteminfo* d, int channel, bool lost) override
    {
        if (DevMsgDistributor* a = Model_ServiceLocator::getMsgDistributor())
            a->videoLossRsp(d, channel, lost);
    }
    void distributeHDDAlarm(DeviceIteminfo* d, int code, int state, uint64_t time) override
    {
        if (DevMsgDistributor* a = Model_ServiceLocator::getMsgDistributor())
            a->distributeHDDAlarm(d, code, state, time);
    }
    void deviceException(DeviceIteminfo* d, const QString& timeText, const QDateTime& logTime,
                         const QString& detail) override
    {
        if (Model_ServiceLocator::zt_nLoginType != 0 || !ZTWindBase::Alarmdialog)
            return;
        ZTWindBase::Alarmdialog->show();
        ZTWindBase::Alarmdialog->inSertAlarmList(EagerAlarm{timeText, d->m_Name, LoadStringFromID(71), detail});
        if (ZTLog* log = ZTLog::instance())
            log->addAlarmLog_dev(d, ZTAlarmLog::Alarm_Device, logTime, detail);
    }
    QString text(int number) const override { return LoadStringFromID(number); }
    void showMessage(const QString& text) override { Msg() << text; }
    int liveDefaultStream() const override
    {
        ZTAppSettings* s = Model_ServiceLocator::getSettings();
        return s ? s->liveDefaultStream.value() : 1;
    }
    QMap<quint64, bool> updateChannels(quint64 deviceId, int count) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            return t->updateChannels(deviceId, count);
        return {};
    }
    void addChannels(const QList<ztChannelData*>& channels, QObject* receiver) override
    {
        ztgroupChTable().addChannels(channels, receiver);
    }
    void modChannels(const QList<ztChannelData*>& channels, QObject* receiver) override
    {
        ztgroupChTable().modChannels(channels, receiver);
    }
    void newChannelsStored(DeviceIteminfo*, const QList<ztChannelData*>& channels) override
    {
        QList<ztChannelData*> stored;
        ztTreeModel* t = Model_ServiceLocator::getGroupModel();
        for (ztChannelData* c : channels) {
            if (t && c->m_id != 0 && t->addChannel(c, false))
                stored << c;
            else
                delete c; // not stored, or no group to hold it: nobody owns it
        }
        if (stored.isEmpty())
            return;
        ZTChannelRightTable().InsertForAddChannels(stored, nullptr);
        DataBaseWrap* alarm = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
        if (!alarm)
            return;
        alarm->postSqlexec([stored](ztDataBase* db) {
            const bool began = ztDataBase::beginTransaction(db);
            ZTChannelAlarmConfigTable::addAlarmConfig(db, stored);
            if (began)
                ztDataBase::commitTransaction(db);
        });
    }
};

} // namespace

DeviceObjectHost* registryDeviceHost()
{
    static RegistryDeviceHost host;
    return &host;
}
