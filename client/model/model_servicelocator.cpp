/*
 * Creates the client's shared services, hands them out through static getters and steps the
 * start-up through its table reads. The holders live at file level, so the getters need no
 * registry object; those that create nothing give null until the matching create step has run.
 * createServices() has to come before initServices(), whose reads are answered in customEvent(),
 * and the last answer leads to finishLoading(). Services made with m_pthis as parent are deleted
 * along with it, and the destructor clears their holders so that a later registry builds new ones.
 */
#include "model_servicelocator.h"

#include "databasework.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "faceoperateobj.h"
#include "ztpicoperateobj.h"
#include "ztcruiseplans.h"
#include "model_msghelper.h"
#include "ztaccounttablemodel.h"
#include "ztattendanceconfigtable.h"
#include "ztattendanceschema.h"
#include "ztattentdancescenetable.h"
#include "globalarg.h"
#include "ztappsettings.h"
#include "ztapplytodevicemodel.h"
#include "ztrepeatvisitorstablemodel.h"
#include "ztchannelalarm.h"
#include "ztchannelalarmconfigtable.h"
#include "ztchanneldata.h"
#include "ztchannelrighttable.h"
#include "ztcuruserright.h"
#include "ztdelgroupchannel.h"
#include "ztdeltreemodel.h"
#include "ztdevevents.h"
#include "ztdevforcmslogintable.h"
#include "ztdevforcmslogins.h"
#include "ztemapobjecttable.h"
#include "ztemapsmodel.h"
#include "ztemaptable.h"
#include "ztequipmentmodel.h"
#include "ztequipmenttable.h"
#include "ztgroupdata.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfosmng.h"
#include "ztlocaltreemodel.h"
#include "localrecordschedulemodelmng.h"
#include "ztlog.h"
#include "ztlogtimer.h"
#include "ztpersonmanagementmodel.h"
#include "ztshellhost.h"
#include "ztstylesheet.h"
#include "zttreemodel.h"
#include "zttreeviewtable.h"
#include "ztuser.h"
#include "ztusertable.h"
#include "ztdebuglog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>

// The constructor does not set this; its creator has to, before the create steps run, because they
// pass it as the parent of what they make.
Model_ServiceLocator* Model_ServiceLocator::m_pthis = nullptr;
// A reference, not a copy: a write through either name is seen through both.
int& Model_ServiceLocator::zt_nLoginType = GlobalArg::s_loginType;
bool Model_ServiceLocator::s_simpleLogout = false;
bool Model_ServiceLocator::s_IsGetPersonnelManagement = false;
QList<ztChannelData*> Model_ServiceLocator::m_chLs;

namespace {
ZTLogTimer* s_logTimer = nullptr;
ztAccountTableModel* s_users = nullptr;
ZTDevForCMSLogins* s_devLogins = nullptr;
DeviceIteminfo* s_devLogin[2] = {nullptr, nullptr};
ZTStyleSheet* s_styleSheet = nullptr;
ZTEquipmentModel* s_devices = nullptr;
ztTreeModel* s_tree = nullptr;
DevMsgDistributor* s_distributor = nullptr;
ztChannelAlarm* s_channelAlarm = nullptr;
FaceOperateObj* s_faceHub = nullptr;
ZTApplyToDeviceModel* s_applyToDevices = nullptr;
ZTRepeatVisitorsTableModel* s_repeatVisitorsTable = nullptr;
ZTPicOperateObj* s_picObj = nullptr;
ZTCruisePlans* s_cruisePlans = nullptr;
ZTEMapsModel* s_emaps = nullptr;
ZtSplashScreen* s_splash = nullptr;
ZTUser* s_curUser = nullptr;
ZTCurUserRight* s_curUserRight = nullptr;
// Turns null by itself when the window is destroyed, so finishLoading() can test it after the
// window has gone.
QPointer<QWidget> s_mainWnd;
bool s_mainWndSet = false;
QString s_playbackVideoPath;
// These two are objects, not pointers: they exist without a create step, and callers must not
// delete the addresses the getters give out.
ZTLocalManualRecordFileInfoTable s_manualRecords;
ZTLocalAlarmRecordFileInfoTable s_alarmRecords;
ZTLocalRecordFileInfosMng* s_localRecFiles = nullptr;
localrecordscheduleModelMng* s_localRecSchMng = nullptr;
ztLocalTreeModel* s_localTree = nullptr;
ztDelTreeModel* s_delLocalTree = nullptr;
ztDelTreeModel* s_delLogTree = nullptr;
ztAttendanceConfigTable* s_attendanceRules = nullptr;
ztAttentdanceSceneTable* s_attendanceScenes = nullptr;
ZTPersonManagementModel* s_personModel = nullptr;
// The loading chain ends once.
bool s_loadingDone = false;

// Clears a holder whose object the registry owns: the registry's children
// go with it.
template <class T>
void forgetChild(T*& holder, QObject* registry)
{
    // The parent test spares an object made while m_pthis was null, as getFaceOperateObj() can do.
    // The registry does not delete such an object, so its holder has to stay valid.
    if (holder && static_cast<QObject*>(holder)->parent() == registry)
        holder = nullptr;
}
} // namespace

Model_ServiceLocator::Model_ServiceLocator(QObject* parent) : QObject(parent)
{
    ZTShellHost* host = ZTShellHost::instance();
    DeviceIteminfo::s_host = host ? host->deviceObjectHost() : nullptr;
}

Model_ServiceLocator::~Model_ServiceLocator()
{
    // Another registry may have taken the place already; its pointer is left alone.
    if (m_pthis == this)
        m_pthis = nullptr;
    // The children are still alive here, as QObject's own destructor deletes them after this body.
    // That is why parent() can still be asked, and why the getters already give null while the
    // children are going.
    forgetChild(s_logTimer, this);
    forgetChild(s_users, this);
    forgetChild(s_devLogins, this);
    forgetChild(s_devLogin[0], this);
    forgetChild(s_devLogin[1], this);
    forgetChild(s_styleSheet, this);
    forgetChild(s_distributor, this);
    forgetChild(s_channelAlarm, this);
    forgetChild(s_faceHub, this);
    forgetChild(s_applyToDevices, this);
    forgetChild(s_repeatVisitorsTable, this);
    forgetChild(s_picObj, this);
    forgetChild(s_cruisePlans, this);
    forgetChild(s_emaps, this);
    forgetChild(s_localRecFiles, this);
    forgetChild(s_localRecSchMng, this);
    forgetChild(s_localTree, this);
    forgetChild(s_personModel, this);
    forgetChild(s_attendanceRules, this);
    forgetChild(s_attendanceScenes, this);
    // The tree's nodes ask for the device list while they go: the tree first.
    if (s_tree && static_cast<QObject*>(s_tree)->parent() == this) {
        // The holder is cleared before the delete, so code running during the tree's destruction
        // gets null from getGroupModel() while getDevicesModel() still answers.
        ztTreeModel* tree = s_tree;
        s_tree = nullptr;
        delete tree;
    }
    if (s_devices && s_devices->parent() == this) {
        ZTEquipmentModel* devices = s_devices;
        s_devices = nullptr;
        delete devices;
    }
    // The deleted-channel trees outlive the pages; a registry made again
    // (fresh databases) reads them again.
    QSet<ztChannelData*> channels(m_chLs.begin(), m_chLs.end());
    auto drop = [&channels](ztDelTreeModel*& m) {
        if (!m)
            return;
        for (ztChannelData* c : m->channels())
            channels.insert(c);
        delete m;
        // Both holders must be null again, or initServices() would skip the read of the deleted
        // channels for the next registry.
        m = nullptr;
    };
    drop(s_delLocalTree);
    drop(s_delLogTree);
    m_chLs.clear();
    qDeleteAll(channels);
    s_loadingDone = false;
}

void Model_ServiceLocator::repairDB()
{
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        // The repairs run even when no transaction could be begun; the commit below is then left
        // out, as there is nothing of this job's to close.
        const bool begun = ztDataBase::beginTransaction(db);
        // The probes of the repairs fail on purpose: their own query keeps
        // them out of the transaction's failure mark.
        QSqlQuery q(db->getDB());
        ZTEmapTable::createMissingTables(&q);
        ZTEmapObjectTable::repairEmapObjTable(&q);
        ZTEquipmentTable::repairDeviceColumns(&q);
        ZTEquipmentTable::repairDelChannelTable(&q);
        ZTDevForCMSLoginTable::repairDevLoginTable(&q);
        ZTUserTable::repairUserReghtsTable(&q);
        ZTTreeViewTable::repairTreeTables(&q);
        ztAttendanceSchema::createMissingTables(&q);
        if (begun)
            ztDataBase::commitTransaction(db);
    });
    // The linkage tables came after the first "Alarm" files were made.
    DataBaseWrap* alarm = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
    // The file is only touched when its worker is running. Unlike the job on "base", this one
    // opens no transaction.
    if (alarm->isDataThreadWork())
        alarm->sendSqlexec([](ztDataBase* db) {
            if (!db || !db->isOpen())
                return;
            QSqlQuery q(db->getDB());
            ZTChannelAlarmConfigTable::repairTables(&q);
        });
}

void Model_ServiceLocator::createUserServices()
{
    ZTLog::instance();
    // The null tests here and in createServices() make a repeated call harmless to existing
    // services: only empty holders are filled, for example after the registry was made again.
    if (!s_logTimer)
        s_logTimer = new ZTLogTimer(m_pthis);
    if (!s_users)
        s_users = new ztAccountTableModel(m_pthis);
    ZTChannelRightTable::setNewRightsReceiver(&ZTCurUserRight::postRightsForChannel);
    if (!s_devLogins)
        s_devLogins = new ZTDevForCMSLogins(m_pthis);
    for (DeviceIteminfo*& d : s_devLogin)
        if (!d)
            d = new DeviceIteminfo(false, m_pthis);
    getMsgHelper();
    if (!s_styleSheet)
        s_styleSheet = new ZTStyleSheet(m_pthis);
    if (!s_personModel)
        s_personModel = new ZTPersonManagementModel(m_pthis);
}

void Model_ServiceLocator::initUserServices()
{
    if (s_users)
        s_users->InitData();
}

void Model_ServiceLocator::createServices()
{
    // Type 0 is the account login. With type 1 the device list, tree, tours, local recording
    // services, maps and local tree are not made here, so code that uses their holders has to
    // expect null.
    if (zt_nLoginType == 0) {
        if (!s_devices)
            s_devices = new ZTEquipmentModel(m_pthis);
        if (!s_tree)
            s_tree = new ztTreeModel(m_pthis);
    }
    if (!s_channelAlarm)
        s_channelAlarm = new ztChannelAlarm(m_pthis);
    if (!s_distributor)
        s_distributor = new DevMsgDistributor(m_pthis);
    if (!s_faceHub)
        s_faceHub = new FaceOperateObj(m_pthis);
    if (!s_picObj)
        s_picObj = new ZTPicOperateObj(m_pthis);
    if (zt_nLoginType == 0 && !s_cruisePlans)
        s_cruisePlans = new ZTCruisePlans(m_pthis);
    if (zt_nLoginType == 0 && !s_localRecFiles)
        s_localRecFiles = new ZTLocalRecordFileInfosMng(m_pthis);
    if (zt_nLoginType == 0 && !s_localRecSchMng)
        s_localRecSchMng = new localrecordscheduleModelMng(m_pthis);
    if (zt_nLoginType == 0 && !s_emaps)
        s_emaps = new ZTEMapsModel(m_pthis);
    if (zt_nLoginType == 0 && !s_localTree)
        s_localTree = new ztLocalTreeModel(m_pthis);
    // The attendance stores read their rules once, from the running "base";
    // they go with the registry, so a registry over other files reads those.
    if (!s_attendanceRules)
        s_attendanceRules = new ztAttendanceConfigTable(m_pthis);
    if (!s_attendanceScenes)
        s_attendanceScenes = new ztAttentdanceSceneTable(m_pthis);
    buildIcons(1, 16);
    buildIcons(17, 31);
    // The splash screen comes from the shell host and gets no parent here; the destructor leaves
    // its holder as it is, so a second registry keeps using the same one.
    if (!s_splash) {
        ZTShellHost* host = ZTShellHost::instance();
        s_splash = host ? host->newStartSplashScreen() : nullptr;
    }
}

void Model_ServiceLocator::initServices()
{
    // Lets finishLoading() do its work once more for this round of loading.
    s_loadingDone = false;
    // The linkage first: the alarms of the devices logged in next look it up.
    if (s_channelAlarm && ztChannelAlarm::entries().isEmpty())
        s_channelAlarm->readAlarmConfig();
    // The registry is handed over as the receiver: the finished reads of devices and groups come
    // back to customEvent().
    if (s_devices)
        s_devices->InitData(m_pthis);
    if (s_tree)
        s_tree->InitData(m_pthis);
    // One read serves both trees. It fills no tree here; they are built when the answer arrives
    // with code 5.
    if (!s_delLocalTree && !s_delLogTree)
        ZTDelGroupChannel::getChannel(m_chLs, m_pthis, 0, 0);
}

ztAttendanceConfigTable* Model_ServiceLocator::getAttentanceConfigData()
{
    return s_attendanceRules;
}

ztAttentdanceSceneTable* Model_ServiceLocator::getAttentanceSceneData()
{
    return s_attendanceScenes;
}

ZTPersonManagementModel* Model_ServiceLocator::getPersonModel()
{
    return s_personModel;
}

ztLocalTreeModel* Model_ServiceLocator::getLocalTreeModel()
{
    return s_localTree;
}

ztDelTreeModel* Model_ServiceLocator::getDelLocalTreeModel()
{
    return s_delLocalTree;
}

ztDelTreeModel* Model_ServiceLocator::getDelLogTreeModel()
{
    return s_delLogTree;
}

bool Model_ServiceLocator::setDelChannel()
{
    // Both trees are tested before either is touched, so they cannot end up showing different
    // lists.
    if (!s_delLocalTree || !s_delLogTree)
        return false;
    s_delLocalTree->updatatree(m_chLs);
    s_delLogTree->updatatree(m_chLs);
    return true;
}

// Sorts database results by table and operation code. Code 5 counts only for the deleted channels
// and code 3 for the loading steps; other events are dropped. Each step tests its holder, since a
// service may not exist in the current login mode.
void Model_ServiceLocator::customEvent(QEvent* event)
{
    auto* e = dynamic_cast<QDataBaseEvent*>(event);
    if (!e)
        return;
    const int type = int(event->type());
    const int op = e->GetCode();
    if (type == DevEvent_DelGroupChannelTable && op == 5) {
        qCDebug(ztDebugLog) << "loading step" << type;
        ZTDelGroupChannel::copyToGuiThread(m_chLs);
        // Made without a parent, which is why the destructor deletes the two trees by hand. A tree
        // that already exists is kept and does not take the new list here; setDelChannel() does
        // that.
        if (!s_delLocalTree)
            s_delLocalTree = new ztDelTreeModel(m_chLs, nullptr);
        if (!s_delLogTree)
            s_delLogTree = new ztDelTreeModel(m_chLs, nullptr);
        return;
    }
    if (op != 3)
        return;
    switch (type) {
    case DevEvent_DeviceTable:
        qCDebug(ztDebugLog) << "loading step" << type;
        if (s_devices)
            s_devices->InitListParam();
        break;
    case DevEvent_GroupTable:
        qCDebug(ztDebugLog) << "loading step" << type;
        if (s_tree)
            s_tree->copyGroupData(s_tree->groups(), true);
        break;
    case DevEvent_GroupChannelTable: {
        qCDebug(ztDebugLog) << "loading step" << type;
        QElapsedTimer t;
        t.start();
        // This has to come first: the linkage rows below are worked out from the tree's channel
        // keys, and the schedules are later matched to the tree's channels.
        if (s_tree)
            s_tree->copyChannelData();
        qCDebug(ztDebugLog) << "DB_OPERT_CHANNEL copy :" << t.elapsed();
        // Channels of an older file, or of a start cut short, get their
        // linkage rows, or they could never be linked.
        if (s_tree)
            ZTChannelAlarmConfigTable::postMissingRows(s_tree->getmChannel().keys());
        // The channels are in the tree: their schedules can be handed over
        // (event 1046).
        if (s_localRecSchMng)
            s_localRecSchMng->init(m_pthis);
        // The maps and then their objects come next (1049, 1050); without an
        // e-map model (device login) the start goes on now.
        if (s_emaps)
            s_emaps->init(this);
        else
            finishLoading();
        break;
    }
    case DevEvent_EmapTable:
        qCDebug(ztDebugLog) << "loading step" << type;
        if (s_emaps)
            s_emaps->createList();
        break;
    case DevEvent_LocalRecordSchedule:
        qCDebug(ztDebugLog) << "loading step" << type;
        if (s_localRecSchMng) {
            // The tree takes the schedules before the signal goes out, so a receiver that looks at
            // the tree finds them there. The signal is sent without a tree too. This step does not
            // lead to finishLoading(), so the start does not wait for schedules.
            if (s_tree) {
                s_tree->initTreeForRecordStategyIDs(s_localRecSchMng->schedules());
                s_tree->addAlarmManualTreeForRecordStategy(s_localRecSchMng->alarmManualSchedules());
            }
            emit localRecordSchedulesLoaded(s_localRecSchMng->schedules(), s_localRecSchMng->alarmManualSchedules());
        }
        break;
    case DevEvent_EmapObjectTable:
        qCDebug(ztDebugLog) << "loading step" << type;
        if (s_emaps)
            s_emaps->initChMap();
        // Called even without a map model; the guard in finishLoading() decides whether anything
        // is left to do.
        finishLoading();
        break;
    default:
        break;
    }
}

void Model_ServiceLocator::finishLoading()
{
    QWidget* main = s_mainWnd.data();
    ZTShellHost* host = ZTShellHost::instance();
    // Without a main window, or with one the host does not recognise, this returns with the flag
    // still clear, so a later call can finish the start.
    if (!main || !host || !host->isMainWindow(main) || s_loadingDone)
        return;
    // Set before the work, so that a call arriving while the live page opens turns back at the
    // test above.
    s_loadingDone = true;
    QElapsedTimer t;
    t.start();
    host->openLivePage(main);
    qCDebug(ztDebugLog) << "view :" << t.elapsed();
    if (s_devices)
        s_devices->LoginAllDevice();
    if (s_tree)
        s_tree->initModel();
    qCDebug(ztDebugLog) << "222view :" << t.elapsed();
    // Posted, not sent: the window handles it once control is back in its event loop, after this
    // function has finished. Qt owns and deletes the event.
    QCoreApplication::postEvent(main, new QEvent(QEvent::Type(kServicesReadyEvent)));
}

// --- holders ------------------------------------------------------------------

ZTAppSettings* Model_ServiceLocator::getSettings()
{
    return ZTAppSettings::instance();
}

ztAccountTableModel* Model_ServiceLocator::getUsers()
{
    return s_users;
}

ZTUser* Model_ServiceLocator::getCurUser()
{
    return s_curUser;
}

void Model_ServiceLocator::setCurUser(ZTUser* user)
{
    // Handing in the current object itself changes nothing and does not rebuild the rights. Null
    // passes this test and clears both the user and the rights.
    if (user && user == s_curUser)
        return;
    // The rights were built on the old user object, so they go before it. Until the end of this
    // function getCurUserRight() gives null.
    delete s_curUserRight;
    s_curUserRight = nullptr;
    ZTUser* old = s_curUser;
    // The copy is taken while the old user still exists; the caller keeps ownership of what was
    // passed in.
    s_curUser = user ? new ZTUser(*user) : nullptr;
    // A sub user's row of the accounts model is the current user object.
    if (s_users)
        s_users->curUserReplaced(old);
    delete old;
    if (s_curUser)
        s_curUserRight = new ZTCurUserRight(s_curUser);
}

ZTCurUserRight* Model_ServiceLocator::getCurUserRight()
{
    return s_curUserRight;
}

ZTDevForCMSLogins* Model_ServiceLocator::getDevForCMSLogins()
{
    return s_devLogins;
}

ZTLogTimer* Model_ServiceLocator::getTimer()
{
    return s_logTimer;
}

ztTreeModel* Model_ServiceLocator::getGroupModel()
{
    return s_tree;
}

ZTEquipmentModel* Model_ServiceLocator::getDevicesModel()
{
    return s_devices;
}

void Model_ServiceLocator::setMainWnd(QWidget* w)
{
    // The first call decides, whatever it passes: later calls are ignored, even after the window
    // has been destroyed.
    if (s_mainWndSet)
        return;
    s_mainWndSet = true;
    s_mainWnd = w;
}

QWidget* Model_ServiceLocator::getMainWnd()
{
    return s_mainWnd;
}

ZtSplashScreen* Model_ServiceLocator::getStartSplashScreen()
{
    return s_splash;
}

void Model_ServiceLocator::reSetDevLogin()
{
    // Fills the gaps left by delDevLogin(); a device object that still exists keeps its state and
    // its address.
    for (DeviceIteminfo*& d : s_devLogin)
        if (!d)
            d = new DeviceIteminfo(false, m_pthis);
}

DeviceIteminfo* Model_ServiceLocator::getDevForDevLogin()
{
    // Falls back to the second object when the first was deleted, so the result can be the same
    // one getDevForDevLoginEx() gives.
    return s_devLogin[0] ? s_devLogin[0] : s_devLogin[1];
}

DeviceIteminfo* Model_ServiceLocator::getDevForDevLoginEx()
{
    return s_devLogin[1];
}

void Model_ServiceLocator::delDevLogin(bool second)
{
    // A reference to the slot, so that clearing it below empties the holder and not a local copy.
    DeviceIteminfo*& d = s_devLogin[second ? 1 : 0];
    if (!d)
        return;
    // The log-out needs the living object, so it comes before the delete. Pointers fetched earlier
    // from the getters are invalid afterwards.
    d->logout();
    delete d;
    d = nullptr;
}

ZTStyleSheet* Model_ServiceLocator::getWidgetStyleSheet()
{
    return s_styleSheet;
}

DevMsgDistributor* Model_ServiceLocator::getMsgDistributor()
{
    return s_distributor;
}

FaceOperateObj* Model_ServiceLocator::getFaceOperateObj()
{
    // Made on the first call, by whoever asks first (the disk cache may ask
    // before the services exist); the registry keeps it when there is one.
    if (!s_faceHub)
        s_faceHub = new FaceOperateObj(m_pthis);
    return s_faceHub;
}

void Model_ServiceLocator::dropCruisePlans()
{
    // Deleting a child also takes it out of its parent's list, so the registry will not delete it
    // again. The null holder is what makes createServices() build a new one.
    delete s_cruisePlans;
    s_cruisePlans = nullptr;
}

ZTCruisePlans* Model_ServiceLocator::getCruisePlans()
{
    return s_cruisePlans;
}

ZTApplyToDeviceModel* Model_ServiceLocator::getApplyToDeviceModel()
{
    // Made on demand with the registry as parent: once the registry has gone, the holder is null
    // and the next call makes a fresh model.
    if (!s_applyToDevices)
        s_applyToDevices = new ZTApplyToDeviceModel(m_pthis);
    return s_applyToDevices;
}

ZTRepeatVisitorsTableModel* Model_ServiceLocator::getZTRepeatVisitorsTableModel()
{
    if (!s_repeatVisitorsTable)
        s_repeatVisitorsTable = new ZTRepeatVisitorsTableModel(m_pthis);
    return s_repeatVisitorsTable;
}

ZTPicOperateObj* Model_ServiceLocator::getPicOperateObj()
{
    return s_picObj;
}

Model_MsgHelper* Model_ServiceLocator::getMsgHelper()
{
    return &Msg();
}

ZTLocalManualRecordFileInfoTable* Model_ServiceLocator::getManualRecordFile()
{
    return &s_manualRecords;
}

ZTLocalAlarmRecordFileInfoTable* Model_ServiceLocator::getAlarmRecordFile()
{
    return &s_alarmRecords;
}

ZTLocalRecordFileInfosMng* Model_ServiceLocator::getLocalRecFiles()
{
    return s_localRecFiles;
}

ZTEMapsModel* Model_ServiceLocator::getEmapmodel()
{
    return s_emaps;
}

localrecordscheduleModelMng* Model_ServiceLocator::getLocalRecSchMng()
{
    return s_localRecSchMng;
}

QString Model_ServiceLocator::getPlaybackVideoPath()
{
    return s_playbackVideoPath;
}

void Model_ServiceLocator::setPlaybackVideoPath(const QString& path)
{
    s_playbackVideoPath = path;
}
