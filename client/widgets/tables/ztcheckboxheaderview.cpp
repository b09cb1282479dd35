#include "ztcheckboxheaderview.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr int kLeft = 3;
constexpr int kTop = 9;
constexpr int kBox = 13;
} // namespace

ZtCheckBoxHeaderView::ZtCheckBoxHeaderView(int checkSection, Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent), m_checkSection(checkSection), m_pStyleBox(new QCheckBox)
{
    m_pStyleBox->setObjectName(QStringLiteral("HeadercheckBox"));
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

ZtCheckBoxHeaderView::~ZtCheckBoxHeaderView() = default;

QRect ZtCheckBoxHeaderView::checkBoxRect() const
{
    return QRect(sectionViewportPosition(m_checkSection) + kLeft, kTop, kBox, kBox);
}

void ZtCheckBoxHeaderView::setCheckState(int state)
{
    const Qt::CheckState s = state == 2 ? Qt::Checked : state == 1 ? Qt::PartiallyChecked : Qt::Unchecked;
    if (s == m_state)
        return;
    m_state = s;
    viewport()->update();
}

void ZtCheckBoxHeaderView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    const int section = logicalIndexAt(orientation() == Qt::Horizontal ? at.x() : at.y());
    if (section < 0 || section != m_checkSection) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    if (checkBoxRect().contains(at)) {
        m_state = m_state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        viewport()->update();
    } else {
        QHeaderView::mousePressEvent(event);
    }
    emit checkStateChange(m_state);
}

void ZtCheckBoxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex != m_checkSection) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    QStyleOptionButton box;
    box.initFrom(m_pStyleBox.get());
    box.rect = QRect(rect.x() + kLeft, kTop, kBox, kBox);
    box.state = QStyle::State_Enabled;
    box.state |= m_state == Qt::Checked            ? QStyle::State_On
                 : m_state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                   : QStyle::State_Off;
    m_pStyleBox->style()->drawControl(QStyle::CE_CheckBox, &box, painter, m_pStyleBox.get());
    painter->restore();
}
