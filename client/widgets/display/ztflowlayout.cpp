/*
 * Places items in rows and works out the height they take. doLayout() does both: heightForWidth()
 * calls it without moving anything and setGeometry() calls it to place the items, so the height
 * promised and the rows drawn come from one calculation. The layout owns its items from addItem()
 * until takeAt() hands one back to the caller.
 */
#include "ztflowlayout.h"

#include <QWidget>

ZTFlowlayout::ZTFlowlayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

ZTFlowlayout::~ZTFlowlayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ZTFlowlayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int ZTFlowlayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int ZTFlowlayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

Qt::Orientations ZTFlowlayout::expandingDirections() const
{
    return {};
}

bool ZTFlowlayout::hasHeightForWidth() const
{
    return true;
}

int ZTFlowlayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

int ZTFlowlayout::count() const
{
    return m_items.size();
}

QLayoutItem* ZTFlowlayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ZTFlowlayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void ZTFlowlayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QSize ZTFlowlayout::sizeHint() const
{
    return minimumSize();
}

QSize ZTFlowlayout::minimumSize() const
{
    // Rows can wrap, so the widest and the tallest minimum count, not a sum: items of 80x20 and
    // 40x30 with a margin of 5 need 90x40.
    QSize size(-1, -1);
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const int m = margin();
    return size + QSize(2 * m, 2 * m);
}

int ZTFlowlayout::doLayout(const QRect& rect, bool place) const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        QWidget* w = item->widget();
        int hGap = horizontalSpacing();
        // Still -1 when neither the owner nor the parent gives a spacing; the item's own style is
        // asked then.
        if (hGap == -1 && w)
            hGap = w->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int vGap = verticalSpacing();
        if (vGap == -1 && w)
            vGap = w->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + hGap;
        // In an area 100 wide with a gap of 10, items 40 wide start at 0 and 50; the third would
        // start at 100 and opens a new row. rowHeight is 0 at the start of a row, so an item wider
        // than the area stays there instead of leaving an empty row above it.
        if (rowHeight > 0 && x + hint.width() > area.right()) {
            x = area.x();
            y = y + rowHeight + vGap;
            nextX = x + hint.width() + hGap;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added.
    return y + rowHeight - rect.y() + bottom;
}

int ZTFlowlayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject* parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto* w = static_cast<QWidget*>(parent);
        return w->style()->pixelMetric(metric, nullptr, w);
    }
    // A layout's parent is either a widget or another layout, which is what makes this cast valid.
    return static_cast<QLayout*>(parent)->spacing();
}
