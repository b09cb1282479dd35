/*
 * Draws the attendance table's cells on top of the default item painting: a detail button in
 * column 3 and a status mark in the columns from 4 up to endIndex. No real button sits in a cell;
 * hidden ones lend their look to the style's drawing. Mouse events in column 3 leave their
 * position and state in mousePos and pressState, which paint reads to show the button hovered or
 * pressed. A left release on the button emits openDetail with the row.
 */
#include "ztattendancetabledelegate.h"

#include "resfun.h"
#include "sspushbutton.h"
#include "ztattendancetablemodel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

QString png(const char* name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("PNG"));
}

} // namespace

// The buttons have no parent widget, so the delegate owns them through its smart pointers.
ZTAttendanceTableDelegate::ZTAttendanceTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent), detailButton(std::make_unique<SSPushButton>(nullptr)),
      lateButton(std::make_unique<SSPushButton>(nullptr)), leaveEarlyButton(std::make_unique<SSPushButton>(nullptr)),
      iconButton(std::make_unique<QPushButton>())
{
    detailButton->setBorderImage(png("faceID/attendance_detail"), 3, 48, 6, 0);
    lateButton->setBorderImage(png("faceID/attendance_late"), 0, 0, 0, 0);
    leaveEarlyButton->setBorderImage(png("faceID/attendance_leaveearly"), 0, 0, 0, 0);
    iconButton->setStyleSheet(QStringLiteral("border:1px;"));
    normalIcon = QIcon(png("faceID/attendance_normal"));
    lateIcon = QIcon(png("faceID/attendance_late"));
    leaveEarlyIcon = QIcon(png("faceID/attendance_leaveearly"));
    absenceIcon = QIcon(png("faceID/attendance_absence"));
}

ZTAttendanceTableDelegate::~ZTAttendanceTableDelegate() = default;

// Centres the button in the cell. Painting and hit testing both use this, so the clickable area
// matches the drawn one. A button 24 wide in a cell 80 wide at x 100 starts at 100 + (80 - 24) / 2
// = 128.
QRect ZTAttendanceTableDelegate::buttonRect(const QRect& cell) const
{
    return QRect(cell.x() + (cell.width() - buttonSize.width()) / 2,
                 cell.y() + (cell.height() - buttonSize.height()) / 2, buttonSize.width(), buttonSize.height());
}

void ZTAttendanceTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Drops the focus flag so that no focus frame is drawn around the cell.
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const int column = index.column();
    const QRect rect = buttonRect(option.rect);
    if (column == 3) {
        QStyleOptionButton button;
        button.rect = rect;
        button.state = QStyle::State_Enabled;
        // One position serves the whole table, so only the cell whose button lies under it shows a
        // hover or a press.
        if (rect.contains(mousePos)) {
            if (pressState == 1)
                button.state |= QStyle::State_Sunken;
            else if (pressState == 0)
                button.state |= QStyle::State_MouseOver;
        }
        // The hidden button is passed as the widget, so that the style can take that button's own
        // styling into account.
        detailButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, detailButton.get());
        return;
    }
    if (column < 4 || column >= endIndex)
        return;
    QStyleOptionButton button;
    button.rect = rect;
    button.iconSize = buttonSize;
    // A cell without a code reads as 0, which falls to the default case and gets no mark.
    const int code = index.data(ZTAttendanceTableModel::CodeRole).toInt();
    switch (code) {
    case 1: button.state = QStyle::State_Enabled; button.icon = normalIcon; break;
    case 2: button.state = QStyle::State_Enabled; button.icon = lateIcon; break;
    case 4: button.state = QStyle::State_Enabled; button.icon = leaveEarlyIcon; break;
    case 8: button.state = QStyle::State_Enabled; button.icon = absenceIcon; break;
    // 6 is 2 + 4, the codes of late and leave early together. Other sums, such as 3, have no case
    // and draw nothing.
    case 6: {
        // Late and leave early: both marks side by side.
        QStyleOptionButton left;
        // The marks move two spacings each way from the centre: with a spacing of 5 they stand 20
        // apart, leave early on the left and late on the right.
        left.rect = rect.translated(-2 * spacing, 0);
        leaveEarlyButton->style()->drawControl(QStyle::CE_PushButton, &left, painter, leaveEarlyButton.get());
        QStyleOptionButton right;
        right.rect = rect.translated(2 * spacing, 0);
        lateButton->style()->drawControl(QStyle::CE_PushButton, &right, painter, lateButton.get());
        button.rect = right.rect;
        break;
    }
    default:
        return;
    }
    // Code 6 has drawn its two marks already and leaves the icon null, so it is skipped here.
    if (!button.icon.isNull())
        iconButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, iconButton.get());
}

bool ZTAttendanceTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    // Other columns do not reach the base class either, so its handling of checkable items does
    // not run in this table.
    if (index.column() != 3)
        return false;
    return DetailEvent(event, option, index);
}

bool ZTAttendanceTableDelegate::DetailEvent(QEvent* event, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return eventResult;
    // The cast holds because only press, release and move events get past the test above.
    auto* e = static_cast<QMouseEvent*>(event);
    mousePos = e->localPos().toPoint();
    // Starts from neither state on each event: 1 is pressed, 0 is hovered, -1 is none. A move off
    // the button or a release thus clears the earlier state.
    pressState = -1;
    const QRect rect = buttonRect(option.rect);
    const bool inside = rect.contains(mousePos);
    eventResult = true;
    if (t == QEvent::MouseButtonPress) {
        // Not consumed: the view still selects the row.
        eventResult = false;
        if (e->button() == Qt::LeftButton && inside)
            pressState = 1;
    } else if (t == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton && inside)
            emit openDetail(index.row());
    } else if (inside) {
        pressState = 0;
    }
    return eventResult;
}
