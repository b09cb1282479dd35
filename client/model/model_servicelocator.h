// The service registry (least form until the registry is built): the holders
// that start-up and shutdown use, created in the three steps start-up drives
// (user services before login, services after login, then their loading,
// which here ends at once by posting the services-ready event 1039 to the
// main window).
#pragma once

#include <QObject>

class DevMsgDistributor;
class DeviceIteminfo;
class Model_MsgHelper;
class QWidget;
class ZTAppSettings;
class ZTEquipmentModel;
class ZTLocalAlarmRecordFileInfoTable;
class ZTLocalManualRecordFileInfoTable;
class ZTStyleSheet;
class ZTCurUserRight;
class ZTDevForCMSLogins;
class ZTLogTimer;
class ZTUser;
class ZtSplashScreen;
class ztAccountTableModel;
class ztTreeModel;

class Model_ServiceLocator : public QObject
{
    Q_OBJECT
public:
    explicit Model_ServiceLocator(QObject* parent = nullptr);
    ~Model_ServiceLocator() override;

    // The plain event posted to the main window once the services are loaded.
    static constexpr int kServicesReadyEvent = 1039;

    static Model_ServiceLocator* m_pthis;
    // 0 after an account login, 1 after a device login.
    static int zt_nLoginType;
    // Set by the title bar's log-out: no close question, a restart at the end.
    static bool s_simpleLogout;

    // Schema repair of "base" as one blocking job on its worker, inside one
    // transaction: the remembered logins, then the user rights.
    static void repairDB();
    static void createUserServices();
    static void initUserServices();
    static void createServices();
    static void initServices();

    static ZTAppSettings* getSettings();
    static ztAccountTableModel* getUsers();
    static ZTUser* getCurUser();
    // Makes a copy of the user the current one (null: none) and rebuilds the
    // current user's rights for it.
    static void setCurUser(ZTUser* user);
    static ZTCurUserRight* getCurUserRight();
    // The remembered device logins, loaded by createUserServices.
    static ZTDevForCMSLogins* getDevForCMSLogins();
    // The keeping-time timer of the logs, made by createUserServices.
    static ZTLogTimer* getTimer();
    // The group and channel tree, made on first use.
    static ztTreeModel* getGroupModel();
    static void setMainWnd(QWidget* w);
    static QWidget* getMainWnd();
    static ZtSplashScreen* getStartSplashScreen();
    static ZTEquipmentModel* getDevicesModel();
    // The device objects of device-login mode: reSetDevLogin makes the two
    // if they do not exist; getDevForDevLogin gives the first that exists.
    static void reSetDevLogin();
    static DeviceIteminfo* getDevForDevLogin();
    static ZTStyleSheet* getWidgetStyleSheet();
    static DevMsgDistributor* getMsgDistributor();
    // Created on first use, kept for the life of the process.
    static Model_MsgHelper* getMsgHelper();
    static ZTLocalManualRecordFileInfoTable* getManualRecordFile();
    static ZTLocalAlarmRecordFileInfoTable* getAlarmRecordFile();
};
