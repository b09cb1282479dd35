#include "model_servicelocator.h"

#include "databasework.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "model_msghelper.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztchannelrighttable.h"
#include "ztcuruserright.h"
#include "ztdevforcmslogintable.h"
#include "ztdevforcmslogins.h"
#include "ztequipmentmodel.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlog.h"
#include "ztlogtimer.h"
#include "ztsplashscreen.h"
#include "ztstylesheet.h"
#include "zttreemodel.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSqlQuery>

Model_ServiceLocator* Model_ServiceLocator::m_pthis = nullptr;
int Model_ServiceLocator::zt_nLoginType = 0;
bool Model_ServiceLocator::s_simpleLogout = false;

namespace {
ztAccountTableModel* s_users = nullptr;
ZTUser* s_curUser = nullptr;
ZTCurUserRight* s_curUserRight = nullptr;
ZTDevForCMSLogins* s_devLogins = nullptr;
ZTLogTimer* s_logTimer = nullptr;
ztTreeModel* s_tree = nullptr;
DeviceIteminfo* s_devLogin[2] = {nullptr, nullptr};
QPointer<QWidget> s_mainWnd;
bool s_mainWndSet = false;
ZtSplashScreen* s_splash = nullptr;
ZTEquipmentModel* s_devices = nullptr;
ZTStyleSheet* s_styleSheet = nullptr;
DevMsgDistributor* s_distributor = nullptr;
ZTLocalManualRecordFileInfoTable s_manualRecords;
ZTLocalAlarmRecordFileInfoTable s_alarmRecords;
} // namespace

Model_ServiceLocator::Model_ServiceLocator(QObject* parent) : QObject(parent) {}

Model_ServiceLocator::~Model_ServiceLocator()
{
    if (m_pthis == this)
        m_pthis = nullptr;
    // The style sheet holder is a child of the registry object.
    if (s_styleSheet && s_styleSheet->parent() == this)
        s_styleSheet = nullptr;
}

void Model_ServiceLocator::repairDB()
{
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        // The probes of the repairs fail on purpose: their own query keeps
        // them out of the transaction's failure mark.
        QSqlQuery q(db->getDB());
        ZTDevForCMSLoginTable::repairDevLoginTable(&q);
        ZTUserTable::repairUserReghtsTable(&q);
        if (begun)
            ztDataBase::commitTransaction(db);
    });
}

void Model_ServiceLocator::createUserServices()
{
    ZTLog::instance();
    if (!s_users)
        s_users = new ztAccountTableModel;
    ZTChannelRightTable::setNewRightsReceiver(&ZTCurUserRight::postRightsForChannel);
    if (!s_devLogins)
        s_devLogins = new ZTDevForCMSLogins(nullptr);
    if (!s_logTimer)
        s_logTimer = new ZTLogTimer(nullptr);
    getMsgHelper();
    if (!s_styleSheet)
        s_styleSheet = new ZTStyleSheet(m_pthis);
}

void Model_ServiceLocator::initUserServices()
{
    if (s_users)
        s_users->InitData();
}

void Model_ServiceLocator::createServices()
{
    if (!s_devices)
        s_devices = new ZTEquipmentModel;
    if (!s_distributor)
        s_distributor = new DevMsgDistributor;
    if (!s_splash)
        s_splash = new ZtSplashScreen(nullptr);
}

void Model_ServiceLocator::initServices()
{
    // Nothing to load yet: the services are ready at once.
    if (s_mainWnd)
        QCoreApplication::postEvent(s_mainWnd, new QEvent(QEvent::Type(kServicesReadyEvent)));
}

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
    if (user && user == s_curUser)
        return;
    delete s_curUserRight;
    s_curUserRight = nullptr;
    ZTUser* old = s_curUser;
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
    if (!s_tree)
        s_tree = new ztTreeModel;
    return s_tree;
}

void Model_ServiceLocator::setMainWnd(QWidget* w)
{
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

ZTEquipmentModel* Model_ServiceLocator::getDevicesModel()
{
    if (!s_devices)
        s_devices = new ZTEquipmentModel;
    return s_devices;
}

void Model_ServiceLocator::reSetDevLogin()
{
    for (DeviceIteminfo*& d : s_devLogin)
        if (!d)
            d = new DeviceIteminfo(false, nullptr);
}

DeviceIteminfo* Model_ServiceLocator::getDevForDevLogin()
{
    return s_devLogin[0] ? s_devLogin[0] : s_devLogin[1];
}

ZTStyleSheet* Model_ServiceLocator::getWidgetStyleSheet()
{
    return s_styleSheet;
}

DevMsgDistributor* Model_ServiceLocator::getMsgDistributor()
{
    return s_distributor;
}

Model_MsgHelper* Model_ServiceLocator::getMsgHelper()
{
    static Model_MsgHelper* helper = new Model_MsgHelper;
    return helper;
}

ZTLocalManualRecordFileInfoTable* Model_ServiceLocator::getManualRecordFile()
{
    return &s_manualRecords;
}

ZTLocalAlarmRecordFileInfoTable* Model_ServiceLocator::getAlarmRecordFile()
{
    return &s_alarmRecords;
}
