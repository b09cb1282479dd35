#include "modeltablepushbuttondelegate.h"

#include "resfun.h"
#include "sspushbutton.h"
#include "ztdevtablemodel.h"
#include "ztitemdata.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {
QIcon themed(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}
} // namespace

ModelTablePushbuttonDelegate::ModelTablePushbuttonDelegate(int checkColumn, QObject* parent)
    : QStyledItemDelegate(parent), m_checkColumn(checkColumn)
{
    m_offline = themed("Equipmentmanagement/Offline");
    m_online = themed("Equipmentmanagement/Online");
    m_recordEmpty = themed("Equipmentmanagement/RecordEmpty");
    m_record = themed("Equipmentmanagement/Record");
    m_pDelete = new SSPushButton(nullptr);
    m_pDelete->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20, 6, 0);
    m_pEdit = new SSPushButton(nullptr);
    m_pEdit->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
}

ModelTablePushbuttonDelegate::~ModelTablePushbuttonDelegate()
{
    delete m_pDelete;
    delete m_pEdit;
}

QRect ModelTablePushbuttonDelegate::buttonRect(const QRect& cell, int i) const
{
    const int total = m_buttonCount * m_buttonSize.width() + (m_buttonCount - 1) * m_spacing;
    const int left = (cell.width() - total) / 2;
    const int top = (cell.height() - m_buttonSize.height()) / 2;
    return QRect(cell.left() + left + i * (m_buttonSize.width() + m_spacing), cell.top() + top, m_buttonSize.width(),
                 m_buttonSize.height());
}

void ModelTablePushbuttonDelegate::drawButton(QPainter* painter, const QRect& rect, const QIcon& icon, bool enabled,
                                              QWidget* source, bool hovered, bool pressed) const
{
    QStyleOptionButton b;
    b.rect = rect;
    b.icon = icon;
    b.iconSize = m_buttonSize;
    b.state = enabled ? QStyle::State_Enabled : QStyle::State_Off;
    if (hovered)
        b.state |= QStyle::State_MouseOver;
    if (pressed)
        b.state |= QStyle::State_Sunken;
    QStyle* style = source ? source->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &b, painter, source);
}

void ModelTablePushbuttonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    const QRect cell = option.rect;
    const QRect centred(cell.left() + (cell.width() - m_buttonSize.width()) / 2,
                        cell.top() + (cell.height() - m_buttonSize.height()) / 2, m_buttonSize.width(),
                        m_buttonSize.height());
    switch (index.column()) {
    // The status and record icons alone: a push button with a transparent
    // background drew them on black squares.
    case 4: {
        const bool online = index.data(257).toBool();
        (online ? m_online : m_offline).paint(painter, centred, Qt::AlignCenter, online ? QIcon::Normal : QIcon::Disabled);
        break;
    }
    case 5: {
        const bool recording = index.data(258).toInt() != 0;
        (recording ? m_record : m_recordEmpty)
            .paint(painter, centred, Qt::AlignCenter, recording ? QIcon::Normal : QIcon::Disabled);
        break;
    }
    case 6: {
        const QRect r = buttonRect(cell);
        const bool inside = r.contains(m_mousePos);
        drawButton(painter, r, QIcon(), true, m_pEdit, inside && m_pressState == 0, inside && m_pressState == 1);
        break;
    }
    default:
        break;
    }
}

void ModelTablePushbuttonDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (index.column() == m_checkColumn) {
        ztDevTableModel* m = ztDevTableModel::getProxySourceModel(index.model());
        if (ztItemData* node = m ? m->objectPointFromIndex(index) : nullptr) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = node->getTableCheckState();
        }
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

bool ModelTablePushbuttonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    ztDevTableModel* source = ztDevTableModel::getProxySourceModel(model);
    if (!source || !index.isValid())
        return false;
    const Qt::ItemFlags f = source->flags(ztDevTableModel::getSourceIndex(index));
    if (!(f & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    if ((f & Qt::ItemIsUserCheckable) && index.column() == m_checkColumn) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, w);
        if (me->button() != Qt::LeftButton || !box.contains(me->pos()))
            return false;
        ztItemData* node = source->objectPointFromIndex(index);
        if (!node)
            return false;
        source->setData(index, node->getTableCheckState() == Qt::Checked ? 0 : 2, Qt::CheckStateRole);
        return true;
    }
    if (index.column() == 6)
        return OperateEvent(event, option, index);
    return false;
}

bool ModelTablePushbuttonDelegate::OperateEvent(QEvent* event, const QStyleOptionViewItem& option,
                                                const QModelIndex& index)
{
    m_pressState = -1;
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                       || event->type() == QEvent::MouseMove;
    auto* me = mouse ? static_cast<QMouseEvent*>(event) : nullptr;
    if (me)
        m_mousePos = me->pos();
    m_bHandled = true;
    if (m_buttonCount <= 0)
        return true;
    for (int i = 0; i < m_buttonCount && me; ++i) {
        if (!buttonRect(option.rect, i).contains(me->pos()))
            continue;
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_pressState = 1;
            m_bHandled = false;
        } else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            emit ModifyChnRow(index.row());
        } else if (event->type() == QEvent::MouseMove) {
            m_pressState = 0;
        }
    }
    return m_bHandled;
}
