/*
 * Shows and toggles a check box stored under a model role chosen by the delegate's kind, instead
 * of Qt's own check role. initStyleOption feeds that role into the style option, which serves both
 * painting and the hit test in editorEvent.
 */
#include "ztplaybackmodeldelege.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {
const char kNoCheckBox[] = "UnShowCheckBox";
}

ZTPlayBackModelDelege::ZTPlayBackModelDelege(int kind, QObject* parent) : QStyledItemDelegate(parent), m_kind(kind) {}

int ZTPlayBackModelDelege::roleOfKind(int kind)
{
    switch (kind) {
    case 0: return 369;
    case 1: return 359;
    case 2: return 378;
    default: return -1;
    }
}

void ZTPlayBackModelDelege::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    // Drops the focus rectangle on a copy, as the given option is const.
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

void ZTPlayBackModelDelege::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    const int role = roleOfKind(m_kind);
    if (index.isValid() && index.model() && option && role >= 0) {
        option->index = index;
        const QVariant v = index.data(role);
        // A null value or the marker text leaves the item without a check box.
        if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kNoCheckBox)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(v.toInt());
        }
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

bool ZTPlayBackModelDelege::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const int role = roleOfKind(m_kind);
    const QVariant value = role >= 0 ? index.data(role) : QVariant();
    if (!value.isValid())
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return true;
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QWidget* widget = o.widget;
    // The view's own style places the box, so the hit area follows what is drawn.
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, widget);
    auto* me = static_cast<QMouseEvent*>(event);
    // Toggles on press and double-click, not on release, so two quick clicks toggle twice. 0
    // becomes 2; 1 and 2 become 0.
    if (me->button() == Qt::LeftButton && box.contains(me->pos()) && t != QEvent::MouseButtonRelease)
        model->setData(index, value.toInt() == 0 ? 2 : 0, role);
    // Claims the event even outside the box, so the base class never handles it.
    return true;
}
