/*
 * Keeps a check state for one header section and changes it from code through setCheckState or by
 * a press in the check area. Both ways repaint the section and emit checkState, but only a mouse
 * press emits checkStateChange.
 */
#include "checkboxheaderview.h"

#include <QMouseEvent>

CheckBoxHeaderView::CheckBoxHeaderView(int checkSection, Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent), m_checkSection(checkSection)
{
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

void CheckBoxHeaderView::setCheckState(Qt::CheckState state)
{
    // Setting the same state again emits nothing, which ends a loop between two sides that update
    // each other.
    if (int(state) == m_checkState)
        return;
    m_checkState = int(state);
    updateSection(m_checkSection);
    emit checkState(state);
}

QRect CheckBoxHeaderView::checkArea() const
{
    // With check section 2 behind sections of 50 and 80 pixels, left is 3 + 50 + 80 = 133.
    int left = 3;
    for (int i = 0; i < m_checkSection; ++i)
        left += sectionSize(i);
    return QRect(left, 9, 13, 13);
}

void CheckBoxHeaderView::mousePressEvent(QMouseEvent* event)
{
    const int section = logicalIndex(visualIndexAt(orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y()));
    if (section != m_checkSection || section < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    if (checkArea().contains(event->pos())) {
        // A partially checked state becomes checked on a press.
        m_checkState = m_checkState == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        updateSection(m_checkSection);
    } else {
        QHeaderView::mousePressEvent(event);
    }
    emit checkStateChange(Qt::CheckState(m_checkState));
    emit checkState(Qt::CheckState(m_checkState));
}

void CheckBoxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
}
