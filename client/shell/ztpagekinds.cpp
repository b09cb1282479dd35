/*
 * Holds the table that ties a page kind to its texts, pictures, visibility test and factory, plus
 * the small functions its rows point to. Callers read the whole list through ztPageKinds() or one
 * row through ztPageKind(); both hand out the constant table itself, so pointers to rows stay
 * valid while the program runs. The tests decide only whether a tile is visible, and the factories
 * do not consult them. A factory creates its page with the main window and connects the signals
 * the two exchange; those for live view and local recording can return null instead.
 */
#include "ztpagekinds.h"

#include "cruisesetting.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "mainwindow.h"
#include "model_msghelper.h"
#include "widget_account_table.h"
#include "widget_alarmconfig.h"
#include "widget_config.h"
#include "widget_filemanagement.h"
#include "widget_localplayback.h"
#include "widget_playback.h"
#include "widget_statusbar.h"
#include "faceID/counting/ztaiscene.h"
#include "faceID/attendance/ztaisceneattendance.h"
#include "faceID/attendance/ztattendance.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "faceID/ztdataanalysis.h"
#include "ztemappage.h"
#include "ztequipmentmanagement.h"
#include "faceID/ztfaceconfig.h"
#include "faceID/search/ztfaceid.h"
#include "faceID/ztfacesearch.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordschedule.h"
#include "ztlocalsetrecpath.h"
#include "ztlogpage.h"
#include "ztpreview.h"
#include "faceID/visitors/ztrepeatvisitors.h"

#include <QMutexLocker>

namespace {

// Turns a member function of the rights class into the plain function pointer that the table's
// shown field needs, one instance per right. Null rights count as not granted, so such tiles are
// hidden when there is no rights object.
template <bool (ZTCurUserRight::*Right)() const>
bool granted(ZTCurUserRight* rights)
{
    return rights && (rights->*Right)();
}

// Hides the tile from every user, unlike a null test, which shows it to everyone. The row keeps
// its factory, so the kind can still be looked up and made by id.
bool never(ZTCurUserRight*)
{
    return false;
}

// Needs both the application setting and the user's right. The setting is read at each call, so a
// change to it shows on the home page only after the next CheckBasePermission().
bool aiSearchShown(ZTCurUserRight* rights)
{
    return ZTAppSettings::instance()->m_bAlwaysOn && granted<&ZTCurUserRight::isPermissionAISearchOP>(rights);
}

// Factory for pages that need no wiring: Page must be constructible from a MainWindow pointer
// alone, and the kind is ignored.
template <class Page>
QWidget* plain(MainWindow& w, int)
{
    return new Page(&w);
}

QWidget* livePage(MainWindow& w, int)
{
    // The limit is tested before anything is created, so a refusal leaves no half-made page
    // behind; the user sees the warning and the caller gets null.
    if (w.isBeyondPreViewNum()) {
        Msg().warning(LoadStringFromID(295));
        return nullptr;
    }
    return new ZTPreview(&w);
}

QWidget* remotePlayback(MainWindow& w, int)
{
    auto* p = new Widget_Playback(&w);
    // Qt drops a connection when either end is destroyed, so closing the page needs no disconnect.
    // The same holds for the other factories that connect.
    QObject::connect(&w, &ZTWindBase::windowBaseMove, p, &Widget_Playback::windowBaseMoveRes);
    QObject::connect(p, &Widget_Playback::smartPlayBackSig, w.statusBar(), &Widget_StatusBar::smartPalyBackResp);
    return p;
}

// Face and car recognition are one page in two modes.
QWidget* faceOrCar(MainWindow& w, int id)
{
    auto* p = new ZTFaceID(nullptr, &w);
    // The id chooses the mode: kind 5 gives true, and kind 14, the other row with this factory,
    // gives false.
    p->setFaceSearch(id == 5);
    return p;
}

// Without a recording folder the folder is asked for first.
QWidget* localRecord(MainWindow& w, int)
{
    QString dir;
    {
        // The lock covers only the read of the folder. The inner block ends it before the dialog
        // below runs its own event loop; otherwise whoever needs this mutex would wait until the
        // user closes the dialog.
        QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        dir = ztLocalDiskMng::getInstance()->getRecrodDir();
    }
    if (dir.isEmpty()) {
        auto* content = new ztLocalSetRecPath(nullptr);
        Dialog_Base dialog(content, LoadStringFromID(1181), nullptr, true, 0);
        dialog.activateWindow();
        dialog.raise();
        // Any result other than ResultType_Done counts as declined, and no page opens. After Done
        // the folder is not read again here.
        if (dialog.exec() != ResultType_Done)
            return nullptr;
    }
    return new ztLocalRecordSchedule(&w);
}

QWidget* emptyPage(MainWindow& w, int)
{
    return new QWidget(&w);
}

QWidget* attendance(MainWindow& w, int)
{
    auto* p = new ztAISceneAttendance(&w);
    QObject::connect(&w, &ZTWindBase::windowBaseMove, p, &ztAISceneAttendance::windowBaseMoveRes);
    // The page can send the user on to search or setup; the window opens those pages, so this one
    // needs no knowledge of them.
    QObject::connect(p, &ztAISceneAttendance::toSearchWidget, &w, &MainWindow::quickOpenAISearch);
    QObject::connect(p, &ztAISceneAttendance::toSetupWidget, &w, &MainWindow::quickOpenAIConfig);
    return p;
}

QWidget* aiScene(MainWindow& w, int)
{
    auto* p = new ztAIScene(&w);
    QObject::connect(&w, &ZTWindBase::windowBaseMove, p, &ztAIScene::windowBaseMoveRes);
    return p;
}

using R = ZTCurUserRight;
// Row order is the tile order on the home page, so moving a row moves its tile; ids need not
// ascend, but they and the tile names must be unique, since lookups stop at the first match. Title
// and caption can differ: System_Config has 279 on its tab and 655 on its tile. Row 17 has no
// tile, so its caption 0 and null picture go unused by the home page. A new row must fill the
// fields in the order of ZTPageKind, because the initialisers are positional.
const std::vector<ZTPageKind> kPages = {
    // id, name, tab icon, title; tile, caption, picture, operation; info; right; factory
    {0, "Mainview", "home/Header/MainViewTab", 132, "m_pBtnPreview", 647, "home/controlPanel/01_MainView", true, 657,
     nullptr, livePage},
    {1, "Remote_PlayBack", "home/Header/RemotePBTab", 216, "m_pBtnRemotePlayBack", 648, "home/controlPanel/02_RemotePB",
     true, 658, nullptr, remotePlayback},
    {2, "Local_PlayBack", "home/Header/LocalPBTab", 1148, "m_pBtnLocalPlayBack", 649, "home/controlPanel/03_LocalPB",
     true, 659, nullptr, plain<Widget_LocalPlayback>},
    {3, "Local_Log", "home/Header/LogTab", 744, "m_pBtnLocalLog", 744, "home/controlPanel/04_Log", true, 660,
     granted<&R::isPermissionLogOP>, plain<ZTLogPage>},
    {5, "Face_ID", "home/Header/HumanTab", 651, "m_pBtnFaceID", 651, "home/controlPanel/06_Face", true, 662, never,
     faceOrCar},
    {14, "Car_ID", "home/Header/CarTab", 1238, "m_pBtnCarID", 1238, "home/controlPanel/15_Car", true, 1239, never,
     faceOrCar},
    {16, "Face_Attendance", "home/Header/Attendance", 1269, "m_pFaceAttendance", 1269,
     "home/controlPanel/17_Attendance", true, 1271, granted<&R::isPermissionAttendanceOP>, attendance},
    {21, "Face_Attendance_Table", "home/Header/Attendance", 9852, "m_pFaceAttendanceTable", 9850,
     "home/controlPanel/17_Attendance", true, 9851, granted<&R::isPermissionAttendanceOP>, plain<ZTAttendance>},
    {15, "AI_Search", "home/Header/AI_Search", 1677, "m_pBtnAISearch", 1677, "home/controlPanel/19_AI_Search", true,
     1680, aiSearchShown, plain<ztFaceSearch>},
    {19, "Data_Analysis", "home/Header/Data_Analysis", 1678, "m_pDataAnalysis", 1678,
     "home/controlPanel/20_Data_Analysis", true, 1681, granted<&R::isPermissionDataAnalyzeOP>, plain<ztDataAnalysis>},
    {20, "AI_Scene", "home/Header/SceneTab", 1679, "m_pBtnScene", 1679, "home/controlPanel/21_Scene", true, 1682,
     granted<&R::isPermissionAISceneOP>, aiScene},
    {6, "Device_Management", "home/Header/DeviceTab", 919, "m_pBtnDeviceManege", 919, "home/controlPanel/07_Device",
     false, 663, granted<&R::isPermissionDevice>, plain<ZTEquipmentmanagement>},
    {7, "Alarm_Config", "home/Header/AlarmConfigTab", 652, "m_pBtnAlarmConfig", 652,
     "home/controlPanel/08_AlarmConfig", false, 664, granted<&R::isPermissionAlrmConfig>, plain<Widget_AlarmConfig>},
    {8, "Cruise_Setting", "home/Header/CruiseTab", 653, "m_pBtnCruiseSetting", 653, "home/controlPanel/09_Cruise",
     false, 665, nullptr, plain<CruiseSetting>},
    {9, "Account_Management", "home/Header/AccountTab", 654, "m_pBtnAccountManege", 654,
     "home/controlPanel/10_Account", false, 666, nullptr, plain<Widget_Account_Table>},
    {10, "Local_Record", "home/Header/RecordTab", 1152, "m_pBtnLocalRecord", 1152, "home/controlPanel/11_Record",
     false, 667, nullptr, localRecord},
    {4, "File_Management", "home/Header/FileTab", 650, "m_pBtnFileManege", 650, "home/controlPanel/05_File", false,
     661, nullptr, plain<Widget_FileManagement>},
    {11, "System_Config", "home/Header/SystemTab", 279, "m_pBtnSystemConfig", 655, "home/controlPanel/12_Config",
     false, 668, nullptr, plain<Widget_Config>},
    {12, "Intelligent_Search", "home/Header/IntelligentTab", 656, "m_pBtnIntelligentSearch", 656,
     "home/controlPanel/13_Intelligent", false, 669, never, emptyPage},
    {13, "Emap_Config", "home/Header/MapTab", 1236, "m_pBtnEmap", 1236, "home/controlPanel/14_Map", false, 1237,
     granted<&R::isPermissionEmapOP>, plain<ZTEmapPage>},
    {18, "Face_Config", "home/Header/FaceTab", 1523, "m_pBtnFaceConfig", 1523, "home/controlPanel/16_AISearch", false,
     1304, granted<&R::isPermissionAIConfigOP>, plain<ZTFaceConfig>},
    {17, "Repeat_Visitors", "home/Header/Repeat_Visitors", 1270, nullptr, 0, nullptr, false, 1276, nullptr,
     plain<ZTRepeatVisitors>},
};

} // namespace

const std::vector<ZTPageKind>& ztPageKinds()
{
    return kPages;
}

const ZTPageKind* ztPageKind(int id)
{
    // Searches by id because a kind is not an index: position 4 holds kind 5. The row belongs to
    // the table, so callers must not delete it.
    for (const ZTPageKind& k : kPages)
        if (k.id == id)
            return &k;
    return nullptr;
}
