/*
 * Paints a three-state check box into one header section and turns clicks on it into
 * checkStateChange signals, while the other sections keep the behaviour of QHeaderView. The state,
 * 0 clear, 1 partial or 2 ticked, is shared by the painting, the clicks and the slot through which
 * the rows report back. The QCheckBox only lends its style to the drawing.
 */
#include "ztequipmentheadview.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

ZTEquipmentHeadView::ZTEquipmentHeadView(int checkSection, Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent), m_checkSection(checkSection), m_pCheckBox(new QCheckBox)
{
    m_pCheckBox->setObjectName(QStringLiteral("HeadercheckBox"));
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

ZTEquipmentHeadView::~ZTEquipmentHeadView()
{
    // The box was created without a parent, so Qt's object tree would not free it.
    delete m_pCheckBox;
}

QRect ZTEquipmentHeadView::checkBoxRect(int section) const
{
    // With sections 0 and 1 being 50 and 80 pixels wide, section 2 gets x = 3 + 50 + 80 = 133.
    int x = 3;
    for (int i = 0; i < section; ++i)
        x += sectionSize(i);
    return QRect(x, 9, 13, 13);
}

void ZTEquipmentHeadView::onCheckStateChangeToTable(int state)
{
    // Emits nothing, so a state reported by the rows does not come back to them as a click.
    m_state = state;
    viewport()->update();
}

void ZTEquipmentHeadView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    if (logicalIndex != m_checkSection) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        return;
    }
    QStyleOptionButton o;
    // The box sits at the section's own left edge, wherever the view scrolled.
    o.rect = QRect(rect.x() + 3, 9, 13, 13);
    o.state = QStyle::State_Enabled;
    if (m_state == 0)
        o.state |= QStyle::State_Off;
    else if (m_state == 1)
        o.state |= QStyle::State_NoChange;
    else if (m_state == 2)
        o.state |= QStyle::State_On;
    m_pCheckBox->style()->drawControl(QStyle::CE_CheckBox, &o, painter, m_pCheckBox);
    painter->restore();
}

void ZTEquipmentHeadView::mousePressEvent(QMouseEvent* event)
{
    const int visual = visualIndexAt(orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y());
    if (logicalIndex(visual) != m_checkSection) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    // The viewport position follows scrolling, as the rectangle given to paintSection() does.
    const int left = sectionViewportPosition(m_checkSection) + 3;
    if (QRect(left, 9, 13, 13).contains(event->pos())) {
        // A partial box becomes ticked, like a clear one.
        m_state = m_state == 2 ? 0 : 2;
        viewport()->update();
    } else {
        QHeaderView::mousePressEvent(event);
    }
    emit checkStateChange(m_state);
}
