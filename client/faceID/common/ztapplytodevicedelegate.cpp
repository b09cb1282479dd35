#include "ztapplytodevicedelegate.h"

#include "resfun.h"
#include "ztapplytodevicemodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {
QIcon themed(const char* name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true)); }
} // namespace

ZTApplyToDeviceDelegate::ZTApplyToDeviceDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_online = themed("Equipmentmanagement/Online");
    m_offline = themed("Equipmentmanagement/Offline");
    m_checked = themed("playback/Checkbox_selected");
    m_unchecked = themed("playback/Checkbox_unselected");
}

ZTApplyToDeviceDelegate::~ZTApplyToDeviceDelegate() = default;

void ZTApplyToDeviceDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The state column shows its dot, not the state's number.
    if (index.column() == 2)
        option->text.clear();
}

QRect ZTApplyToDeviceDelegate::getCheckBoxRect(const QStyleOptionViewItem& option)
{
    QStyleOptionButton box;
    const QRect r = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box);
    const QPoint at(option.rect.x() + option.rect.width() / 4 - r.width() / 2,
                    option.rect.y() + option.rect.height() / 2 - r.height() / 2);
    return QRect(at, r.size());
}

void ZTApplyToDeviceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
    if (index.column() == 0) {
        const bool checked = index.data(ZTApplyToDeviceModel::kCheckRole).toBool();
        QStyleOptionButton box;
        box.rect = getCheckBoxRect(option);
        box.iconSize = QSize(14, 14);
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        box.icon = checked ? m_checked : m_unchecked;
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter);
        painter->save();
        painter->setPen(Qt::black);
        // Centred on the image's middle: a box only the image's height clips the digits.
        painter->drawText(QRect(box.rect.right() + 1 + 6, option.rect.top(), 50, option.rect.height()),
                          QString::number(index.row() + 1), QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
        painter->restore();
    } else if (index.column() == 2) {
        const bool online = index.data(Qt::DisplayRole).toInt() != 0;
        // The dot alone: drawn as a push button it lay on a button's square.
        const QRect r(option.rect.center().x() - 12, option.rect.center().y() - 12, 25, 25);
        (online ? m_online : m_offline).paint(painter, r, Qt::AlignCenter, online ? QIcon::Normal : QIcon::Disabled);
    }
}

bool ZTApplyToDeviceDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    if (!model || !(model->flags(index) & Qt::ItemIsEnabled) || index.column() != 0 ||
        event->type() != QEvent::MouseButtonPress)
        return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton || !getCheckBoxRect(option).contains(press->pos()))
        return false;
    const bool checked = model->data(index, ZTApplyToDeviceModel::kCheckRole).toBool();
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, ZTApplyToDeviceModel::kCheckRole);
    return true;
}
