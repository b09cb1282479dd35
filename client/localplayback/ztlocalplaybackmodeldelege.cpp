#include "ztlocalplaybackmodeldelege.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

namespace {
const char kNoCheckBox[] = "UnShowCheckBox";
constexpr int kCheckRole = 366;
constexpr int kIconRole = 367;
} // namespace

ZTLocalPlayBackModelDelege::ZTLocalPlayBackModelDelege(QObject* parent) : QStyledItemDelegate(parent) {}

void ZTLocalPlayBackModelDelege::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

void ZTLocalPlayBackModelDelege::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (!index.isValid() || !option)
        return;
    QStyledItemDelegate::initStyleOption(option, index);
    option->index = index;
    const QVariant check = index.data(kCheckRole);
    if (check.isValid() && !check.isNull() && check.toString() != QLatin1String(kNoCheckBox)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(check.toInt());
    }
    const QVariant icon = index.data(kIconRole);
    if (!icon.isValid() || icon.isNull())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (icon.userType()) {
    case QMetaType::QPixmap: {
        const QPixmap p = qvariant_cast<QPixmap>(icon);
        option->icon = QIcon(p);
        option->decorationSize = p.size();
        break;
    }
    case QMetaType::QColor: {
        QPixmap p(option->decorationSize);
        p.fill(qvariant_cast<QColor>(icon));
        option->icon = QIcon(p);
        break;
    }
    case QMetaType::QIcon: {
        option->icon = qvariant_cast<QIcon>(icon);
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                            : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QMetaType::QImage: {
        const QImage img = qvariant_cast<QImage>(icon);
        option->icon = QIcon(QPixmap::fromImage(img));
        option->decorationSize = img.size();
        break;
    }
    default:
        break;
    }
}

bool ZTLocalPlayBackModelDelege::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!model || index.row() < 0 || index.column() < 0)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant value = index.data(kCheckRole);
    if (!value.isValid())
        return false;
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        if (t == QEvent::MouseButtonPress) {
            QStyleOptionViewItem o(option);
            initStyleOption(&o, index);
            const QWidget* widget = o.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, widget);
            if (box.contains(me->localPos().toPoint()))
                model->setData(index, value.toInt() != 0 ? 0 : 2, kCheckRole);
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
