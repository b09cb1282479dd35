#include "widget_account_table.h"

#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "widget_account_add.h"
#include "widget_confirmbox.h"
#include "ztaccounttablemodel.h"
#include "ztcellbuttons.h"
#include "ztcheckboxheaderview.h"
#include "ztcuruserright.h"
#include "zttreemodel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

ztAccountTableModel* accounts()
{
    return Model_ServiceLocator::getUsers();
}

bool runFrame(QWidget* content, int title)
{
    Dialog_Base dialog(content, LoadStringFromID(title), nullptr, true, 0);
    dialog.raise();
    dialog.activateWindow();
    dialog.setWindowStaysOnTopHint(true);
    return dialog.exec() == ResultType_Confirm;
}

bool confirm(int text)
{
    auto* box = new Widget_ConfirmBox(LoadStringFromID(text), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(940), nullptr, true, 0);
    dialog.activateWindow();
    return dialog.exec() == ResultType_Confirm;
}

} // namespace

// --- the view -----------------------------------------------------------------------

ZTAccountTableView::ZTAccountTableView(QWidget* parent) : QTableView(parent)
{
    setMouseTracking(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    horizontalHeader()->setStretchLastSection(true);
}

void ZTAccountTableView::repaintRow(int row)
{
    if (row < 0 || !model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c)
        update(model()->index(row, c));
}

void ZTAccountTableView::setHoveredRow(int row)
{
    if (row == m_hoverRow)
        return;
    repaintRow(m_hoverRow);
    repaintRow(row);
    m_hoverRow = row;
}

void ZTAccountTableView::leaveEvent(QEvent* event)
{
    setHoveredRow(-1);
    QTableView::leaveEvent(event);
}

void ZTAccountTableView::wheelEvent(QWheelEvent* event)
{
    setHoveredRow(indexAt(event->position().toPoint()).row());
    QTableView::wheelEvent(event);
}

void ZTAccountTableView::mouseMoveEvent(QMouseEvent* event)
{
    setHoveredRow(indexAt(event->pos()).row());
    QTableView::mouseMoveEvent(event);
}

bool ZTAccountTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::Enter)
        setHoveredRow(-1);
    return QTableView::eventFilter(watched, event);
}

// --- the cells ----------------------------------------------------------------------

ztAccountTableBtnDelegate::ztAccountTableBtnDelegate(int checkColumn, QObject* parent)
    : QStyledItemDelegate(parent), m_checkColumn(checkColumn)
{
    m_pEdit = new SSPushButton(nullptr);
    m_pEdit->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
    m_pDelete = new SSPushButton(nullptr);
    m_pDelete->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20,
                              6, 0);
}

ztAccountTableBtnDelegate::~ztAccountTableBtnDelegate()
{
    delete m_pEdit;
    delete m_pDelete;
}

QRect ztAccountTableBtnDelegate::buttonRect(const QRect& cell, int i) const
{
    const int total = m_width * m_count + m_spacing * (m_count - 1);
    const int left = cell.x() + (cell.width() - total) / 2;
    const int top = cell.y() + (cell.height() - m_height) / 2;
    return QRect(left + (m_width + m_spacing) * i, top, m_width, m_height);
}

void ztAccountTableBtnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == m_checkColumn) {
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        if (index.data(ztAccountTableModel::kCheckBoxRole).toBool()) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
        }
    }
}

void ztAccountTableBtnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() != 3)
        return;
    const bool deletable = index.data(ztAccountTableModel::kDeletableRole).toBool();
    const int buttons = index.row() == 0 ? 1 : 2;
    for (int i = 0; i < buttons; ++i) {
        const QRect r = buttonRect(option.rect, i);
        const bool enabled = i == 0 || deletable;
        const bool inside = enabled && r.contains(m_pos);
        ztcell::drawButton(painter, r, i == 0 ? m_pEdit : m_pDelete, enabled, inside && m_pressState == 0,
                           inside && m_pressState == 1);
    }
}

bool ztAccountTableBtnDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QEvent::Type t = event->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                       t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
    if (index.column() == m_checkColumn) {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || t != QEvent::MouseButtonPress ||
            !index.data(ztAccountTableModel::kCheckBoxRole).toBool())
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, o.widget);
        if (me->button() != Qt::LeftButton || !box.contains(me->pos()))
            return false;
        QAbstractItemModel* source = ztAccountTableModel::getProxySourceModel(model);
        if (!source)
            source = model;
        source->setData(index, index.data(Qt::CheckStateRole).toInt() == 2 ? 0 : 2, Qt::CheckStateRole);
        return true;
    }
    if (index.column() != 3 || !mouse)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    m_pressState = -1;
    m_pos = me->pos();
    const bool deletable = index.data(ztAccountTableModel::kDeletableRole).toBool();
    const int buttons = index.row() == 0 ? 1 : 2;
    for (int i = 0; i < buttons; ++i) {
        if (!buttonRect(option.rect, i).contains(m_pos))
            continue;
        if (i == 1 && !deletable && t != QEvent::MouseMove)
            continue;
        if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
            m_pressState = 1;
        else if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
            emit(i == 0 ? modifyRow(index.row()) : delChnRow(index.row()));
        else if (t == QEvent::MouseMove)
            m_pressState = 0;
    }
    return true;
}

// --- the table with its header ------------------------------------------------------

AccountCheckBoxTableView::AccountCheckBoxTableView(QWidget* parent) : ZTAccountTableView(parent)
{
    m_pHeader = new ZtCheckBoxHeaderView(4, Qt::Horizontal, this);
    setHorizontalHeader(m_pHeader);
    connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, this,
            &AccountCheckBoxTableView::checkStateChange);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &AccountCheckBoxTableView::sortByColumnRes);
    m_pHeader->setMouseTracking(true);
    setMouseTracking(true);
    m_pHeader->installEventFilter(this);
    m_pHeader->setStretchLastSection(true);
    m_pHeader->setSortIndicatorShown(true);
    // Sorting follows the header's clicks (sortByColumnRes), not Qt's own wiring.
    setSortingEnabled(false);
}

void AccountCheckBoxTableView::setModelAndDelegate(QAbstractItemModel* model, int checkColumn, bool flag, int value)
{
    setModel(model);
    auto* source = qobject_cast<ztAccountTableModel*>(ztAccountTableModel::getProxySourceModel(model));
    if (source)
        connect(source, &ztAccountTableModel::dataChangeToheader, this,
                &AccountCheckBoxTableView::headerCheckBoxChange);
    m_pDelegate = new ztAccountTableBtnDelegate(checkColumn, this);
    setItemDelegate(m_pDelegate);
    m_flag = flag;
    m_value = value;
    if (source)
        source->updataUserInfo();
    connect(m_pDelegate, &ztAccountTableBtnDelegate::delChnRow, this, &AccountCheckBoxTableView::deleteRowReq);
    connect(m_pDelegate, &ztAccountTableBtnDelegate::modifyRow, this, &AccountCheckBoxTableView::modifyRowReq);
}

void AccountCheckBoxTableView::checkStateChange(Qt::CheckState state)
{
    // Only a definite state is handed on: partial is the rows' own mixture.
    if (state == Qt::PartiallyChecked)
        return;
    if (auto* source = qobject_cast<ztAccountTableModel*>(ztAccountTableModel::getProxySourceModel(model())))
        source->checkStateChange(int(state));
}

void AccountCheckBoxTableView::headerCheckBoxChange(Qt::CheckState state)
{
    if (state != m_pHeader->checkState())
        m_pHeader->setCheckState(state);
}

void AccountCheckBoxTableView::sortByColumnRes(int column)
{
    sortByColumn(column, m_pHeader->sortIndicatorOrder());
}

// --- the page -----------------------------------------------------------------------

Widget_Account_Table::Widget_Account_Table(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Account_Table"));
    resize(697, 444);
    setStyleSheet(QString());
    m_pBtnAdd = new QPushButton(this);
    m_pBtnAdd->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnAdd->setProperty("zt_name", QStringLiteral("m_pBtnAdd"));
    m_pBtnAdd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/AddDevice"), true)));
    m_pBtnDel = new QPushButton(this);
    m_pBtnDel->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnDel->setProperty("zt_name", QStringLiteral("m_pBtnDel"));
    m_pBtnDel->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/DeleteDevice"), true)));
    m_pTable = new AccountCheckBoxTableView(this);
    m_pTable->setObjectName(QStringLiteral("tableView"));
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_pBtnAdd);
    row->addWidget(m_pBtnDel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addWidget(m_pTable);

    ztAccountTableModel* users = accounts();
    if (users)
        connect(users, &ztAccountTableModel::curUserChangeSingal, this, &Widget_Account_Table::CheckUserRights);
    connect(m_pBtnDel, &QPushButton::clicked, this, &Widget_Account_Table::deleteCheckedRows);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &Widget_Account_Table::OnAddBtnClicked);
    m_pTable->setDragEnabled(true);
    m_pTable->setShowGrid(false);
    if (users)
        m_pTable->setModelAndDelegate(users->getTableModel(), 4, true, -1);
    connect(m_pTable, &AccountCheckBoxTableView::modifyRowReq, this, &Widget_Account_Table::modifyRow);
    connect(m_pTable, &AccountCheckBoxTableView::deleteRowReq, this, &Widget_Account_Table::deleteRow);
    CheckUserRights();
}

void Widget_Account_Table::CheckUserRights()
{
    ZTCurUserRight* right = Model_ServiceLocator::getCurUserRight();
    m_pBtnAdd->setEnabled(right && right->isPermissionAddUser());
    m_pBtnDel->setEnabled(right && right->isPermissionDeleteUser());
}

QPoint Widget_Account_Table::getCenterPos() const
{
    return m_pTable->mapToGlobal(QPoint(0, 0)) + QPoint(m_pTable->width() / 2, m_pTable->height() / 2);
}

int Widget_Account_Table::modelRow(int viewRow) const
{
    QAbstractItemModel* m = m_pTable->model();
    if (!m || viewRow < 0 || viewRow >= m->rowCount())
        return -1;
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(m);
    const QModelIndex i = m->index(viewRow, 0);
    return proxy ? proxy->mapToSource(i).row() : viewRow;
}

void Widget_Account_Table::enableTree()
{
    if (ztTreeModel* t = Model_ServiceLocator::getGroupModel())
        t->SetItemDisable(false);
}

void Widget_Account_Table::OnAddBtnClicked()
{
    runFrame(new Widget_Account_Add(true, nullptr, -1), 942);
    enableTree();
}

void Widget_Account_Table::modifyRow(int viewRow)
{
    const int row = modelRow(viewRow);
    ztAccountTableModel* users = accounts();
    ZTUser* u = users && row >= 0 ? users->GetUserByRow(row) : nullptr;
    if (!u)
        return;
    if (runFrame(new Widget_Account_Add(false, u, row), 513))
        Msg().success(LoadStringFromID(514));
    enableTree();
}

void Widget_Account_Table::deleteRow(int viewRow)
{
    const int row = modelRow(viewRow);
    ztAccountTableModel* users = accounts();
    if (!users || row < 0)
        return;
    if (confirm(512))
        users->deleteUserInfo(row);
}

void Widget_Account_Table::deleteCheckedRows()
{
    ztAccountTableModel* users = accounts();
    if (!users || users->rowCount() == 0) {
        Msg().warning(LoadStringFromID(937));
        return;
    }
    if (m_pTable->getHeaderView()->checkState() == Qt::Unchecked) {
        Msg().warning(LoadStringFromID(938));
        return;
    }
    if (!confirm(939))
        return;
    if (!users->deleteUsersInfo(this))
        Msg().error(LoadStringFromID(941));
    const QPoint c = getCenterPos();
    emit StartWaitForDialgRequest(c.x(), c.y());
}
