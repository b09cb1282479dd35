#include "ztfaceidmodeldelege.h"

#include <QApplication>
#include <QMouseEvent>

namespace {
bool showsBox(const QVariant& v)
{
    return v.isValid() && !v.isNull() && v != QVariant(QStringLiteral("UnShowCheckBox"));
}
} // namespace

void ZTSearchCheckDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (index.isValid() && option->version >= 4) {
        option->index = index;
        const QVariant v = index.data(m_nRole);
        if (showsBox(v)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(v.toInt());
        }
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void ZTSearchCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

bool ZTSearchCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(m_nRole);
    if (!value.isValid())
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return true; // taken: a key does not toggle the box
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton || !box.contains(me->localPos().toPoint()))
        return false;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        const int v = value.toInt();
        if (value.canConvert<int>() && value.type() != QVariant::String && (v == 0 || v == 1 || v == 2))
            model->setData(index, v == 2 ? 0 : 2, m_nRole);
    }
    return true;
}
