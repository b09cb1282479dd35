#include "ztpersonnelmanagementdelegate.h"

#include "sspushbutton.h"
#include "ztcellbuttons.h"

ZTPersonnelManagementDelegate::ZTPersonnelManagementDelegate(QObject* parent) : ztAttendanceButtonDelegate(parent)
{
    const char* const images[] = {"Equipmentmanagement/Edit", "Equipmentmanagement/Setting",
                                  "Equipmentmanagement/delete"};
    for (int i = 0; i < 3; ++i)
        m_pButtons[i] = ztcell::styledButton(images[i]);
}

ZTPersonnelManagementDelegate::~ZTPersonnelManagementDelegate()
{
    for (SSPushButton* b : m_pButtons)
        delete b;
}

QRect ZTPersonnelManagementDelegate::buttonRect(const QRect& cell, int i)
{
    // Three 24-pixel buttons 6 apart, centred on the cell's inclusive corners.
    const int left = cell.left() + (cell.right() - cell.left() - 84) / 2 + 30 * i;
    const int top = cell.top() + (cell.bottom() - cell.top() - 24) / 2;
    return QRect(QPoint(left, top), QPoint(left + 24, top + 24));
}

QList<QRect> ZTPersonnelManagementDelegate::buttonRects(const QRect& cell) const
{
    return {buttonRect(cell, 0), buttonRect(cell, 1), buttonRect(cell, 2)};
}

QWidget* ZTPersonnelManagementDelegate::buttonSource(int button) const
{
    return button >= 0 && button < 3 ? m_pButtons[button] : nullptr;
}

bool ZTPersonnelManagementDelegate::OperateEvent(QEvent* event, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index)
{
    return handleButtons(event, option, index);
}

void ZTPersonnelManagementDelegate::clicked(int button, int row)
{
    if (button == 0)
        emit ModifyInfo(row);
    else if (button == 1)
        emit RemoteInfo(row);
    else
        emit deleteInfo(row);
}
