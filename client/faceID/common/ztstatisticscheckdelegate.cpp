/*
 * Shows and toggles a check box kept in a role given at construction. Painting reaches
 * initStyleOption through the base class, and editorEvent calls it as well, so a click is tested
 * against the same box that was drawn.
 */
#include "ztstatisticscheckdelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {

bool validRoleValue(const QVariant& v)
{
    return v.isValid() && !v.isNull() && v.toString() != QLatin1String("UnShowCheckBox");
}

} // namespace

ztStatisticsCheckDelegate::ztStatisticsCheckDelegate(int role, bool faceRules, QObject* parent)
    : QStyledItemDelegate(parent), m_role(role), m_faceRules(faceRules)
{
}

void ztStatisticsCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The focus flag is cleared on a copy, so no focus frame is drawn.
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

void ztStatisticsCheckDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return;
    if (option->version >= 4) {
        option->index = index;
        const QVariant v = index.model()->data(index, m_role);
        if (validRoleValue(v)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            // The role's number is the Qt state: 0 unchecked, 1 partly checked, 2 checked.
            option->checkState = Qt::CheckState(v.toInt());
        }
    }
    // Runs last, so a Qt::CheckStateRole value in the model would override the state set above.
    QStyledItemDelegate::initStyleOption(option, index);
}

bool ztStatisticsCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    // Without a model no flags are set and the event is refused.
    const Qt::ItemFlags flags = model ? model->flags(index) : Qt::ItemFlags();
    if (!index.isValid() || !(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    if (m_faceRules && !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(m_role);
    if (!value.isValid())
        return false;
    const QEvent::Type t = event->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    if (!mouse)
        return !m_faceRules;
    auto* me = static_cast<QMouseEvent*>(event);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    const bool inBox = me->button() == Qt::LeftButton && box.contains(me->pos());
    // Toggles on the press, not the release; a double click counts as a second press and toggles
    // back.
    if (inBox && t != QEvent::MouseButtonRelease) {
        const int v = value.toInt();
        // Face rules turn 0 and 1 into 2 and 2 into 0, leaving other values alone.
        if (m_faceRules) {
            if (v == 0 || v == 1)
                model->setData(index, 2, m_role);
            else if (v == 2)
                model->setData(index, 0, m_role);
        } else {
            // Here 0 becomes 2 and anything else, a partial 1 included, becomes 0.
            model->setData(index, v == 0 ? 2 : 0, m_role);
        }
    }
    return m_faceRules ? inBox : true;
}
