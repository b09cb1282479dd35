/*
 * Switches between five statistics pages with a column of icon buttons. CreateWidget builds the
 * pages and the m_tabs table that ties each button to its icon and page, and the later steps walk
 * that table. A click ends in selectTab, which restyles all the buttons, shows the page and for
 * the first two tabs clears the selection in the shared group model. Four of the pages signal when
 * a wait starts and stops, and one wait box here serves them all.
 */
#include "ztdataanalysis.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "zttreemodel.h"
#include "ztattendancedataanalysis.h"
#include "ztdataanalysiscross.h"
#include "ztdataanalysisface.h"
#include "ztdataanalysisheatmap.h"
#include "ztdataanalysishumanvehicle.h"
#include "ztwaitbox.h"

#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kWatchdogMs = 90000;
constexpr int kButtonSize = 48;

// Tab order of the buttons; the buttons of 0 and 1 clear the face-statistics
// selection both tabs share.
enum { kFace, kHumanVehicle, kCross, kHeatMap, kAttendance };

// Builds the picture name from the base and the state: "Cross" gives faceID/Cross_on or
// faceID/Cross_off, while "heatMap" gives faceID/heatmap_on when selected and faceID/heatMap_off
// otherwise.
QIcon tabIcon(const char* name, bool selected)
{
    QString base = QLatin1String(name);
    // The selected heat-map picture's name is spelt in lower case.
    if (selected && base == QLatin1String("heatMap"))
        base = QStringLiteral("heatmap");
    return QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/") + base + (selected ? QStringLiteral("_on") : QStringLiteral("_off")), true));
}

} // namespace

// CreateWidget has to come first: the other three steps use m_tabs, the pages and the stack, which
// it fills.
ztDataAnalysis::ztDataAnalysis(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Data_Analysis"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
}

ztDataAnalysis::~ztDataAnalysis()
{
    // The wait box is a child of this widget and is deleted only after this body has run, so it
    // can still be closed here.
    stopWaitForDialg();
}

void ztDataAnalysis::CreateWidget()
{
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    // Made without a parent; the stack takes ownership when the page is added below.
    m_pWidgetFace = new ztDataAnalysisFace();
    m_pWidgetFace->setObjectName(QStringLiteral("m_pWidgetFace"));
    m_pWidgetHumanVehicle = new ztDataAnalysisHumanVehicle();
    m_pWidgetHumanVehicle->setObjectName(QStringLiteral("m_pWidgetHumanVehicle"));
    m_pWidgetHeatMap = new ztDataAnalysisHeatMap();
    m_pWidgetHeatMap->setObjectName(QStringLiteral("m_pWidgetHeatMap"));
    m_pWidgetCross = new ztDataAnalysisCross();
    m_pWidgetCross->setObjectName(QStringLiteral("m_pWidgetCross"));
    m_pWidgetAttendance = new ztAttendanceDataAnalysis();
    m_pWidgetAttendance->setObjectName(QStringLiteral("m_pWidgetAttendance"));
    // Stack order: the heat map before the cross counting, unlike the buttons.
    for (QWidget* page : {static_cast<QWidget*>(m_pWidgetFace), static_cast<QWidget*>(m_pWidgetHumanVehicle),
                          static_cast<QWidget*>(m_pWidgetHeatMap), static_cast<QWidget*>(m_pWidgetCross),
                          static_cast<QWidget*>(m_pWidgetAttendance)})
        m_pStack->addWidget(page);

    // The rows must follow the tab enum, because their position becomes the tab number that
    // CreateConnection and selectTab work with.
    const struct {
        const char* name;
        int tip;
        const char* icon;
        QWidget* page;
    } buttons[] = {
        {"m_pBtnFaceInfoPage", 1158, "faceRec", m_pWidgetFace},
        {"m_pBtnCarInfoPage", 1504, "humanVehicle", m_pWidgetHumanVehicle},
        {"m_pBtnCrossPage", 1502, "Cross", m_pWidgetCross},
        {"m_pBtnHeatMapPage", 1505, "heatMap", m_pWidgetHeatMap},
        {"m_pBtnAttendancePage", 1269, "attendanceRec", m_pWidgetAttendance},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(LoadStringFromID(b.tip));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setIconSize(QSize(kButtonSize, kButtonSize));
        // Only the pointer to the icon name is kept. It stays valid after this local table is gone
        // because the names are string literals.
        m_tabs.append(Tab{button, b.icon, b.page});
    }

    m_pWaitBox = new ZtWaitBox(this, kWatchdogMs);
}

void ztDataAnalysis::CreateConnection()
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Attendance goes through a named slot, which leads to the same selectTab call as the
        // others.
        if (i == kAttendance)
            connect(m_tabs[i].button, &QPushButton::clicked, this, &ztDataAnalysis::onAttendanceBtnClicked);
        else
            connect(m_tabs[i].button, &QPushButton::clicked, this, [this, i] { selectTab(i); });
    }
    // The attendance page is left out: it is not a ztStatisticsTab and has no wait signals.
    for (ztStatisticsTab* tab : {static_cast<ztStatisticsTab*>(m_pWidgetFace), static_cast<ztStatisticsTab*>(m_pWidgetHumanVehicle),
                                 static_cast<ztStatisticsTab*>(m_pWidgetHeatMap), static_cast<ztStatisticsTab*>(m_pWidgetCross)}) {
        connect(tab, &ztStatisticsTab::startWaitsig, this, &ztDataAnalysis::startWaitForDialg);
        connect(tab, &ztStatisticsTab::stopWaitsig, this, &ztDataAnalysis::stopWaitForDialg);
    }
}

void ztDataAnalysis::CreateLayout()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    for (const Tab& t : m_tabs)
        column->addWidget(t.button);
    // The stretch takes the spare height, so the buttons stay together at the top.
    column->addStretch(1);
    grid->addLayout(column, 0, 0);
    grid->addWidget(m_pStack, 0, 1);
}

void ztDataAnalysis::SetStyle()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(214, 226, 236));
    setPalette(pal);
    // A plain child widget does not paint its window colour unless auto fill is on.
    setAutoFillBackground(true);
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Set before setbuttonUpdata polishes the first button, so that style rules for both
        // properties can apply to it.
        m_tabs[i].button->setProperty("tabbutton", true);
        m_tabs[i].button->setIcon(tabIcon(m_tabs[i].icon, i == kFace));
    }
    setbuttonUpdata(m_tabs[kFace].button, true);
    // Shown directly and not through selectTab, so building the page does not touch the selection
    // in the group model.
    m_pStack->setCurrentWidget(m_pWidgetFace);
}

// A changed dynamic property does not restyle a widget by itself. Unpolish and polish make the
// style look at its rules again.
void ztDataAnalysis::setbuttonUpdata(QWidget* button, bool selected)
{
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void ztDataAnalysis::selectTab(int tab)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        setbuttonUpdata(m_tabs[i].button, i == tab);
        m_tabs[i].button->setIcon(tabIcon(m_tabs[i].icon, i == tab));
    }
    // Chosen by page and not by number, since the orders differ: the cross page is tab 2 but index
    // 3 in the stack.
    m_pStack->setCurrentWidget(m_tabs[tab].page);
    // Runs on each click, also when the tab is already the current one.
    if (tab == kFace || tab == kHumanVehicle) {
        if (ztTreeModel* model = Model_ServiceLocator::getGroupModel())
            model->clearChkForFaceStatistics();
    }
}

void ztDataAnalysis::onAttendanceBtnClicked()
{
    selectTab(kAttendance);
}

// Hands the device to the attendance page without bringing that page to the front.
void ztDataAnalysis::quickSetCurDevice(DeviceIteminfo* device)
{
    m_pWidgetAttendance->setCurDevice(device);
}

void ztDataAnalysis::startWaitForDialg(QWidget* parent)
{
    // The parent comes with the signal of the tab that starts the wait, so the box is opened for
    // that widget.
    m_pWaitBox->open(parent);
}

void ztDataAnalysis::stopWaitForDialg()
{
    m_pWaitBox->close();
}
