/*
 * Draws the table's cells and turns mouse events on them into signals or check state changes.
 * editorEvent stores the last pointer position and one button state in members shared by all rows,
 * and paint reads them back to choose each button's look, so only the cell whose button holds that
 * position is highlighted. Column 0 writes its new state to the model, while columns 2 and 3 just
 * emit the row.
 */
#include "ztlocaldiskdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ztlocaldiskdelegate::ztlocaldiskdelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Has no parent, so the destructor deletes it; paint passes it to the style as the widget
    // whose look the drawn buttons take.
    m_pButton = new SSPushButton(nullptr);
    m_pButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), false,
                                                         QStringLiteral("svg")),
                              3, 20, 6, 0);
}

ztlocaldiskdelegate::~ztlocaldiskdelegate()
{
    delete m_pButton;
}

QRect ztlocaldiskdelegate::buttonRect(const QRect& cell)
{
    // Centres a 20 by 20 square: a cell at 0,0 that is 100 wide and 30 high gives left 40 and top
    // 5. Drawing and hit testing share it, so they agree.
    return QRect(cell.left() + (cell.width() - 20) / 2, cell.top() + (cell.height() - 20) / 2, 20, 20);
}

void ztlocaldiskdelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == 0) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::CheckStateRole).toInt() == 2 ? Qt::Checked : Qt::Unchecked;
    }
}

void ztlocaldiskdelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() != 3)
        return;
    QStyleOptionButton b;
    b.rect = buttonRect(option.rect);
    b.state = QStyle::State_Enabled;
    const bool inside = b.rect.contains(m_x, m_y);
    if (m_nState == 1 && inside)
        b.state |= QStyle::State_Sunken;
    else if (m_nState == 0 && inside)
        b.state |= QStyle::State_MouseOver;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter, m_pButton);
}

bool ztlocaldiskdelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    const Qt::ItemFlags f = model->flags(index);
    if (!(f & Qt::ItemIsEnabled))
        return false;
    const QEvent::Type t = event->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                       t == QEvent::MouseMove || t == QEvent::MouseButtonDblClick;
    // Stays null for other events, such as keys, so its uses below are guarded.
    auto* e = mouse ? static_cast<QMouseEvent*>(event) : nullptr;
    if (index.column() == 3) {
        // Dropped on each event first, so a move off the button ends the highlight.
        m_nState = -1;
        if (e) {
            m_x = e->pos().x();
            m_y = e->pos().y();
            const bool inside = buttonRect(option.rect).contains(e->pos());
            if (t == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && inside) {
                m_nState = 1;
                return false;
            }
            if (t == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton && inside)
                emit ModifyPath(index.row());
            else if (t == QEvent::MouseMove && inside)
                m_nState = 0;
        }
        return true;
    }
    if (index.column() == 2 && t == QEvent::MouseButtonDblClick) {
        emit ChangePath(index.row());
        return false;
    }
    if (index.column() == 0 && (f & Qt::ItemIsUserCheckable) && e && t == QEvent::MouseButtonPress &&
        e->button() == Qt::LeftButton) {
        QStyleOptionViewItem o(option);
        // Sets HasCheckIndicator, without which the style has no indicator to place for the hit
        // test.
        initStyleOption(&o, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        if (style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, w).contains(e->pos())) {
            const int now = index.data(Qt::CheckStateRole).toInt();
            // 2 becomes 0; both 0 and 1 become 2.
            model->setData(index, now != 2 ? 2 : 0, Qt::CheckStateRole);
            return true;
        }
    }
    return false;
}
