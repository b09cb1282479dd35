#include "ztfaceconfig.h"

#include "cxmllanguage.h"
#include "ztalarmwidget.h"
#include "ztattendancewidget.h"
#include "ztrecognition.h"
#include "ztsetupwidget.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const kFaceConfigTabNames[] = {"tab_edit", "tab_alarm", "tab_setup", "tab_attendanceManagement"};
const int kFaceConfigTabTitles[] = {1363, 1646, 1, 1747};

} // namespace

ZTFaceConfig::ZTFaceConfig(QWidget* parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZTFaceConfig"));
    resize(888, 642);
    CreateWidget();
    CreateLayout();
    SetStyle();
    translateLanguage();
    CreateConnection();
    onTabWidgetChange(0);
}

void ZTFaceConfig::CreateWidget()
{
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("tabWidget"));
    for (const char* name : kFaceConfigTabNames) {
        auto* tab = new QWidget();
        tab->setObjectName(QLatin1String(name));
        m_pTabWidget->addTab(tab, QString());
    }
    // Current before anything is connected: the layout step builds no page.
    m_pTabWidget->setCurrentIndex(0);
}

void ZTFaceConfig::CreateConnection()
{
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &ZTFaceConfig::onTabWidgetChange);
}

void ZTFaceConfig::CreateLayout()
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLayout->setSpacing(6);
    m_pLayout->setContentsMargins(2, 4, 2, 2);
    m_pLayout->addWidget(m_pTabWidget);
}

void ZTFaceConfig::SetStyle()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, QColor(245, 247, 248));
    setPalette(p);
    m_pTabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{width:200}"));
    m_pTabWidget->tabBar()->setObjectName(QStringLiteral("tabbar"));
}

void ZTFaceConfig::translateLanguage()
{
    for (int i = 0; i < 4; ++i)
        m_pTabWidget->setTabText(i, LoadStringFromID(kFaceConfigTabTitles[i]));
}

void ZTFaceConfig::putIntoTab(int index, QWidget* page)
{
    QWidget* tab = m_pTabWidget->widget(index);
    auto* box = new QVBoxLayout(tab);
    box->addWidget(page);
}

void ZTFaceConfig::onTabWidgetChange(int index)
{
    switch (index) {
    case 0:
        if (!m_pRecognitionPage) {
            m_pRecognitionPage = new ztRecognition(this);
            putIntoTab(0, m_pRecognitionPage);
        }
        break;
    case 1:
        if (!m_pSetupPage) {
            m_pSetupPage = new ztSetupWidget(this);
            putIntoTab(1, m_pSetupPage);
        }
        break;
    case 2:
        if (!m_pAlarmPage) {
            m_pAlarmPage = new ztAlarmWidget(this);
            putIntoTab(2, m_pAlarmPage);
        }
        break;
    case 3:
        if (!m_pAttendancePage) {
            m_pAttendancePage = new ztAttendanceWidget(this);
            putIntoTab(3, m_pAttendancePage);
        }
        break;
    default:
        break;
    }
}

void ZTFaceConfig::quickOpenPage()
{
    onTabWidgetChange(3);
    m_pTabWidget->setCurrentIndex(3);
    m_pAttendancePage->OnPersonnelPageClick();
}

void ZTFaceConfig::setBaseCurDev(DeviceIteminfo* device)
{
    if (m_pAttendancePage)
        m_pAttendancePage->setAttendanceDev(device);
}

void ZTFaceConfig::savedata()
{
    if (m_pAttendancePage)
        m_pAttendancePage->saveSQLData();
}
