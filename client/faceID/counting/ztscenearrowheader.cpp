/*
 * Paints table header titles and adds drop-down arrows to some sections. addArrow registers a
 * section with its menu, paintSection works out where the arrow lands and stores that rectangle,
 * and mousePressEvent tests presses against it. The stored rectangle is the link between the two,
 * so a section has to be painted before its arrow can be pressed.
 */
#include "ztscenearrowheader.h"

#include "cxmllanguage.h"
#include "ztpopmenuwidget.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

ztSceneArrowHeader::ztSceneArrowHeader(Qt::Orientation orientation, QWidget* parent, const QList<int>& titles)
    : QHeaderView(orientation, parent)
{
    setStretchLastSection(true);
    setSectionResizeMode(QHeaderView::Stretch);
    for (int t : titles)
        titleList << LoadStringFromID(t);
}

QVariant ztSceneArrowHeader::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titleList.size())
        return titleList.at(section);
    return QVariant();
}

void ztSceneArrowHeader::addArrow(int section, ztPopMenuWidget* menu, QAction* first, QAction* second,
                                  std::function<void(int)> picked)
{
    m_menus.insert(section, menu);
    // The null rectangle marks the section as having an arrow: paintSection looks for the key, and
    // a press is ignored until painting has stored a real area.
    m_arrows.insert(section, QRect());
    for (QAction* a : {first, second}) {
        a->setCheckable(true);
        menu->addAction(a);
    }
    // setChecked emits toggled but not triggered, so clearing the other entry doesn't run its
    // handler. A click that unticks an entry applies nothing.
    connect(first, &QAction::triggered, this, [second, picked](bool checked) {
        if (!checked)
            return;
        second->setChecked(false);
        picked(0);
    });
    connect(second, &QAction::triggered, this, [first, picked](bool checked) {
        if (!checked)
            return;
        first->setChecked(false);
        picked(1);
    });
}

void ztSceneArrowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QString title = headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QRect br = painter->fontMetrics().boundingRect(title);
    const int w = rect.width(), bw = br.width(), bh = br.height();
    const int y = rect.bottom() - bh / 2 - 2;
    if (!m_arrows.contains(logicalIndex)) {
        painter->drawText(QPoint(rect.left() + (w - bw) / 2, y), title);
    } else {
        // Title and arrow are centred as one block, with 25 pixels kept for the arrow. In a
        // section 125 wide at left 0 with a title of 40, the text covers 30 to 70 and the arrow 75
        // to 95.
        painter->drawText(QPoint(rect.left() + (w - bw - 25) / 2, y), title);
        QStyleOption opt;
        opt.initFrom(this);
        QRect arrow;
        arrow.setLeft(rect.left() + (w + bw - 25) / 2 + 5);
        arrow.setTop(rect.top());
        arrow.setRight(rect.right() + 1 - (w - 25 - bw) / 2);
        arrow.setBottom(rect.bottom() + 1);
        opt.rect = arrow;
        style()->drawPrimitive(QStyle::PE_IndicatorSpinDown, &opt, painter, this);
        m_arrows[logicalIndex] = arrow;
    }
    painter->restore();
}

void ztSceneArrowHeader::mousePressEvent(QMouseEvent* event)
{
    // Presses never select, sort, move or resize: only an arrow acts.
    const QPoint at = event->pos();
    const int section = logicalIndexAt(orientation() == Qt::Horizontal ? at.x() : at.y());
    const QRect r = m_arrows.value(section);
    if (!m_menus.contains(section) || r.isNull() || !r.contains(at))
        return;
    m_menus.value(section)->exec(mapToGlobal(QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2 + 5)));
}
