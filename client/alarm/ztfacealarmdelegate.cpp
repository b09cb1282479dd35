/*
 * Lets the base class paint a cell, then draws an on or off icon over column 1 as a push button
 * control. switchRect() gives both the painted area and the click area, so the two stay in step.
 * The state lives in the model under kSwitchRole: paint() reads it and editorEvent() writes the
 * flipped value back.
 */
#include "ztfacealarmdelegate.h"

#include "resfun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

ztFaceAlarmDelegate::ztFaceAlarmDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_pButton(std::make_unique<QPushButton>())
{
    m_onIcon = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_on"), true));
    m_offIcon = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_off"), true));
}

ztFaceAlarmDelegate::~ztFaceAlarmDelegate() = default;

QRect ztFaceAlarmDelegate::switchRect(const QRect& cell)
{
    // A 100 x 30 cell at the origin puts the switch at x = 26, y = 7.
    return QRect(cell.x() + (cell.width() - 47) / 2, cell.y() + (cell.height() - 16) / 2, 47, 16);
}

void ztFaceAlarmDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() != 1)
        return;
    QStyleOptionButton button;
    button.rect = switchRect(option.rect);
    button.iconSize = QSize(47, 16);
    button.state = QStyle::State_Enabled;
    if (index.data(kSwitchRole).toInt() != 0) {
        button.icon = m_onIcon;
    } else {
        button.icon = m_offIcon;
        button.state |= QStyle::State_Off;
    }
    // m_pButton is never shown; it is only the widget argument the style may consult.
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_pButton.get());
}

bool ztFaceAlarmDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    // Runs for every event that reaches an enabled cell, before the column is checked; with no
    // override cursor set it does nothing.
    QApplication::restoreOverrideCursor();
    if (index.column() != 1 || event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::LeftButton && switchRect(option.rect).contains(e->pos()))
        model->setData(index, index.data(kSwitchRole).toInt() == 0 ? 1 : 0, kSwitchRole);
    // Not consumed: the view still selects the row.
    return false;
}
