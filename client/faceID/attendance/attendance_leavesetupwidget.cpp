#include "attendance_leavesetupwidget.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztcheckboxheaderview.h"
#include "ztleavetypemodel.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

Attendance_LeaveSetupWidget::Attendance_LeaveSetupWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Attendance_LeaveSetupWidget"));
    init();
    CreateConnect();
}

void Attendance_LeaveSetupWidget::init()
{
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_4"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto tool = [this](const char* name, bool add) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(60);
        b->setFixedHeight(25);
        b->setText(LoadStringFromID(add ? 767 : 771));
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(
            add ? QStringLiteral("Equipmentmanagement/AddDevice") : QStringLiteral("Equipmentmanagement/DeleteDevice"), true)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    m_btnGroupAdd = tool("m_BtnGroupAdd", true);
    m_btnGroupDel = tool("m_BtnGroupDel", false);
    m_btnChirdAdd = tool("m_BtnChirdAdd", true);
    m_btnChirdDel = tool("m_BtnChirdDel", false);

    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(8);
    auto* groupTools = new QHBoxLayout;
    groupTools->setObjectName(QStringLiteral("horizontalLayout"));
    groupTools->setSpacing(8);
    groupTools->addWidget(m_btnGroupAdd);
    groupTools->addWidget(m_btnGroupDel);
    groupTools->addStretch(1);
    left->addLayout(groupTools);
    auto* searchRow = new QHBoxLayout;
    searchRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_pSearchEdit = new QLineEdit(this);
    m_pSearchEdit->setObjectName(QStringLiteral("m_LinEditSearch"));
    m_pSearchEdit->setPlaceholderText(LoadStringFromID(764));
    m_pSearchEdit->setClearButtonEnabled(true);
    m_pSearch = m_pSearchEdit->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                         QLineEdit::TrailingPosition);
    searchRow->addWidget(m_pSearchEdit);
    left->addLayout(searchRow);
    m_pGroupView = new QListView(this);
    m_pGroupView->setObjectName(QStringLiteral("m_GroupView"));
    m_pGroupView->setMinimumWidth(250);
    m_pListModel = new ztLeaveTypeListWidgetModel(this);
    m_pListDelegate = new ztLeaveTypeListWidgetDelegate(this);
    m_pGroupView->setModel(m_pListModel);
    m_pGroupView->setItemDelegate(m_pListDelegate);
    m_pGroupView->setMouseTracking(true);
    m_pGroupView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(m_pGroupView);
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    right->setSpacing(6);
    auto* typeTools = new QHBoxLayout;
    typeTools->setObjectName(QStringLiteral("horizontalLayout_3"));
    typeTools->setSpacing(8);
    typeTools->addWidget(m_btnChirdAdd);
    typeTools->addWidget(m_btnChirdDel);
    typeTools->addStretch(1);
    right->addLayout(typeTools);
    m_pTypeView = new QTableView(this);
    m_pTypeView->setObjectName(QStringLiteral("m_ChirdView"));
    m_pTableModel = new ztLeaveTypeModel(this);
    m_pTableDelegate = new ztLeaveTypeDelegate(this);
    m_pHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, this);
    m_pHeader->setMouseTracking(true);
    m_pTypeView->setHorizontalHeader(m_pHeader);
    m_pTypeView->verticalHeader()->hide();
    m_pTypeView->setMouseTracking(true);
    m_pTypeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTypeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTypeView->setShowGrid(false);
    m_pTypeView->setFocusPolicy(Qt::NoFocus);
    m_pTypeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTypeView->setAlternatingRowColors(true);
    m_pTypeView->setModel(m_pTableModel);
    m_pTypeView->setItemDelegate(m_pTableDelegate);
    m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_pHeader->setSectionResizeMode(0, QHeaderView::Fixed);
    m_pHeader->resizeSection(0, 50);
    m_pHeader->setStretchLastSection(true);
    right->addWidget(m_pTypeView);
    outer->addLayout(right, 1);

    m_btnChirdAdd->setEnabled(false);
    m_btnChirdDel->setEnabled(false);
}

void Attendance_LeaveSetupWidget::CreateConnect()
{
    connect(m_pSearch, &QAction::triggered, this, &Attendance_LeaveSetupWidget::SearchGroupClicked);
    connect(m_pTableModel, &ztLeaveTypeModel::changeCheckBox, m_pHeader, &ZtCheckBoxHeaderView::setCheckState);
    connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, m_pTableModel, &ztLeaveTypeModel::changeSubCheckBox);
    connect(m_pListDelegate, &ztLeaveTypeListWidgetDelegate::getCurrentIndex, this, &Attendance_LeaveSetupWidget::setTypeData);
    connect(m_pListDelegate, &ztLeaveTypeListWidgetDelegate::updateListWidget, m_pListModel,
            &ztLeaveTypeListWidgetModel::updateWidgetSlot);
    connect(m_pTableModel, &ztLeaveTypeModel::deleteBtnEnableSig, m_btnChirdDel, &QToolButton::setEnabled);
    connect(m_pTableDelegate, &ztLeaveTypeDelegate::Modifyitemindex, this, [this](int row, int column) {
        m_pTypeView->openPersistentEditor(m_pTableModel->index(row, column));
        m_pTypeView->setFocus();
    });
    connect(m_pTableDelegate, &ztLeaveTypeDelegate::closeTypeEditor, this, [this](int row, int column) {
        const QModelIndex index = m_pTableModel->index(row, column);
        if (m_pTypeView->isPersistentEditorOpen(index))
            m_pTypeView->closePersistentEditor(index);
    });
    connect(m_btnGroupAdd, &QToolButton::clicked, this, &Attendance_LeaveSetupWidget::addGroup);
    connect(m_btnGroupDel, &QToolButton::clicked, this, &Attendance_LeaveSetupWidget::deleteGroup);
    connect(m_btnChirdAdd, &QToolButton::clicked, this, [this] { m_pTableModel->addTypeInfo(LoadStringFromID(1769)); });
    connect(m_btnChirdDel, &QToolButton::clicked, m_pTableModel, &ztLeaveTypeModel::deleteGroupInfo);
    connect(m_pListDelegate, &ztLeaveTypeListWidgetDelegate::openPersistentEditorReq, this, [this](int row) {
        m_nameAtEditorOpen = m_pListModel->getData(row);
        closeGroupEditors(row);
        const QModelIndex index = m_pListModel->index(row);
        if (!m_pGroupView->isPersistentEditorOpen(index)) {
            m_pGroupView->openPersistentEditor(index);
            m_openEditors << row;
        }
        if (QWidget* editor = m_pGroupView->indexWidget(index))
            editor->setFocus();
    });
    connect(m_pListModel, &ztLeaveTypeListWidgetModel::closeEditor, this, [this](int row) {
        const QModelIndex index = m_pListModel->index(row);
        if (m_pGroupView->isPersistentEditorOpen(index))
            m_pGroupView->closePersistentEditor(index);
        m_openEditors.removeAll(row);
    });
    connect(m_pListDelegate, &ztLeaveTypeListWidgetDelegate::closeEditor, this, [this] { closeGroupEditors(); });
}

void Attendance_LeaveSetupWidget::closeGroupEditors(int except)
{
    for (int row : QList<int>(m_openEditors)) {
        if (row == except)
            continue;
        const QModelIndex index = m_pListModel->index(row);
        if (index.isValid() && m_pGroupView->isPersistentEditorOpen(index))
            m_pGroupView->closePersistentEditor(index);
        m_openEditors.removeAll(row);
    }
}

void Attendance_LeaveSetupWidget::setLeaveTypeData(const QStringList& groups, const QMap<QString, QStringList>& types)
{
    m_groups = groups;
    m_types = types;
    for (const QString& g : qAsConst(m_groups))
        if (!m_types.contains(g))
            m_types.insert(g, QStringList());
    GroupViewInit();
}

void Attendance_LeaveSetupWidget::GroupViewInit()
{
    if (m_groups.isEmpty())
        return;
    m_pListModel->setSrcData(m_groups);
}

void Attendance_LeaveSetupWidget::storeShownGroup()
{
    if (m_shownRow < 0)
        return;
    const QString name = m_pListModel->getData(m_shownRow);
    if (!m_types.contains(name))
        m_types.remove(m_nameAtEditorOpen); // renamed since it was last stored
    m_types[name] = m_pTableModel->getTypeinfoList();
}

void Attendance_LeaveSetupWidget::setTypeData(const QModelIndex& index)
{
    storeShownGroup();
    if (!index.isValid())
        return;
    const QString name = m_pListModel->getData(index.row());
    m_pGroupView->setCurrentIndex(index);
    m_btnChirdAdd->setEnabled(true);
    m_pTableModel->setTypeInfo(m_types.value(name));
    m_shownRow = index.row();
}

void Attendance_LeaveSetupWidget::SearchGroupClicked()
{
    const QString text = m_pSearchEdit->text();
    if (text.isEmpty())
        return;
    int hit = -1;
    for (int i = 0; i < m_groups.size() && hit < 0; ++i)
        if (m_groups.at(i).contains(text, Qt::CaseSensitive))
            hit = i;
    if (hit >= 0) {
        setTypeData(m_pListModel->index(hit));
    } else {
        storeShownGroup();
        m_pGroupView->setCurrentIndex(QModelIndex());
        m_pTableModel->setTypeInfo(QStringList());
        m_shownRow = -1;
        m_btnChirdAdd->setEnabled(true);
    }
    m_pListDelegate->setSearchItemCheck(hit);
    m_pListModel->updateWidgetSlot();
}

void Attendance_LeaveSetupWidget::addGroup()
{
    const QString base = LoadStringFromID(1768);
    QString name = base;
    for (int n = 1; m_types.contains(name); ++n)
        name = base + QStringLiteral("(%1)").arg(n);
    m_types.insert(name, QStringList());
    m_groups << name;
    m_pListModel->addListItem(name);
}

void Attendance_LeaveSetupWidget::deleteGroup()
{
    const int row = m_pGroupView->currentIndex().isValid() ? m_pGroupView->currentIndex().row() : -1;
    const QString name = m_pListModel->getData(row);
    m_types.remove(name);
    if (row >= 0 && row < m_groups.size())
        m_groups.removeAt(row);
    m_openEditors.clear();
    m_pListModel->deleteItem(row);
    for (auto it = m_types.cbegin(); it != m_types.cend(); ++it)
        qCDebug(ztDebugLog) << "leave group kept:" << it.key();
    m_pTableModel->setTypeInfo(QStringList());
    m_shownRow = -1;
}

QStringList Attendance_LeaveSetupWidget::saveGroupData()
{
    m_groups.clear();
    for (int row = 0; row < m_pListModel->rowCount(); ++row)
        m_groups << m_pListModel->getData(row);
    return m_groups;
}

QMap<QString, QStringList> Attendance_LeaveSetupWidget::saveChirdData()
{
    storeShownGroup();
    QMap<QString, QStringList> kept;
    for (const QString& g : qAsConst(m_groups))
        if (m_types.contains(g))
            kept.insert(g, m_types.value(g));
    m_types = kept;
    return m_types;
}
