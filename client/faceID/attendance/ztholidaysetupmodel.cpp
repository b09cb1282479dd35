#include "ztholidaysetupmodel.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sspushbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

int ZTHolidaySetupModel::s_sortColumn = 4;
bool ZTHolidaySetupModel::s_descending[4] = {false, false, false, false};

bool compareBarData(const Holiday_data_& a, const Holiday_data_& b)
{
    const int column = ZTHolidaySetupModel::s_sortColumn;
    if (column < 2 || column > 5)
        return false;
    const bool flag = ZTHolidaySetupModel::s_descending[column - 2];
    switch (column) {
    case 2: return flag ? a.Days > b.Days : a.Days < b.Days;
    case 3: return flag ? (a.Holiday_type == 2 && b.Holiday_type != 2) : (a.Holiday_type == 1 && b.Holiday_type != 1);
    case 4: return flag ? a.Date < b.Date : a.Date > b.Date;
    default: return flag ? (!a.Annual_cycle && b.Annual_cycle) : (a.Annual_cycle && !b.Annual_cycle);
    }
}

ZTHolidaySetupModel::ZTHolidaySetupModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_headers << QString() << LoadStringFromID(1715) << LoadStringFromID(1716) << LoadStringFromID(1717)
              << LoadStringFromID(1345) << LoadStringFromID(1720) << LoadStringFromID(817);
    std::fill(std::begin(s_descending), std::end(s_descending), false);
}

int ZTHolidaySetupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZTHolidaySetupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ZTHolidaySetupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return 132;
    const Holiday_data_& h = m_rows.at(index.row());
    if (role == kCheckRole) {
        if (index.column() == 0)
            return m_checked.value(h.Holiday);
        if (index.column() == 4)
            return h.Date;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1: return h.Holiday;
    case 2: return h.Days;
    case 3: return LoadStringFromID(h.Holiday_type == 1 ? 1719 : 1718);
    case 4: {
        const QDate last = h.Date.addDays(h.Days - 1);
        if (!h.Date.isValid() || !last.isValid())
            return QString();
        return QStringLiteral("%1-%2").arg(h.Date.toString(QStringLiteral("MM/dd")), last.toString(QStringLiteral("MM/dd")));
    }
    // "No" has its own text: the number the table once named reads "Cancel".
    case 5: return LoadStringFromID(h.Annual_cycle ? 315 : 9650);
    default: return QVariant();
    }
}

bool ZTHolidaySetupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != kCheckRole || !index.isValid() || index.column() != 0 || index.row() >= m_rows.size())
        return false;
    m_checked[m_rows.at(index.row()).Holiday] = value.toBool();
    changeHeaderViewCheckBox();
    emit dataChanged(index, index);
    return true;
}

QVariant ZTHolidaySetupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QVariant();
}

Qt::ItemFlags ZTHolidaySetupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTHolidaySetupModel::setHolidayData(const QList<Holiday_data_>& holidays)
{
    beginResetModel();
    m_rows = holidays;
    m_checked.clear();
    for (const Holiday_data_& h : holidays)
        m_checked.insert(h.Holiday, false);
    endResetModel();
    s_sortColumn = 4;
    std::fill(std::begin(s_descending), std::end(s_descending), false);
    sortByColumnRes(4);
    emit changeCheckBox(Qt::Unchecked);
    emit deleteBtnEnableSig(false);
}

QStringList ZTHolidaySetupModel::getDeleteHoliday() const
{
    QStringList out;
    for (auto it = m_checked.cbegin(); it != m_checked.cend(); ++it)
        if (it.value())
            out << it.key();
    return out;
}

void ZTHolidaySetupModel::changeSubCheckBox(Qt::CheckState state)
{
    for (auto it = m_checked.begin(); it != m_checked.end(); ++it)
        it.value() = state == Qt::Checked;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 0));
    emit deleteBtnEnableSig(state == Qt::Checked);
}

void ZTHolidaySetupModel::sortByColumnRes(int column)
{
    if (column < 2 || column > 5)
        return;
    s_sortColumn = column;
    s_descending[column - 2] = !s_descending[column - 2];
    beginResetModel();
    std::sort(m_rows.begin(), m_rows.end(), compareBarData);
    endResetModel();
}

void ZTHolidaySetupModel::changeHeaderViewCheckBox()
{
    const int set = int(std::count(m_checked.cbegin(), m_checked.cend(), true));
    if (set == 0) {
        emit changeCheckBox(Qt::Unchecked);
        emit deleteBtnEnableSig(false);
    } else if (set == m_checked.size()) {
        emit changeCheckBox(Qt::Checked);
        emit deleteBtnEnableSig(true);
    } else {
        emit changeCheckBox(Qt::PartiallyChecked);
        emit deleteBtnEnableSig(true);
    }
}

ZTHolidaySetupDelegate::ZTHolidaySetupDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_pButton(new SSPushButton(nullptr))
{
    m_pButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
}

ZTHolidaySetupDelegate::~ZTHolidaySetupDelegate()
{
    delete m_pButton;
}

QRect ZTHolidaySetupDelegate::buttonRect(const QRect& cell)
{
    return QRect(cell.left() + (cell.width() - 25) / 2, cell.top() + (cell.height() - 25) / 2, 25, 25);
}

void ZTHolidaySetupDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == 0) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(ZTHolidaySetupModel::kCheckRole).toBool() ? Qt::Checked : Qt::Unchecked;
    }
}

void ZTHolidaySetupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
    if (index.column() != 6)
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.state = QStyle::State_Enabled;
    if (button.rect.contains(m_mouse)) {
        if (m_look == 1)
            button.state |= QStyle::State_Sunken;
        else if (m_look == 0)
            button.state |= QStyle::State_MouseOver;
    }
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_pButton);
}

bool ZTHolidaySetupDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                       || event->type() == QEvent::MouseMove;
    if (index.column() == 6) {
        if (!mouse)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        m_mouse = e->pos();
        m_look = -1;
        const QRect r = buttonRect(option.rect);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (e->button() == Qt::LeftButton && r.contains(e->pos()))
                m_look = 1;
            return false;
        case QEvent::MouseButtonRelease:
            if (e->button() == Qt::LeftButton && r.contains(e->pos()))
                emit modifyHoliday(index.sibling(index.row(), 1).data().toString());
            return true;
        default:
            if (r.contains(e->pos())) {
                QApplication::setOverrideCursor(Qt::PointingHandCursor);
                m_look = 0;
            }
            return true;
        }
    }
    if (index.column() == 0 && (index.flags() & Qt::ItemIsUserCheckable) && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        if (!box.contains(e->pos()))
            return false;
        model->setData(index, !index.data(ZTHolidaySetupModel::kCheckRole).toBool(), ZTHolidaySetupModel::kCheckRole);
        return true;
    }
    return false;
}
