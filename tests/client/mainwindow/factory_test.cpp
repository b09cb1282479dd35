// The page factory: every page kind, reuse, the live-page limit and the
// prefer-main flag, the record folder before kind 10, the two shortcuts.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "mainwindow.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "titlebar.h"
#include "sstoolbutton.h"
#include "zttab.h"
#include "ztuser.h"
#include "widget_cpu.h"
#include "ztpopmenuwidget.h"
#include "ztcuruserright.h"
#include "ztdataanalysis.h"
#include "ztattendancedataanalysis.h"
#include "ztattendancerecordorcalculation.h"
#include <QStackedWidget>
#include "attendance_personnelmanagementwidget.h"
#include "ztattendancewidget.h"
#include "ztfaceconfig.h"
#include "ztfaceid.h"
#include "ztlocaldiskmng.h"
#include "ztlocalsetrecpath.h"
#include "local_record_folder.h"
#include "ztlocalrecdiskmodel.h"
#include "ztuser.h"
#include "zttab.h"
#include "ztwindbase.h"
#include "zthomepage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {
// Holds one shown main window in account login, which is login type 0. The window list in
// ZTWindBase is static and shared by all windows, so it is emptied before the window is made and
// again after it is gone; otherwise windows of an earlier test could reach the next one.
struct Main {
    MainWindow* w = nullptr;
    Main()
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTWindBase::s_preWnds.clear();
        w = new MainWindow;
        w->resize(1600, 900);
        w->show();
    }
    ~Main()
    {
        // The detached windows go first, while the main window that lists them still exists.
        for (ZTWindBase* s : w->subWindows())
            delete s;
        delete w;
        ZTWindBase::s_preWnds.clear();
    }
    // Counts the live pages with this object name. The list belongs to the class and not to one
    // window, so a second page of the same kind raises the number; a comparison adds 1 when true
    // and 0 when false.
    int count(const QString& name) const
    {
        int n = 0;
        for (QWidget* p : ZTWindBase::m_pPages)
            n += p->objectName() == name;
        return n;
    }
};

} // namespace

// Runs one window through the whole table, so the pages of earlier rows stay open while later ones
// are made. Each row is opened twice: the first call has to build the page and its tab, the second
// has to find them again.
TEST(PageFactory, EveryKindOpensOnePageWithItsNameAndTab)
{
    // The title is a text id for LoadStringFromID and the icon a bare file name. Row 1 therefore
    // expects the text 216 and icon paths ending in /home/Header/RemotePBTab.png and
    // /home/Header/RemotePBTab_on.png.
    struct Row {
        int kind;
        const char* name;
        int title;
        const char* icon;
    } rows[] = {
        {0, "Mainview", 132, "MainViewTab"},       {1, "Remote_PlayBack", 216, "RemotePBTab"},
        {2, "Local_PlayBack", 1148, "LocalPBTab"}, {3, "Local_Log", 744, "LogTab"},
        {4, "File_Management", 650, "FileTab"},    {5, "Face_ID", 651, "HumanTab"},
        {6, "Device_Management", 919, "DeviceTab"}, {7, "Alarm_Config", 652, "AlarmConfigTab"},
        {8, "Cruise_Setting", 653, "CruiseTab"},   {9, "Account_Management", 654, "AccountTab"},
        {10, "Local_Record", 1152, "RecordTab"},   {11, "System_Config", 279, "SystemTab"},
        {12, "Intelligent_Search", 656, "IntelligentTab"}, {13, "Emap_Config", 1236, "MapTab"},
        {14, "Car_ID", 1238, "CarTab"},            {15, "AI_Search", 1677, "AI_Search"},
        {16, "Face_Attendance", 1269, "Attendance"}, {17, "Repeat_Visitors", 1270, "Repeat_Visitors"},
        {18, "Face_Config", 1523, "FaceTab"},      {19, "Data_Analysis", 1678, "Data_Analysis"},
        {20, "AI_Scene", 1679, "SceneTab"},        {21, "Face_Attendance_Table", 9852, "Attendance"},
    };
    Main m;
    // Row 10 needs a record folder; with none set, opening that page would bring up the path
    // dialog in the middle of the loop.
    zt_fake::setCurrentRecordFolder(mwtest::freshDir(QStringLiteral("records")));
    EXPECT_EQ(m.w->pageNames().size(), 22);
    for (const Row& r : rows) {
        const QString name = QLatin1String(r.name);
        m.w->openSubWindow(r.kind);
        QWidget* page = m.w->isPageExist(name);
        // Stops the test on a null page, because the next checks dereference it.
        ASSERT_NE(page, nullptr) << r.kind;
        EXPECT_EQ(page->objectName(), name);
        EXPECT_EQ(m.w->getCurrentWidget(), page) << r.kind;
        TitleBar* bar = m.w->titleBar();
        const int i = bar->currentIndex();
        EXPECT_EQ(bar->getText(i), LoadStringFromID(r.title)) << r.kind;
        EXPECT_TRUE(bar->getIconStr(i).endsWith(QStringLiteral("/home/Header/%1.png").arg(QLatin1String(r.icon))));
        EXPECT_TRUE(bar->getIcon_hoverStr(i).endsWith(QStringLiteral("/home/Header/%1_on.png").arg(QLatin1String(r.icon))));
        // The title label is looked for among the direct children, so a label of the same name
        // deeper in the page does not count. A page without one skips the check.
        if (auto* label = page->findChild<QLabel*>(QStringLiteral("PageTitleLabel"), Qt::FindDirectChildrenOnly)) {
            EXPECT_EQ(label->text(), LoadStringFromID(r.title)) << "the page shows its title";
        }
        // A second call selects the same page.
        m.w->titleBar()->setCurrentIndex(0);
        // Tab 0 was selected just before, so the page can be current again only if this call
        // raised it.
        m.w->openSubWindow(r.kind);
        EXPECT_EQ(m.w->getCurrentWidget(), page) << r.kind;
        EXPECT_EQ(m.count(name), 1) << r.kind;
    }
    // Kinds 5 and 14 are both ZTFaceID pages; this flag tells the face search from the other one.
    EXPECT_TRUE(qobject_cast<ZTFaceID*>(m.w->isPageExist(QStringLiteral("Face_ID")))->m_bFaceSearch);
    EXPECT_FALSE(qobject_cast<ZTFaceID*>(m.w->isPageExist(QStringLiteral("Car_ID")))->m_bFaceSearch);
    const int tabs = m.w->titleBar()->count();
    // The valid kinds are 0 to 21, so -1 and 22 are the nearest values outside on either side.
    for (int kind : {-1, 22, 99})
        m.w->openSubWindow(kind);
    EXPECT_EQ(m.w->titleBar()->count(), tabs) << "kinds outside the table do nothing";
    EXPECT_EQ(m.w->isPageExist(QStringLiteral("ZTHomepage")), static_cast<QWidget*>(m.w->homePage())) << "the home page is found by its name only";
}

// The number of Mainview pages goes 1, 2, 2, 4, 4 here: a call with false adds a page until four
// are live, and a call with true raises one that the main window already has.
TEST(PageFactory, LivePagesAndThePreferMainFlag)
{
    {
    // The inner block ends this window before the second one is made, since both use the static
    // page list and main window pointer of ZTWindBase.
    Main m;
    zt_fake::PopupSpy spy;
    m.w->openSubWindow(0, true);
    ASSERT_EQ(m.count(QStringLiteral("Mainview")), 1);
    m.w->openSubWindow(0, false);
    EXPECT_EQ(m.count(QStringLiteral("Mainview")), 2) << "the + of a live tab adds another below the limit";
    // Leaves the live page, so that the current widget checked below shows that it was raised.
    m.w->titleBar()->setCurrentIndex(0);
    m.w->openSubWindow(0, true);
    EXPECT_EQ(m.count(QStringLiteral("Mainview")), 2) << "preferred: the live page of the main window comes forward";
    EXPECT_EQ(m.w->getCurrentWidget()->objectName(), QStringLiteral("Mainview"));
    m.w->openSubWindow(0, false);
    m.w->openSubWindow(0, false);
    ASSERT_EQ(m.count(QStringLiteral("Mainview")), 4);
    // Forgets earlier pop-ups, so the count below covers just the call made at the limit.
    spy.clear();
    m.w->titleBar()->setCurrentIndex(0);
    m.w->openSubWindow(0, false);
    EXPECT_EQ(m.count(QStringLiteral("Mainview")), 4) << "at the limit the existing page comes forward";
    EXPECT_EQ(m.w->getCurrentWidget()->objectName(), QStringLiteral("Mainview"));
    EXPECT_EQ(spy.count(), 0) << "and no pop-up";
    }

    // A live page only in a detached window is reused with the flag only at the limit.
    Main n;
    n.w->openSubWindow(0, true);
    // Replaces the drag loop by an immediate "dropped nowhere". dragWidget then puts the page into
    // a window of its own without a real mouse, which the single entry in subWindows() confirms.
    ZTWindBase::s_dragExec = [](QDrag*) { return Qt::IgnoreAction; };
    // The static pointer has to name this window before the drag, not the one the block above
    // destroyed.
    ASSERT_EQ(ZTWindBase::s_mainwindow, n.w);
    n.w->dragWidget(n.w->titleBar()->currentIndex());
    ZTWindBase::s_dragExec = nullptr;
    ASSERT_EQ(n.w->subWindows().size(), 1);
    n.w->openSubWindow(0, true);
    // indexOf gives -1 for a widget outside the stack. One live page is below the limit of four,
    // so the detached page is left alone and the main window gets its own.
    EXPECT_NE(n.w->pageStack()->indexOf(n.w->isPageExist(QStringLiteral("Mainview"))), -1)
        << "a new live page in the main window";
}

// Opens kind 10 three times: with the dialog cancelled, with it accepted, and with a folder
// already set.
TEST(PageFactory, RecordPageNeedsARecordFolder)
{
    Main m;
    // The folder is shared state, so it is emptied here whatever an earlier test left.
    zt_fake::setCurrentRecordFolder(QString());
    bool asked = false;
    // The answer must be armed before openSubWindow, because the checks right after that call
    // expect the dialog to be over.
    mwtest::answerPathDialog(false, &asked);
    m.w->openSubWindow(10);
    EXPECT_TRUE(asked);
    EXPECT_EQ(m.w->isPageExist(QStringLiteral("Local_Record")), nullptr) << "cancelled: no page";
    EXPECT_TRUE(ztLocalDiskMng::getInstance()->getRecrodDir().isEmpty());
    asked = false;
    mwtest::answerPathDialog(true, &asked);
    m.w->openSubWindow(10);
    EXPECT_TRUE(asked);
    EXPECT_NE(m.w->isPageExist(QStringLiteral("Local_Record")), nullptr);
    EXPECT_FALSE(ztLocalDiskMng::getInstance()->getRecrodDir().isEmpty()) << "the default record folder was taken";
    // Closes the page, so the third call has to build it and pass the folder check again instead
    // of raising the open one.
    m.w->removeTab(m.w->titleBar()->currentIndex());
    asked = false;
    mwtest::answerPathDialog(true, &asked);
    m.w->openSubWindow(10);
    // Gives a late dialog time to appear; without the wait, asked could be false merely because it
    // was read too early.
    QTest::qWait(50);
    EXPECT_FALSE(asked) << "with a folder no question";
    EXPECT_NE(m.w->isPageExist(QStringLiteral("Local_Record")), nullptr);
}

// Both shortcuts are tried by a user without the rights and then by one who has them. A refusal
// must show its text and leave no page behind.
TEST(PageFactory, ShortcutsNeedTheirRights)
{
    Main m;
    zt_fake::PopupSpy spy;
    // A device the reports and the personnel list only take (the persons
    // count as loaded, so nothing is asked of it).
    DeviceIteminfo deviceObject(false, nullptr);
    deviceObject.m_Name = QStringLiteral("Shortcut recorder");
    DeviceIteminfo* device = &deviceObject;
    Model_ServiceLocator::s_IsGetPersonnelManagement = true;
    ZTUser limited = mwtest::ordinaryUser(QStringLiteral("limited"));
    // One right for each shortcut: DataAnalyzeOP for quickOpenAISearch and AIConfigOP for
    // quickOpenAIConfig.
    limited.DataAnalyzeOP = 0;
    limited.AIConfigOP = 0;
    mwtest::becomeUser(limited);
    m.w->quickOpenAISearch(device);
    m.w->quickOpenAIConfig(device);
    EXPECT_TRUE(spy.showedText(1907));
    EXPECT_TRUE(spy.showedText(1908));
    EXPECT_EQ(m.w->isPageExist(QStringLiteral("Data_Analysis")), nullptr);
    EXPECT_EQ(m.w->isPageExist(QStringLiteral("Face_Config")), nullptr);

    mwtest::becomeUser(mwtest::ordinaryUser(QStringLiteral("allowed")));
    m.w->quickOpenAISearch(device);
    // The cast gives null both for a missing page and for a page of another class, so the one
    // assertion covers both.
    auto* analysis = qobject_cast<ztDataAnalysis*>(m.w->isPageExist(QStringLiteral("Data_Analysis")));
    ASSERT_TRUE(analysis);
    // The shortcut has to go down three levels: the attendance tab of the page, the record page
    // inside that tab, and the device selected there.
    EXPECT_EQ(analysis->stackedWidget()->currentWidget(), analysis->attendanceTab());
    EXPECT_EQ(analysis->attendanceTab()->stackedWidget()->currentWidget(), analysis->attendanceTab()->recordPage());
    EXPECT_EQ(analysis->attendanceTab()->recordPage()->currentDevice(), device);
    m.w->quickOpenAIConfig(device);
    auto* config = qobject_cast<ZTFaceConfig*>(m.w->isPageExist(QStringLiteral("Face_Config")));
    ASSERT_TRUE(config);
    ASSERT_TRUE(config->m_pAttendancePage);
    EXPECT_EQ(config->m_pAttendancePage->stackedWidget()->currentWidget(), config->m_pAttendancePage->personnelPage());
    EXPECT_EQ(config->m_pAttendancePage->personnelPage()->currentDevice(), device);
    // A null device must not replace the one already selected, and no second page may appear.
    m.w->quickOpenAISearch(nullptr);
    EXPECT_EQ(analysis->attendanceTab()->recordPage()->currentDevice(), device) << "an open page is reused";
    EXPECT_EQ(m.count(QStringLiteral("Data_Analysis")), 1);
    // The loaded flag and the current user are static state, so both are put back for the tests
    // that follow.
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    mwtest::becomeUser(mwtest::administrator());
}
