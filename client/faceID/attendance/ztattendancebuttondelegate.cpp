#include "ztattendancebuttondelegate.h"

#include "ztcellbuttons.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

ztAttendanceButtonDelegate::ztAttendanceButtonDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ztAttendanceButtonDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (option && index.column() == 0) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void ztAttendanceButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() != buttonColumn())
        return;
    const QList<QRect> rects = buttonRects(option.rect);
    for (int i = 0; i < rects.size(); ++i) {
        const bool looks = lookOnEveryButton() || rects[i].contains(m_pointer.pos);
        ztcell::drawButton(painter, rects[i], buttonSource(i), true, looks && m_pointer.state == 0,
                           looks && m_pointer.state == 1);
    }
}

bool ztAttendanceButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!model || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    ztcell::restoreCursor();
    if (index.column() == 0 && (model->flags(index) & Qt::ItemIsUserCheckable)) {
        if (event->type() != QEvent::MouseButtonPress)
            return true;
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, view);
        if (box.contains(static_cast<QMouseEvent*>(event)->pos())) {
            const int state = index.data(Qt::CheckStateRole).toInt();
            model->setData(index, state == 2 ? 0 : 2, Qt::CheckStateRole);
        }
        return true;
    }
    if (index.column() == buttonColumn())
        return buttonEvent(event, option, index);
    return false;
}

bool ztAttendanceButtonDelegate::handleButtons(QEvent* event, const QStyleOptionViewItem& option,
                                               const QModelIndex& index)
{
    int released = -1, over = -1;
    const QList<QRect> rects = buttonRects(option.rect);
    if (!m_pointer.follow(event, rects, &released, &over))
        return false;
    // A press is left to the view (it selects the row), unless there is no button.
    m_handled = event->type() != QEvent::MouseButtonPress || rects.isEmpty();
    if (released >= 0) {
        clicked(released, index.row());
    } else if (over >= 0) {
        ztcell::pointingHand();
        hovered(over, static_cast<QMouseEvent*>(event)->globalPos());
    }
    return m_handled;
}
