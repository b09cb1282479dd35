#include "zttagdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ZTTagdelegate::ZTTagdelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_pPlayBtn(std::make_unique<SSPushButton>(nullptr)),
      m_pEditBtn(std::make_unique<SSPushButton>(nullptr)), m_pDeleteBtn(std::make_unique<SSPushButton>(nullptr))
{
    m_pPlayBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/TagPlay"), true), 3, 20, 6, 0);
    m_pEditBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6,
                               0);
    m_pDeleteBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20,
                                 6, 0);
}

ZTTagdelegate::~ZTTagdelegate() = default;

QRect ZTTagdelegate::buttonRect(const QRect& cell) const
{
    return QRect(cell.x() + (cell.width() - m_nBtnWidth) / 2, cell.y() + (cell.height() - m_nBtnHeight) / 2,
                 m_nBtnWidth, m_nBtnHeight);
}

void ZTTagdelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const int column = index.column();
    if (column < 5 || column > 7)
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.state = QStyle::State_Enabled;
    if (button.rect.contains(m_mousePoint)) {
        if (m_nBtnState == 1)
            button.state |= QStyle::State_Sunken;
        else if (m_nBtnState == 0)
            button.state |= QStyle::State_MouseOver;
    }
    QWidget* widget = column == 5 ? m_pPlayBtn.get() : column == 6 ? m_pEditBtn.get() : m_pDeleteBtn.get();
    widget->style()->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool ZTTagdelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    const int column = index.column();
    if (column < 5 || column > 7)
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    m_mousePoint = e->localPos().toPoint();
    m_nBtnState = -1;
    const QRect rect = buttonRect(option.rect);
    m_bConsumed = true;
    const bool inside = rect.contains(m_mousePoint);
    if (t == QEvent::MouseButtonPress) {
        m_bConsumed = false;
        if (e->button() == Qt::LeftButton && inside)
            m_nBtnState = 1;
    } else if (t == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton && inside)
            emit SendOperatesig(index.row(), column);
    } else if (inside) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        m_nBtnState = 0;
    }
    return m_bConsumed;
}
