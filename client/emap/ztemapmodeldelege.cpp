/*
 * Draws a tree node whose icon comes from role 368 instead of the usual decoration role. The base
 * class's paint calls initStyleOption, so the override there supplies the icon while paint only
 * adjusts the state.
 */
#include "ztemapmodeldelege.h"

#include <QIcon>
#include <QPixmap>

namespace {
// Above Qt::UserRole (256), so it cannot clash with Qt's own roles.
constexpr int kEmapIconRole = 368;
}

ZTEmapModelDelege::ZTEmapModelDelege(QObject* parent) : QStyledItemDelegate(parent) {}

void ZTEmapModelDelege::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The option is const, so the focus flag is cleared in a copy.
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

void ZTEmapModelDelege::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call comes first; each early return below then leaves its result in place.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!option || option->type != QStyleOption::SO_ViewItem || option->version < 4)
        return;
    option->index = index;
    const QVariant value = index.data(kEmapIconRole);
    if (!value.isValid() || value.isNull())
        return;
    // Qt's own rules for a decoration, applied to role 368.
    switch (value.userType()) {
    case QMetaType::QIcon: {
        const QIcon icon = qvariant_cast<QIcon>(value);
        if (icon.isNull())
            return;
        option->icon = icon;
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                           : QIcon::Normal;
        // An expanded node takes the icon's On picture.
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        option->decorationSize = icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QMetaType::QColor: {
        QPixmap pixmap(option->decorationSize);
        pixmap.fill(qvariant_cast<QColor>(value));
        option->icon = QIcon(pixmap);
        break;
    }
    case QMetaType::QImage: {
        const QImage image = qvariant_cast<QImage>(value);
        option->icon = QIcon(QPixmap::fromImage(image));
        // Size in logical pixels: a 64 x 64 image with ratio 2 is laid out as 32 x 32.
        option->decorationSize = image.size() / image.devicePixelRatio();
        break;
    }
    case QMetaType::QPixmap: {
        const QPixmap pixmap = qvariant_cast<QPixmap>(value);
        option->icon = QIcon(pixmap);
        option->decorationSize = pixmap.size() / pixmap.devicePixelRatio();
        break;
    }
    default:
        return;
    }
    // Without this flag the style ignores the icon set above.
    option->features |= QStyleOptionViewItem::HasDecoration;
}
