#include "ztitemdelegate.h"

#include <QPixmap>

QStyleOptionViewItem ZtItemDelegate::withoutFocus(const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    return copy;
}

void ZtItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, withoutFocus(option), index);
}

void ZtItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    decorateFromRole(option, index, kPictureRole);
}

void ZtItemDelegate::decorateFromRole(QStyleOptionViewItem* option, const QModelIndex& index, int role)
{
    if (option->version < 4)
        return;
    option->index = index;
    const QVariant value = index.data(role);
    if (!value.isValid() || value.isNull())
        return;
    // Only a picture or a colour itself: a text converts to a colour too (an
    // invalid one, drawn black), and a file dialog's model has texts here.
    const int type = value.userType();
    if (type != QMetaType::QPixmap && type != QMetaType::QIcon && type != QMetaType::QImage && type != QMetaType::QColor)
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (value.userType()) {
    case QMetaType::QPixmap: {
        const QPixmap pixmap = qvariant_cast<QPixmap>(value);
        option->icon = QIcon(pixmap);
        option->decorationSize = pixmap.size();
        break;
    }
    case QMetaType::QIcon: {
        option->icon = qvariant_cast<QIcon>(value);
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                            : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QMetaType::QImage: {
        const QImage image = qvariant_cast<QImage>(value);
        option->icon = QIcon(QPixmap::fromImage(image));
        option->decorationSize = image.size();
        break;
    }
    default: {
        QPixmap pixmap(option->decorationSize);
        pixmap.fill(qvariant_cast<QColor>(value));
        option->icon = QIcon(pixmap);
        break;
    }
    }
}
