/*
 * Draws the check state held in one model role as a box and flips it on a left press inside that
 * box. The base class's paint calls back into initStyleOption, which adds the box from the role.
 * editorEvent runs the same initStyleOption on its own copy of the option, so the rectangle it
 * tests matches the one drawn.
 */
#include "ztrolecheckdelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {
const char kNoCheckBox[] = "UnShowCheckBox";
}

ZTRoleCheckDelegate::ZTRoleCheckDelegate(int role, QObject* parent) : QStyledItemDelegate(parent), m_role(role) {}

void ZTRoleCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

void ZTRoleCheckDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (!index.isValid() || !option)
        return;
    if (option->version > 3) {
        option->index = index;
        const QVariant v = index.data(m_role);
        if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kNoCheckBox)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(v.toInt());
        }
    }
    // The base class fills in text, font and icon. It runs last, so an index that also answers
    // Qt::CheckStateRole gets that role's state instead.
    QStyledItemDelegate::initStyleOption(option, index);
}

bool ZTRoleCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(m_role);
    if (!value.isValid() || value.toString() == QLatin1String(kNoCheckBox))
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return true;
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, widget);
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton || !box.contains(me->pos()))
        return false;
    // The press has already toggled, so the release is only consumed. A double click toggles once
    // more: from 0 the press gives 2 and the double click 0 again.
    if (t == QEvent::MouseButtonRelease)
        return true;
    const int current = value.toInt();
    // A value above 2 is left as it is, yet the click still counts as handled.
    if (current <= 2) {
        model->setData(index, current == 2 ? 0 : 2, m_role);
        toggled();
    }
    return true;
}
