#include "ztrepeatvisitorsdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kCheckRole = 374;
}

ZTRepeatVisitorsTableDelegate::ZTRepeatVisitorsTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent), playButton(new SSPushButton(nullptr))
{
    playButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendanceplay"), true, QStringLiteral("png")),
                               3, 48, 6, 0);
}

ZTRepeatVisitorsTableDelegate::~ZTRepeatVisitorsTableDelegate() = default;

QRect ZTRepeatVisitorsTableDelegate::drawnSquare(const QRect& c)
{
    return QRect(c.x() + (c.width() - 2 * 25 - 5) / 2 + 3 * 5, c.y() + (c.height() - 25) / 2, 25, 25);
}

QRect ZTRepeatVisitorsTableDelegate::hitSquare(const QRect& c)
{
    return QRect(c.x() + (c.width() - 25) / 2, c.y() + (c.height() - 25) / 2, 25, 25);
}

void ZTRepeatVisitorsTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() != 4)
        return;
    QStyleOptionButton button;
    button.rect = drawnSquare(option.rect);
    button.state = QStyle::State_Enabled;
    if (button.rect.contains(mousePos)) {
        if (m_pressState == 1)
            button.state |= QStyle::State_Sunken;
        else if (m_pressState == 0)
            button.state |= QStyle::State_MouseOver;
    }
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, playButton.get());
}

bool ZTRepeatVisitorsTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                                const QModelIndex& index)
{
    if (index.column() == 4)
        return PlayEvent(event, option, index);
    return false;
}

bool ZTRepeatVisitorsTableDelegate::PlayEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    mousePos = mouse->localPos().toPoint();
    m_pressState = -1;
    const QRect square = hitSquare(option.rect);
    const bool inside = square.contains(mousePos);
    bool result = true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        result = false; // the view still selects the row
        if (mouse->button() == Qt::LeftButton && inside)
            m_pressState = 1;
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && inside)
            emit playVideo(index.row());
        break;
    case QEvent::MouseMove:
        if (inside) {
            m_pressState = 0;
            QToolTip::showText(mouse->globalPos(), QStringLiteral("Play"), nullptr, QRect(), 5000);
        }
        break;
    default: break;
    }
    return result;
}

ZTRepeatVisitorsDelegate::ZTRepeatVisitorsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ZTRepeatVisitorsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.isValid())
        return;
    const QVariant v = index.data(kCheckRole);
    if (v.isValid() && !v.isNull() && v.toString() != QLatin1String("UnShowCheckBox")) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(v.toInt());
    }
}

void ZTRepeatVisitorsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

bool ZTRepeatVisitorsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(kCheckRole);
    if (!value.isValid())
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !box.contains(mouse->pos()))
        return false;
    if (t != QEvent::MouseButtonRelease) {
        bool ok = false;
        const int state = value.toInt(&ok);
        if (ok && (state == 0 || state == 1))
            model->setData(index, 2, kCheckRole);
        else if (ok && state == 2)
            model->setData(index, 0, kCheckRole);
    }
    return true;
}
