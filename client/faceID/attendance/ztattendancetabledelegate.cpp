/*
 * Draws the cells of the attendance table: the ordinary cell first, then a details button in
 * column 3 or a status mark in the columns from 4 up to endIndex. The status is read from the
 * model's CodeRole at each paint, so nothing is stored per cell. Mouse events are taken up in
 * column 3 alone, and columns 1 and 2 show their text as a tooltip when it does not fit.
 */
#include "ztattendancetabledelegate.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "ztattendancetablemodel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

namespace {

QString png(const char* name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("PNG"));
}

} // namespace

// The buttons lend their style and images to drawControl while cells are painted. They have no
// parent widget, so the unique_ptr members own them.
ZTAttendanceTableDelegate::ZTAttendanceTableDelegate(QObject* parent)
    : ztCellButtonDelegate(parent), detailButton(std::make_unique<SSPushButton>(nullptr)),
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

// Defaulted here, where SSPushButton is a complete type, as unique_ptr needs for deleting it.
ZTAttendanceTableDelegate::~ZTAttendanceTableDelegate() = default;

void ZTAttendanceTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Keeps the style from drawing a focus frame around the current cell.
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const int column = index.column();
    const QRect rect = centredButton(option.rect);
    if (column == 3) {
        QStyleOptionButton button;
        button.rect = rect;
        button.state = buttonLook(rect);
        detailButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, detailButton.get());
        return;
    }
    if (column < 4 || column >= endIndex)
        return;
    QStyleOptionButton button;
    button.rect = rect;
    button.iconSize = buttonSize;
    // The codes combine like bits: late 2 and leave early 4 make 6. A missing value reads as 0 and
    // gets no mark.
    const int code = index.data(ZTAttendanceTableModel::CodeRole).toInt();
    switch (code) {
    // Without State_Enabled the style would draw the icon in its disabled look.
    case 1: button.state = QStyle::State_Enabled; button.icon = normalIcon; break;
    case 2: button.state = QStyle::State_Enabled; button.icon = lateIcon; break;
    case 4: button.state = QStyle::State_Enabled; button.icon = leaveEarlyIcon; break;
    case 8: button.state = QStyle::State_Enabled; button.icon = absenceIcon; break;
    case ZTAttendanceObj::RestDayCode:
        // A rest day is neither kept nor missed: its word, in grey.
        painter->save();
        painter->setPen(QColor(0x99, 0x99, 0x99));
        painter->drawText(option.rect, Qt::AlignCenter, LoadStringFromID(9519));
        painter->restore();
        return;
    case 6: {
        // Late and leave early: both marks side by side.
        QStyleOptionButton left;
        // The marks are shifted by the same amount to either side, so the pair stays centred in
        // the cell.
        left.rect = rect.translated(-2 * spacing, 0);
        leaveEarlyButton->style()->drawControl(QStyle::CE_PushButton, &left, painter, leaveEarlyButton.get());
        QStyleOptionButton right;
        right.rect = rect.translated(2 * spacing, 0);
        lateButton->style()->drawControl(QStyle::CE_PushButton, &right, painter, lateButton.get());
        // No icon is set on button, so the drawing after the switch is passed over; both marks are
        // painted by now.
        button.rect = right.rect;
        break;
    }
    default:
        return;
    }
    if (!button.icon.isNull())
        iconButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, iconButton.get());
}

bool ZTAttendanceTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    // Returning false tells the view the event was not used, and its own handling goes on.
    if (index.column() != 3)
        return false;
    return DetailEvent(event, option, index);
}

// Uses the same centredButton rectangle as paint, so the area that reacts is the one drawn; a
// change to one must be made to both.
bool ZTAttendanceTableDelegate::DetailEvent(QEvent* event, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    return buttonEvent(event, centredButton(option.rect), index);
}

bool ZTAttendanceTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip || (index.column() != 1 && index.column() != 2))
        return ztCellButtonDelegate::helpEvent(event, view, option, index);
    // The room the style leaves the text: the cell less its margins.
    const QWidget* w = option.widget ? option.widget : view;
    // With a style margin of 2 this is (2 + 1) * 2 = 6, so a cell 100 wide leaves 94 for the text,
    // and a text of 95 gets a tooltip. When the text fits, a tip left from another cell is hidden.
    const int margin = (w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1) * 2;
    const QString text = index.data().toString();
    if (option.fontMetrics.horizontalAdvance(text) > option.rect.width() - margin)
        QToolTip::showText(event->globalPos(), text, view, option.rect);
    else
        QToolTip::hideText();
    return true;
}
