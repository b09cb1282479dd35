// The host of the device objects: their calls into the tree, the device
// list, the alarm distributor and the P2P server owner of this process.
#include "deviceobjecthost.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "widget_playback.h"
#include "ztchanneldata.h"
#include "ztdoublecheckpross.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "ztappsettings.h"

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
    DeviceEditionSwitches editionSwitches() const override
    {
        const ZTAppSettings* s = ZTAppSettings::instance();
        DeviceEditionSwitches e;
        e.relayStreamLimit = s->editionRelayStreamLimit;
        e.pirAltBit = s->editionPirAltBit;
        e.noStreamChoiceModel = s->noStreamChoiceModel.value();
        return e;
    }
    bool isFactoryPassword(const QString& password) const override
    {
        const ZTAppSettings* s = ZTAppSettings::instance();
        if (s->m_bFactoryPasswordEdition && password == s->factoryPassword.value())
            return true;
        return (s->m_bEmptyPasswordEdition || s->m_bEmptyPasswordEdition2) && password.isEmpty();
    }
};

} // namespace

DeviceObjectHost* registryDeviceHost()
{
    static RegistryDeviceHost host;
    return &host;
}
