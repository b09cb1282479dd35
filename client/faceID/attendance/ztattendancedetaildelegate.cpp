#include "ztattendancedetaildelegate.h"

#include "resfun.h"
#include "cxmllanguage.h"
#include "sspushbutton.h"
#include "ztattendancedetailtablemodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

ZTAttendanceDetailDelegate::ZTAttendanceDetailDelegate(QObject* parent)
    : ztCellButtonDelegate(parent), playButton(std::make_unique<SSPushButton>(nullptr))
{
    playButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendanceplay"), true), 3, 48, 6, 0);
}

ZTAttendanceDetailDelegate::~ZTAttendanceDetailDelegate() = default;

QRect ZTAttendanceDetailDelegate::getCheckBoxRect(const QStyleOptionViewItem& option) const
{
    QStyleOptionButton probe;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, nullptr);
    return QRect(option.rect.x() + option.rect.width() / 4 - indicator.width() / 2,
                 option.rect.y() + option.rect.height() / 2 - indicator.height() / 2, indicator.width(),
                 indicator.height());
}

void ZTAttendanceDetailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() == 0) {
        const bool checked = index.data(ZTAttendanceDetailTableModel::CheckRole).toBool();
        QStyleOptionButton box;
        box.iconSize = QSize(14, 14);
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        box.icon = QIcon(ResFun::GetPngResUrlByName(
            checked ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected"),
            true));
        box.rect = getCheckBoxRect(option);
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter);
        painter->save();
        painter->setPen(Qt::black);
        // The number beside the icon, centred in the row as the icon is: the
        // font is taller than the icon, so a box of the icon's height cuts it.
        painter->drawText(QRect(box.rect.right() + 6, option.rect.top(), 50, option.rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QString::number(index.row() + 1));
        painter->restore();
    } else if (index.column() == 4) {
        QStyleOptionButton button;
        button.rect = QRect(option.rect.x() + (option.rect.width() - 2 * buttonSize.width() - spacing) / 2 + 3 * spacing,
                            option.rect.y() + (option.rect.height() - buttonSize.height()) / 2, buttonSize.width(),
                            buttonSize.height());
        button.state = buttonLook(button.rect);
        playButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, playButton.get());
    }
}

bool ZTAttendanceDetailDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (index.column() == 0) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !getCheckBoxRect(option).contains(e->localPos().toPoint()))
            return false;
        const bool checked = index.data(ZTAttendanceDetailTableModel::CheckRole).toBool();
        model->setData(index, checked ? 0 : 2, ZTAttendanceDetailTableModel::CheckRole);
        return true;
    }
    if (index.column() == 4)
        return PlayEvent(event, option, index);
    return false;
}

bool ZTAttendanceDetailDelegate::PlayEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return buttonEvent(event, centredButton(option.rect), index);
}

void ZTAttendanceDetailDelegate::hovered(const QPoint& global)
{
    QToolTip::showText(global, LoadStringFromID(193), nullptr, QRect(), 5000);
}
