/*
 * Shows a list of tours beside an editor for the chosen one and keeps the two in step. A change of
 * the list's current row leads to showCurrentPlan, which passes the plan to the editor and its
 * name to the label. The select-all box and the rows' check marks are linked both ways: a click on
 * the box goes to the list, and the list's state reports come back to StateChangeRsp, which sets
 * the box from the running count m_nChecked.
 */
#include "cruisesetting.h"

#include "cxmllanguage.h"
#include "ztcruiseplan.h"
#include "ztcruiseplanlist.h"
#include "ztcruiseplanwidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// CreateWidget must come first, as the later steps use its widgets. Connections are made before
// row 0 is selected, so that this selection already fills the editor. An empty list has no row to
// select, so label and add button are set directly.
CruiseSetting::CruiseSetting(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CruiseSetting"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    if (m_pCruiseSettingList->count() > 0) {
        m_pCruiseSettingList->setCurrentRow(0);
    } else {
        m_pLabCruiseName->clear();
        m_pWidgetTask->setAddBtnVisble(false);
    }
}

void CruiseSetting::CreateWidget()
{
    resize(1020, 722);
    m_pLeftFrame = new QFrame(this);
    m_pLeftFrame->setObjectName(QStringLiteral("m_pCuriseLeftFrame"));
    m_pLeftFrame->setFrameShape(QFrame::StyledPanel);
    m_pLeftFrame->setFrameShadow(QFrame::Raised);
    m_pHeader = new QFrame(m_pLeftFrame);
    m_pHeader->setObjectName(QStringLiteral("frame"));
    m_pHeader->setMinimumHeight(30);
    m_pHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pHeader->setFrameShape(QFrame::StyledPanel);
    m_pHeader->setFrameShadow(QFrame::Raised);
    m_pChkAll = new QCheckBox(m_pHeader);
    m_pChkAll->setObjectName(QStringLiteral("m_pChkAll"));
    m_pCruiseSettingList = new ZTCruisePlanList(m_pLeftFrame);
    m_pCruiseSettingList->setObjectName(QStringLiteral("m_pCruiseSettingList"));
    m_pCruiseSettingList->setViewMode(QListView::ListMode);
    auto button = [this] {
        auto* b = new QToolButton(m_pLeftFrame);
        b->setObjectName(QStringLiteral("CruisePlanBtn"));
        b->setMinimumSize(84, 24);
        b->setMaximumHeight(26);
        b->setIconSize(QSize(32, 32));
        return b;
    };
    m_pBtnAdd = button();
    m_pBtnDel = button();
    m_pLabCruiseName = new QLabel(this);
    m_pLabCruiseName->setObjectName(QStringLiteral("m_pLabCruiseName"));
    m_pLabCruiseName->setMinimumHeight(34);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_pWidgetTask = new ZTCruisePlanWidget(contents);
    auto* grid = new QGridLayout(contents);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_pWidgetTask, 0, 0);
    // The scroll area takes ownership of contents, which was made without a parent. Its layout is
    // set up beforehand, as QScrollArea requires.
    m_pScrollArea->setWidget(contents);
}

void CruiseSetting::CreateConnection()
{
    connect(m_pCruiseSettingList, &ZTCruisePlanList::StateChangeReq, this, &CruiseSetting::StateChangeRsp);
    // Uses clicked, which setCheckState doesn't emit, so StateChangeRsp can set the box without
    // triggering selAllPlan.
    connect(m_pChkAll, &QCheckBox::clicked, this, [this](bool checked) {
        // Once StateChangeRsp has set PartiallyChecked, the box has three states, and a click on
        // an unchecked box stops at the partial one with checked true. This moves it on to fully
        // checked.
        if (checked)
            m_pChkAll->setCheckState(Qt::Checked);
        m_pCruiseSettingList->selAllPlan(checked);
    });
    connect(m_pBtnDel, &QToolButton::clicked, this, [this] {
        if (!m_pCruiseSettingList->isCruisePreview())
            return;
        m_pCruiseSettingList->delSelItem();
        m_pChkAll->setCheckState(Qt::Unchecked);
        // Reset after the deletion, which overrides whatever state reports the list sent during
        // it.
        m_nChecked = 0;
        showCurrentPlan();
    });
    connect(m_pBtnAdd, &QToolButton::clicked, m_pCruiseSettingList, &ZTCruisePlanList::addCruisePlanItem);
    // The row number is dropped, because showCurrentPlan asks the list for its plan.
    connect(m_pCruiseSettingList, &QListWidget::currentRowChanged, this, [this] { showCurrentPlan(); });
}

// A plan the editor already shows isn't loaded again, while null is passed on every time so that
// the editor can empty itself. The label is set in either case.
void CruiseSetting::showCurrentPlan()
{
    ZTCruisePlan* plan = m_pCruiseSettingList->getPlanForItem();
    if (plan != m_pWidgetTask->currentPlan() || !plan)
        m_pWidgetTask->OnSelPlanChanged(plan);
    m_pLabCruiseName->setText(plan ? plan->Name : QString());
}

void CruiseSetting::CreateLayout()
{
    auto* header = new QHBoxLayout(m_pHeader);
    header->setSpacing(0);
    header->setContentsMargins(12, 0, 0, 0);
    header->addWidget(m_pChkAll);
    header->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // A margin of -1 leaves that side at the layout's default.
    buttons->setContentsMargins(8, -1, 8, 20);
    buttons->addWidget(m_pBtnAdd);
    buttons->addWidget(m_pBtnDel);
    auto* inner = new QVBoxLayout;
    inner->setSpacing(5);
    inner->setContentsMargins(-1, 10, -1, -1);
    inner->addWidget(m_pHeader);
    inner->addWidget(m_pCruiseSettingList, 1);
    inner->addLayout(buttons);
    auto* left = new QVBoxLayout(m_pLeftFrame);
    left->setSpacing(0);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(inner);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->setContentsMargins(-1, 12, 12, 12);
    right->addWidget(m_pLabCruiseName);
    right->addWidget(m_pScrollArea, 1);
    auto* main = new QHBoxLayout(this);
    main->setSpacing(12);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_pLeftFrame, 1);
    main->addLayout(right, 4);
}

// The selectors match the object names given in the constructor and CreateWidget, including the
// spelling m_pCuriseLeftFrame; a name changed in one place silently loses its style.
void CruiseSetting::SetStyle()
{
    setStyleSheet(QStringLiteral(
        "#CruiseSetting{background:#d3e5da;}"
        "#m_pCuriseLeftFrame,#m_pWidgetTask{background:#f5f7f8;}"
        "#m_pLabCruiseName{background:#7a9987;color:#ffffff;font:bold 12px \"Verdana\";padding-left:12px;}"
        "QToolButton#CruisePlanBtn{border-radius:2px;padding:2px;color:#f6f7f8;background:#00b450;}"
        "QToolButton#CruisePlanBtn:hover{background:#008039;}"
        "QToolButton#CruisePlanBtn:pressed{margin:1px;}"));
}

void CruiseSetting::translateLanguage()
{
    m_pChkAll->setText(LoadStringFromID(14));
    m_pBtnAdd->setText(LoadStringFromID(767));
    m_pBtnDel->setText(LoadStringFromID(54));
}

// Keeps a running count instead of asking the rows: Checked adds one and any other state takes one
// off. Each call must therefore stand for one real change of one row, or the count drifts.
void CruiseSetting::StateChangeRsp(int state)
{
    m_nChecked += state == Qt::Checked ? 1 : -1;
    if (m_nChecked + 1 == m_pCruiseSettingList->count())
        m_pChkAll->setCheckState(Qt::Checked);
    else if (m_nChecked != 0)
        m_pChkAll->setCheckState(Qt::PartiallyChecked);
    else
        m_pChkAll->setCheckState(Qt::Unchecked);
}
