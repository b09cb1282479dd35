// The service registry: the process-wide holders of the client's shared
// models and services, created in three steps (before login, after login,
// on first use) and never replaced. After an account login it drives the
// loading chain: each finished table read comes back as a database-result
// event and starts the next step, ending with the live page, the logins of
// all devices, the tree and event 1039 to the main window.
//
// Services whose subsystem is not there yet keep a null holder.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class DevMsgDistributor;
class FaceOperateObj;
class ZTPicOperateObj;
class DeviceIteminfo;
class MainWindow;
class Model_MsgHelper;
class QWidget;
class ZTAppSettings;
class ZTApplyToDeviceModel;
class ZTRepeatVisitorsTableModel;
class ZTAttendanceDetailTableModel;
class ZTAttendanceTableModel;
class ZTCurUserRight;
class ZTDevForCMSLogins;
class ZTEMapsModel;
class ZTEquipmentModel;
class ZTFaceConfigDateBaseModel;
class ZTFaceModelConfiguration;
class ZTFaceConfigModel;
class ZTLocalAlarmRecordFileInfoTable;
class ZTLocalManualRecordFileInfoTable;
class ZTLocalRecordFileInfosMng;
class ZTLocalRecordPlan;
class localrecordscheduleModelMng;
class ZTLogTimer;
class ZTPersonManagementModel;
class ZTStyleSheet;
class ZTUser;
class ZtSplashScreen;
class ztAccountTableModel;
class ztAttendanceConfigTable;
class ztAttentdanceSceneTable;
class ztChannelData;
class ztDelTreeModel;
class ztLocalTreeModel;
class ztTreeModel;

// A date and time in 64 bits: year in bits 0-15, then month, day, hour,
// minute and second one byte each; bits 56-63 zero. No time zone.
using DateTime = uint64_t;

class ZTCruisePlans;
class Model_ServiceLocator : public QObject
{
    Q_OBJECT
public:
    explicit Model_ServiceLocator(QObject* parent = nullptr);
    ~Model_ServiceLocator() override;

    // The plain event posted to the main window once the services are loaded.
    static constexpr int kServicesReadyEvent = 1039;

    static Model_ServiceLocator* m_pthis;
    // 0 after an account login, 1 after a device login (kept with the
    // services, which read it too).
    static int& zt_nLoginType;
    // Set by the title bar's log-out: no close question, a restart at the end.
    static bool s_simpleLogout;
    // Whether the attendance personnel of the board's device have been asked
    // for since the board last picked a device: the personnel page
    // (Attendance_PersonnelManagementWidget, client/faceID/attendance),
    // which owns it, asks once and sets it; the record and calculation
    // reports ask through it only when it is clear; the live board clears
    // it when it takes a device. Kept here because the three pages share
    // it and none of them outlives the others.
    static bool s_IsGetPersonnelManagement;

    // --- the three steps and the loading
    // Schema repair of "base" as one blocking job on its worker, inside one
    // transaction.
    static void repairDB();
    static void createUserServices();
    static void initUserServices();
    static void createServices();
    static void initServices();

    // --- holders
    static ZTAppSettings* getSettings();
    static ztAccountTableModel* getUsers();
    static ZTUser* getCurUser();
    // Makes a copy of the user the current one (null: none) and rebuilds the
    // current user's rights for it.
    static void setCurUser(ZTUser* user);
    static ZTCurUserRight* getCurUserRight();
    static ZTDevForCMSLogins* getDevForCMSLogins();
    static ZTLogTimer* getTimer();
    static ztTreeModel* getGroupModel();
    static ZTEquipmentModel* getDevicesModel();
    static void setMainWnd(QWidget* w);
    static QWidget* getMainWnd();
    static ZtSplashScreen* getStartSplashScreen();
    // The device objects of device-login mode: reSetDevLogin makes those
    // that do not exist; getDevForDevLogin gives the first that exists.
    static void reSetDevLogin();
    static DeviceIteminfo* getDevForDevLogin();
    static DeviceIteminfo* getDevForDevLoginEx();
    static void delDevLogin(bool second);
    static ZTStyleSheet* getWidgetStyleSheet();
    static DevMsgDistributor* getMsgDistributor();
    static FaceOperateObj* getFaceOperateObj();
    // The library faces of the face configuration page and its face
    // database devices; made on first use, kept for the process.
    static ZTFaceConfigModel* getFaceConfigModel();
    static ZTFaceConfigDateBaseModel* getFaceConfigDataBaseModel();
    static ZTFaceModelConfiguration* getFaceConfiguration();
    static ZTPicOperateObj* getPicOperateObj();
    // The apply-to-devices table of the face dialogs, made on first use.
    static ZTApplyToDeviceModel* getApplyToDeviceModel();
    // The one visit-records model of the repeat-visitor pages, made on first use.
    static ZTRepeatVisitorsTableModel* getZTRepeatVisitorsTableModel();
    // The attendance table of the face attendance page and the board, made on
    // first use without parent, kept for the process.
    static ZTAttendanceTableModel* getAttendModel();
    // The records of one person and date for the attendance detail dialog,
    // made on first use without parent, kept for the process.
    static ZTAttendanceDetailTableModel* getAttendanceDetailModel();
    static Model_MsgHelper* getMsgHelper();
    static ZTLocalManualRecordFileInfoTable* getManualRecordFile();
    static ZTLocalAlarmRecordFileInfoTable* getAlarmRecordFile();
    // Account login only (null in device-login mode).
    static ZTEMapsModel* getEmapmodel();
    static ZTLocalRecordFileInfosMng* getLocalRecFiles();
    static localrecordscheduleModelMng* getLocalRecSchMng();
    // The attendance rules and board theme stores (made by createServices,
    // without parent, for the life of the process) and the personnel model
    // (createUserServices); null before.
    static ztAttentdanceSceneTable* getAttentanceSceneData();
    static ztAttendanceConfigTable* getAttentanceConfigData();
    static ZTPersonManagementModel* getPersonModel();
    static ZTCruisePlans* getCruisePlans();
    // Frees the tour collection; the next createServices loads it again from
    // the open "base" (tests that start on fresh databases).
    static void dropCruisePlans();
    // The groups with locally recorded channels, copied once by the local
    // playback page (account login only).
    static ztLocalTreeModel* getLocalTreeModel();
    // The trees of the channels of deleted devices (local playback, log
    // search): built when the start-up read of TDelGroupChannel is in
    // (event 1052), null before; they live as long as the process.
    static ztDelTreeModel* getDelLocalTreeModel();
    static ztDelTreeModel* getDelLogTreeModel();
    // The channels of deleted devices read at start-up, then those of the
    // device deleted last; the models show them and nothing frees them while
    // the program runs.
    static QList<ztChannelData*> m_chLs;
    // Both trees of deleted channels take m_chLs (the local playback one
    // first). False, and nothing taken, while either tree is not built yet.
    static bool setDelChannel();
    static QString getPlaybackVideoPath();
    static void setPlaybackVideoPath(const QString& path);

    // --- icons and overlay pictures (built by createServices)
    static QIcon getChIconForStatus(int status, int shape);
    static QIcon getGrpIconForStatus(int status);
    static QIcon getChIcon(bool online, int shape);
    // Red, green, gray, black, yellow, blue, white; an empty icon outside 0-6.
    static QIcon getColorIcon(int index);
    static QList<QImage> getPicList();
    static QList<QImage> getVanticPicList();
    // Icon paths of a split-screen layout 0-18; empty outside.
    static QString getViewPicPath(int index);
    static QString getViewPicPathEx(int index);
    // The resource names of every icon and picture, in build order.
    static QStringList iconResourceNames();

    // --- utilities
    static DateTime getDateTime(const QString& text);
    static QDateTime getQDateTime(DateTime value);
    static QString getChName(ztChannelData* channel);
    static int getChFactoryType(ztChannelData* channel);
    static bool isSupportVideoZoom(ztChannelData* channel);
    // 1 Hikvision, 2 Dahua, 0 others, 4 no such file.
    static int getFileFactoryType(const QString& path);
    static int getVideoMaxSize();
    static bool compareSoftVer(const QString& first, const QString& second);
    static QString getNameByID(const QString& table, qint64 id);
    static void fillDevParam(const QString& address, int port, const QString& user, const QString& password);

signals:
    // The schedule rows and the alarm-and-manual rows read at start-up, for
    // the tree's channels (event 1046); the lists stay the manager's.
    void localRecordSchedulesLoaded(QList<ZTLocalRecordPlan*> schedules, QList<ZTLocalRecordPlan*> alarmManual);

protected:
    void customEvent(QEvent* event) override;

private:
    void finishLoading();
    static void buildIcons(int firstRow, int lastRow);
};
