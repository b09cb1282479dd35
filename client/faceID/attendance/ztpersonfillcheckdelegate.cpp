#include "ztpersonfillcheckdelegate.h"

#include "sspushbutton.h"
#include "ztcellbuttons.h"

#include <QMouseEvent>

ztPersonFillCheckDelegate::ztPersonFillCheckDelegate(QObject* parent) : ztAttendanceButtonDelegate(parent)
{
    m_pEditBtn = ztcell::styledButton("Equipmentmanagement/Edit");
}

ztPersonFillCheckDelegate::~ztPersonFillCheckDelegate()
{
    delete m_pEditBtn;
}

QRect ztPersonFillCheckDelegate::buttonRect(const QRect& cell)
{
    const int left = cell.left() + (cell.right() - cell.left() - 24) / 2;
    const int top = cell.top() + (cell.bottom() - cell.top() - 24) / 2;
    return QRect(left, top, 25, 25);
}

QWidget* ztPersonFillCheckDelegate::buttonSource(int) const
{
    return m_pEditBtn;
}

bool ztPersonFillCheckDelegate::OperateEvent(QEvent* event, const QStyleOptionViewItem&, const QModelIndex& index)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    m_pointer.pos = me->pos();
    m_pointer.state = -1;
    m_handled = true;
    if (t == QEvent::MouseButtonPress) {
        m_handled = false;
        if (me->button() == Qt::LeftButton)
            m_pointer.state = 1;
    } else if (t == QEvent::MouseButtonRelease) {
        if (me->button() == Qt::LeftButton)
            clicked(0, index.row());
    } else {
        ztcell::pointingHand();
        m_pointer.state = 0;
    }
    return m_handled;
}
