#include "ztpreviewmodeldelege.h"

#include <QPainter>
#include <QPixmap>

ZTPreviewModelDelege::ZTPreviewModelDelege(QObject* parent) : QStyledItemDelegate(parent) {}

void ZTPreviewModelDelege::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

void ZTPreviewModelDelege::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->version < 4)
        return;
    const QVariant value = index.data(kIconRole);
    if (value.isNull() || !value.isValid())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (value.userType()) {
    case QMetaType::QPixmap: {
        const QPixmap pixmap = qvariant_cast<QPixmap>(value);
        option->icon = QIcon(pixmap);
        option->decorationSize = pixmap.size();
        break;
    }
    case QMetaType::QColor: {
        QPixmap pixmap(option->decorationSize);
        pixmap.fill(qvariant_cast<QColor>(value));
        option->icon = QIcon(pixmap);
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
    default:
        break;
    }
}
