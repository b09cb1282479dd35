/*
 * Paints column 1 as a centred check box and flips the model's ChannelBitRole value on a
 * left-button release in the cell; other columns keep the standard painting. paint() and
 * editorEvent() read the value through the same role, and an index without a valid value gets no
 * box and takes no click. The delegate keeps no copy of the value, so a repaint rests on the model
 * announcing the change.
 */
#include "ztfacealarmconfigdelegate.h"

#include "ztfacealarmconfigmodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ztFaceAlarmConfigDelegate::ztFaceAlarmConfigDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect ztFaceAlarmConfigDelegate::checkRect(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    // Only the size of this rectangle is used; the position comes from centring it in the cell.
    const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, r.size(), option.rect);
}

void ztFaceAlarmConfigDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain(option);
    initStyleOption(&plain, index);
    // With the text gone, the item control still draws the background and selection, but nothing
    // lies under the box.
    plain.text.clear();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
    const QVariant bit = index.data(ztFaceAlarmConfigmodel::ChannelBitRole);
    if (!bit.isValid())
        return; // no channel shown
    QStyleOptionButton box;
    box.rect = checkRect(option);
    box.state = (option.state & QStyle::State_Enabled ? QStyle::State_Enabled : QStyle::State_None) |
                (bit.toInt() ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
}

bool ztFaceAlarmConfigDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    if (index.column() != 1 || event->type() != QEvent::MouseButtonRelease || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The whole cell takes the click, not just the rectangle from checkRect().
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos()))
        return false;
    const QVariant bit = index.data(ztFaceAlarmConfigmodel::ChannelBitRole);
    if (!bit.isValid())
        return false;
    return model->setData(index, bit.toInt() ? 0 : 1, ztFaceAlarmConfigmodel::ChannelBitRole);
}
