#include "ztalarmconfigdelege.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {
const char kNoCheckBox[] = "UnShowCheckBox";
}

ZTAlarmConfigDelege::ZTAlarmConfigDelege(int kind, QObject* parent) : QStyledItemDelegate(parent), m_kind(kind) {}

int ZTAlarmConfigDelege::role() const
{
    return m_kind == 0 ? 365 : 363;
}

void ZTAlarmConfigDelege::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

void ZTAlarmConfigDelege::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (!option || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    if (option->type == QStyleOption::SO_ViewItem && option->version >= 4) {
        option->index = index;
        const QVariant v = index.data(role());
        if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kNoCheckBox)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::CheckState(v.toInt());
        }
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

bool ZTAlarmConfigDelege::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (!event || !model || !index.isValid())
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(role());
    if (!value.isValid())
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
    if (me->button() != Qt::LeftButton || !box.contains(me->localPos().toPoint()))
        return false;
    if (t == QEvent::MouseButtonRelease)
        return true;
    // A value outside the three states is nobody's toggle.
    const int current = value.toInt();
    if (current >= 0 && current <= 2) {
        model->setData(index, current == 2 ? 0 : 2, role());
        if (m_kind == 0)
            emit UpDatascheduleView();
        else
            emit UpDateConfigView();
    }
    return true;
}
