// The host of the device objects: their calls into the tree, the device
// list, the alarm distributor and the P2P server owner of this process.
#include "deviceobjecthost.h"

#include <QCoreApplication>
#include <QPointer>

#include "cxmllanguage.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "alarmdownloadrec.h"
#include "devmsgdistributor.h"
#include "faceID/hub/faceoperateobj.h"
#include "ztpicoperateobj.h"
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
#include "ztdevevents.h"
#include "ztdoublecheckpross.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "ztappsettings.h"
#include "waitingdialog.h"
#include "sound/alarmsoundplayer.h"
#include "ztdeviceupdatewidget.h"

namespace {

ztChannelData* channelCopy(const ztChannelData* c)
{
    auto* copy = new ztChannelData(nullptr);
    copy->m_id = c->m_id;
    copy->m_name = c->m_name;
    copy->m_groupId = c->m_groupId;
    copy->m_deviceId = c->m_deviceId;
    copy->m_chNo = c->m_chNo;
    copy->m_streamType = c->m_streamType;
    copy->m_nShape = c->m_nShape;
    return copy;
}

// The answer of a job that stored copies of a device's new channels: the
// device may be gone by then (deleted while its channels were being
// stored), so the new ids and the answer reach it only while it lives.
class StoredChannelsRelay : public QObject
{
public:
    StoredChannelsRelay(QObject* target, const QList<ztChannelData*>& originals, const QList<ztChannelData*>& copies)
        : QObject(QCoreApplication::instance()), m_target(target), m_originals(originals), m_copies(copies)
    {
    }
    ~StoredChannelsRelay() override { qDeleteAll(m_copies); }

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() == QEvent::Type(DevEvent_GroupChannelTable) && m_target) {
            for (int i = 0; i < m_originals.size() && i < m_copies.size(); ++i)
                m_originals.at(i)->m_id = m_copies.at(i)->m_id;
            auto* d = static_cast<QDataBaseEvent*>(e);
            QCoreApplication::postEvent(m_target, new QDataBaseEvent(DevEvent_GroupChannelTable, d->GetCode(),
                                                                     d->GetResult(), d->GetText(), m_target.data()));
        }
        deleteLater();
    }

private:
    QPointer<QObject> m_target;        // the originals live as long as it
    QList<ztChannelData*> m_originals;
    QList<ztChannelData*> m_copies;
};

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
        // A channel of a device that went is no longer chosen for remote
        // playback: its check clears and it leaves the playback list.
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->setData(tree->getModelIndex(c), 0, 373);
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
        // Connection losses and returns go to the process-wide distributor,
        // which also runs before the services exist.
        DevMsgDistributor* a = code == 17 ? DevMsgDistributor::getmsgDistributor()
                                          : Model_ServiceLocator::getMsgDistributor();
        if (a)
            a->distributeAlarm(d, code, channel, on, time);
    }
    void insertJsonAlarmData(DeviceIteminfo* d, const char* text, int length) override
    {
        if (DevMsgDistributor* a = DevMsgDistributor::getmsgDistributor())
            a->insertJsonAlarmData(d, text, length);
    }
    DeviceEditionSwitches editionSwitches() const override
    {
        const ZTAppSettings* s = ZTAppSettings::instance();
        DeviceEditionSwitches e;
        e.relayStreamLimit = s->editionRelayStreamLimit;
        e.pirAltBit = s->editionPirAltBit;
        e.noStreamChoiceModel = s->noStreamChoiceModel.value();
        e.relayNotice = s->m_bFactoryPasswordEdition;
        e.channelKeys = s->editionChannelKeys;
        for (const QString& model : {s->mainStreamModel1.value(), s->mainStreamModel2.value()})
            if (!model.isEmpty())
                e.mainStreamModels << model;
        return e;
    }
    bool isFactoryPassword(const QString& password) const override
    {
        const ZTAppSettings* s = ZTAppSettings::instance();
        if (s->m_bFactoryPasswordEdition && password == s->factoryPassword.value())
            return true;
        return (s->m_bEmptyPasswordEdition || s->m_bEmptyPasswordEdition2) && password.isEmpty();
    }
    void updatePreviewDrawPic(DeviceIteminfo* d, int code, quint64 channel, int on, uint64_t time) override
    {
        if (DevMsgDistributor* a = DevMsgDistributor::getmsgDistributor())
            a->updatePreviewDrawPic(d, code, channel, on, time);
    }
    void videoLossRsp(DeviceIteminfo* d, int channel, bool lost) override
    {
        DevMsgDistributor::videoLossRsp(d, channel, lost);
    }
    void distributeHDDAlarm(DeviceIteminfo* d, int code, int state, uint64_t time) override
    {
        if (DevMsgDistributor* a = DevMsgDistributor::getmsgDistributor())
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
        ZTAppSettings* s = ZTAppSettings::instance();
        if (s && s->editionDeviceExceptionSound) {
            // The page that sets sound files has no row for this one: an
            // empty text is the item's own file.
            QString file = s->soundDeviceException.value();
            if (file.isEmpty())
                file = s->soundDeviceException.defaultValue();
            playAlarmSoundFile(file);
        }
    }
    QObject* newFaceHub(DeviceIteminfo* d) override { return new FaceOperateObj(d); }
    QObject* sharedFaceHub() override { return Model_ServiceLocator::getFaceOperateObj(); }
    QObject* picOperateObj() override { return Model_ServiceLocator::getPicOperateObj(); }
    void getFaceGroupInfo(DeviceIteminfo* d, const QString& msgId, int index) override
    {
        if (FaceOperateObj* hub = Model_ServiceLocator::getFaceOperateObj())
            hub->getGroupInfo(d, msgId, index);
    }
    bool faceFunctionsOn() const override
    {
        return ZTAppSettings::instance()->m_bAIEdition;
    }
    void faceHubReply(QObject* hub, const QJsonObject& reply, DeviceIteminfo* d, int result, bool fromHttp) override
    {
        if (auto* face = qobject_cast<FaceOperateObj*>(hub))
            face->analyseMsgid(reply, d, result, fromHttp);
    }
    void connectFaceAlarm(DeviceIteminfo* device) override
    {
        if (Model_MsgHelper* helper = Model_ServiceLocator::getMsgHelper())
            QObject::connect(device, &DeviceIteminfo::supportFaceAlarm, helper, &Model_MsgHelper::supportFaceAlarmResp,
                             Qt::UniqueConnection);
    }
    void configurationChanged() override
    {
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            emit tree->UpdataConfig();
    }
    void stopAlarmRecordForLogout(DeviceIteminfo* d) override
    {
        // Gone at process exit.
        if (alarmDownloadRec* downloads = alarmDownloadRec::getAlarmDownLoad())
            downloads->StopAlarmRecordForLogout(d);
    }
    DeviceIteminfo* deviceWithP2PId(const QString& p2pId, const DeviceIteminfo* except) override
    {
        if (ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel())
            for (DeviceIteminfo* d : m->devices())
                if (d != except && d->m_P2PID == p2pId)
                    return d;
        return nullptr;
    }
    void alarmPopupEntry(const QString& time, const QString& device, const QString& kind,
                         const QString& detail) override
    {
        if (!ZTWindBase::Alarmdialog)
            return;
        ZTWindBase::Alarmdialog->show();
        ZTWindBase::Alarmdialog->inSertAlarmList(EagerAlarm{time, device, kind, detail});
    }
    QString text(int number) const override { return LoadStringFromID(number); }
    void showMessage(const QString& text, MessageKind kind) override
    {
        Msg().show(text, Model_MsgHelper::Kind(int(kind)));
    }
    int liveDefaultStream() const override
    {
        ZTAppSettings* s = Model_ServiceLocator::getSettings();
        return s ? s->liveDefaultStream.value() : 1;
    }
    WaitingDialog* newWaitingDialog(QWidget* parent) override
    {
        auto* dialog = new WaitingDialog(parent, 1);
        dialog->Start();
        return dialog;
    }
    void execWaitingDialog(WaitingDialog* dialog) override { dialog->exec(); }
    void deleteWaitingDialog(WaitingDialog* dialog) override
    {
        dialog->setParent(nullptr);
        dialog->Stop();
        delete dialog;
    }
    void connectUpgradeDialog(DeviceIteminfo* device) override
    {
        QObject::connect(device, &DeviceIteminfo::upgradeDialogRequested, device,
                         [device](bool ftpMode, const QStringList& labels, const QString& info, bool offersUpgrade) {
                             showDeviceUpgradeDialog(device, ftpMode, labels, info, offersUpgrade);
                         });
    }
    bool synchronizeChannelNames() const override
    {
        ZTAppSettings* s = Model_ServiceLocator::getSettings();
        return s && s->synchronize.value();
    }
    void setListViewChannelName(const QList<ztChannelData*>& channels) override
    {
        const ZTAppSettings* s = ZTAppSettings::instance();
        if (s->isVanticEdition() || s->isAltLookEdition())
            return;
        if (auto* main = qobject_cast<MainWindow*>(Model_ServiceLocator::getMainWnd()))
            main->SetListViewChannelName(channels);
    }
    QMap<quint64, bool> updateChannels(quint64 deviceId, int count) override
    {
        if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
            return t->updateChannels(deviceId, count);
        return {};
    }
    void addChannels(const QList<ztChannelData*>& channels, QObject* receiver) override
    {
        QList<ztChannelData*> copies;
        for (const ztChannelData* c : channels)
            copies << channelCopy(c);
        ztgroupChTable().addChannels(copies, new StoredChannelsRelay(receiver, channels, copies));
    }
    void modChannels(const QList<ztChannelData*>& channels, QObject*) override
    {
        // The worker writes copies: the tree may delete its nodes (a logout,
        // a smaller channel count, the end of the program) before the job runs.
        QList<ztChannelData*> copies;
        for (const ztChannelData* c : channels)
            copies << channelCopy(c);
        ztgroupChTable().modChannels(copies, nullptr);
        // Jobs of one worker run in order: the copies go once it wrote them.
        if (DataBaseWrap* base = DataBaseWrap::getSqlDB(QStringLiteral("base")))
            base->postSqlexec([copies](ztDataBase*) {
                QMetaObject::invokeMethod(qApp, [copies] { qDeleteAll(copies); }, Qt::QueuedConnection);
            });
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
        ZTChannelAlarmConfigTable::postDefaultRows(ZTChannelAlarmConfigTable::idsOf(stored));
    }
    void addDefaultAlarmConfig(const QList<ztChannelData*>& channels) override
    {
        ZTChannelAlarmConfigTable::postDefaultRows(ZTChannelAlarmConfigTable::idsOf(channels));
    }
};

} // namespace

DeviceObjectHost* registryDeviceHost()
{
    static RegistryDeviceHost host;
    return &host;
}
