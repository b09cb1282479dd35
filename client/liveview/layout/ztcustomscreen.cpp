/*
 * Draws a grid of cells into an off-screen pixmap and lets a mouse drag select a block of them, to
 * be merged into one window or split again. The cells lie row by row, so an index means row *
 * m_nColumns + column, and m_selScreens lists the merged blocks over them. Releasing the mouse
 * sets the selection; mergeLayout and unmergeLayout use it up, change cells and groups together
 * and redraw the pixmap that paintEvent shows. Setting or loading a layout drops the selection,
 * because old indices would not fit a new column count.
 */
#include "ztcustomscreen.h"

#include <QMouseEvent>
#include <QPainter>

#include <climits>
#include <cmath>

namespace {

const QColor kLineColour(175, 188, 195);
const QRect kDrawArea(2, 2, 666, 446);

int toZero(double v)
{
    return int(std::trunc(v));
}

// Squared distance from p to the nearest pixel of r.
long long distance2(const QRect& r, const QPoint& p)
{
    const long long dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const long long dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

} // namespace

ztCustomScreen::ztCustomScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomWidget"));
    setFixedSize(kWidth, kHeight);
    setMouseTracking(false);
}

// Position and size are rounded separately, so neighbours can share or miss a pixel. With 4
// columns w is 166.5: column 0 covers 2 to 168 and column 1 starts at 168. With 8 columns w is
// 83.25: column 3 ends at 333 and column 4 starts at 335. cellAt and mouseReleaseEvent allow for
// both.
QRect ztCustomScreen::cellRect(int row, int column, int rows, int columns)
{
    const double w = double(kDrawArea.width()) / columns;
    const double h = double(kDrawArea.height()) / rows;
    const int left = toZero(2 + column * w);
    const int top = toZero(2 + row * h);
    return QRect(QPoint(left, top), QPoint(left + toZero(w + 0.5) - 1, top + toZero(h + 0.5) - 1));
}

void ztCustomScreen::initLayout()
{
    m_pixmap = QPixmap(size());
    m_pixmap.fill(Qt::black);
}

// An n of 0 gives the smallest grid, 3 x 3, and 5 the largest the editor makes, 8 x 8.
void ztCustomScreen::setLayout(int n)
{
    m_nRows = n + 3;
    m_nColumns = n + 3;
    clearSelection();
    m_selScreens.clear();
    calculatCellSize();
    update();
}

void ztCustomScreen::loadLayout(const QVector<ScreenInfo>& entries, const QString& name, int rows, int columns,
                                const QList<selScreenInfo>& groups, const QPixmap&)
{
    m_name = name;
    m_nRows = rows;
    m_nColumns = columns;
    m_pressPoint = m_movePoint;
    clearSelection();
    // Builds fresh cells with rectangles for this canvas. The loop below copies everything except
    // rect, and cells without an entry stay single windows.
    calculatCellSize();
    m_selScreens.clear();
    for (int i = 0; i < m_screens.size() && i < entries.size(); ++i) {
        ScreenInfo& cell = m_screens[i];
        const ScreenInfo& given = entries.at(i);
        cell.value = given.value;
        cell.rowSpan = given.rowSpan;
        cell.columnSpan = given.columnSpan;
        cell.right_line = given.right_line;
        cell.buttom_line = given.buttom_line;
    }
    const int n = m_screens.size();
    for (const selScreenInfo& g : groups) {
        const int a = g.SelRect_left_top;
        const int b = g.SelRect_right_bottom;
        // columns is tested before it divides. A corner pair can be reversed although a < b: with
        // 4 columns, 3 and 4 are row 0 column 3 and row 1 column 0, so that group is skipped.
        if (columns <= 0 || a < 0 || b < 0 || a >= n || b >= n || a / columns > b / columns ||
            a % columns > b % columns)
            continue;
        selScreenInfo group;
        group.SelRect_left_top = a;
        group.SelRect_right_bottom = b;
        group.rect = QRect(m_screens.at(a).rect.topLeft(), m_screens.at(b).rect.bottomRight());
        for (int r = a / columns; r <= b / columns; ++r)
            for (int c = a % columns; c <= b % columns; ++c)
                group.cells << r * columns + c;
        m_selScreens << group;
    }
    m_bPressing = false;
    refreshCell(-1);
    update();
}

void ztCustomScreen::getdimension(int& rows, int& columns) const
{
    rows = m_nRows;
    columns = m_nColumns;
}

void ztCustomScreen::clearSelection()
{
    m_selFirst = -1;
    m_selLast = -1;
    m_selRect = QRect();
}

void ztCustomScreen::drawGrid(bool dashed)
{
    if (m_pixmap.isNull())
        initLayout();
    QPainter p(&m_pixmap);
    p.fillRect(m_pixmap.rect(), QColor(0, 0, 0, 255));
    QPen solid(kLineColour, 2, Qt::SolidLine);
    QPen dash(kLineColour, 2, Qt::CustomDashLine);
    dash.setDashPattern({5, 3, 5, 3});
    p.setPen(solid);
    p.drawRect(kDrawArea);
    if (m_nRows <= 0 || m_nColumns <= 0)
        return;
    const double w = double(kDrawArea.width()) / m_nColumns;
    const double h = double(kDrawArea.height()) / m_nRows;
    for (int i = 0; i < m_nRows; ++i) {
        for (int j = 0; j < m_nColumns; ++j) {
            const int index = i * m_nColumns + j;
            const ScreenInfo* cell = dashed && index < m_screens.size() ? &m_screens.at(index) : nullptr;
            // A cell draws only its right and lower borders, so no inner line is drawn twice; the
            // outer edge belongs to the frame above.
            if (j + 1 < m_nColumns) {
                p.setPen(cell && cell->right_line == 1 ? dash : solid);
                const int x = toZero(2 + (j + 1) * w);
                p.drawLine(x, toZero(2 + i * h), x, toZero(2 + (i + 1) * h));
            }
            if (i + 1 < m_nRows) {
                p.setPen(cell && cell->buttom_line == 1 ? dash : solid);
                const int y = toZero(2 + (i + 1) * h);
                p.drawLine(toZero(2 + j * w), y, toZero(2 + (j + 1) * w), y);
            }
        }
    }
}

// Replaces all cells by single windows, so merges are lost here. m_selScreens is not touched, and
// callers must clear it themselves.
void ztCustomScreen::calculatCellSize()
{
    m_screens.clear();
    for (int i = 0; i < m_nRows; ++i)
        for (int j = 0; j < m_nColumns; ++j) {
            ScreenInfo cell;
            cell.rect = cellRect(i, j, m_nRows, m_nColumns);
            m_screens << cell;
        }
    drawGrid(false);
}

// Redraws the grid and, for a valid index, stores the selection's extent as that cell's spans.
// With 4 columns, a selection from cell 5 to 14 covers rows 1 to 3 and columns 1 to 2, giving
// spans of 3 and 2. An index of -1 only redraws.
void ztCustomScreen::refreshCell(int index)
{
    drawGrid(true);
    if (hasSelection() && index >= 0 && index < m_screens.size() && m_nColumns > 0) {
        m_screens[index].rowSpan = m_selLast / m_nColumns - m_selFirst / m_nColumns + 1;
        m_screens[index].columnSpan = m_selLast % m_nColumns - m_selFirst % m_nColumns + 1;
    }
}

ztCustomScreen::ScreenInfo ztCustomScreen::cellValue(int row, int column) const
{
    // Outside the grid the result is a default ScreenInfo, which reads as a single window with
    // value 1, not as a covered cell.
    if (row < 0 || column < 0 || row >= m_nRows || column >= m_nColumns ||
        row * m_nColumns + column >= m_screens.size())
        return ScreenInfo();
    return m_screens.at(row * m_nColumns + column);
}

int ztCustomScreen::cellAt(const QPoint& p, int stopAt) const
{
    int found = -1;
    // stopAt limits only this walk; the nearest-cell search below looks at all cells and gives a
    // tie to the lowest index. The result is -1 only when there are no cells.
    const int last = stopAt >= 0 ? qMin(stopAt, m_screens.size() - 1) : m_screens.size() - 1;
    for (int i = 0; i <= last; ++i)
        if (m_screens.at(i).rect.contains(p))
            found = i;
    if (found >= 0)
        return found;
    long long best = LLONG_MAX;
    for (int i = 0; i < m_screens.size(); ++i) {
        const long long d = distance2(m_screens.at(i).rect, p);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

void ztCustomScreen::dissolve(int group)
{
    const selScreenInfo g = m_selScreens.takeAt(group);
    for (int index : g.cells) {
        if (index < 0 || index >= m_screens.size())
            continue;
        const QRect rect = m_screens.at(index).rect;
        m_screens[index] = ScreenInfo();
        m_screens[index].rect = rect;
    }
}

// A group touched by even one cell is dissolved whole: with cells 0, 1, 4 and 5 merged, an area
// over 5 and 6 turns 0, 1 and 4 into single windows as well. The walk runs backwards because
// dissolve removes the entry at g.
void ztCustomScreen::removeIntersects(const QRect& r)
{
    // Groups meet the area by whole cells: neighbouring cell rectangles may
    // share a pixel, which must not dissolve the group next door.
    for (int g = m_selScreens.size() - 1; g >= 0; --g) {
        bool touches = false;
        for (int index : m_selScreens.at(g).cells)
            if (index >= 0 && index < m_screens.size() && r.contains(m_screens.at(index).rect.center()))
                touches = true;
        if (touches)
            dissolve(g);
    }
}

void ztCustomScreen::mergeLayout()
{
    if (!hasSelection() || m_nColumns <= 0)
        return;
    // Must come before the cells are written, because dissolving an old group resets its cells.
    removeIntersects(m_selRect);
    selScreenInfo group;
    group.rect = m_selRect;
    const int r0 = m_selFirst / m_nColumns, c0 = m_selFirst % m_nColumns;
    const int r1 = m_selLast / m_nColumns, c1 = m_selLast % m_nColumns;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int index = r * m_nColumns + c;
            ScreenInfo& cell = m_screens[index];
            cell.value = index == m_selFirst ? 1 : 0;
            cell.rowSpan = 1;
            cell.columnSpan = 1;
            cell.right_line = c < c1 ? 1 : 0;
            cell.buttom_line = r < r1 ? 1 : 0;
            group.cells << index;
        }
    }
    group.SelRect_left_top = m_selFirst;
    group.SelRect_right_bottom = m_selLast;
    m_selScreens << group;
    // Gives the head cell its real spans, read from the selection, so clearSelection has to wait
    // until after it.
    refreshCell(m_selFirst);
    clearSelection();
    update();
}

void ztCustomScreen::unmergeLayout()
{
    if (!hasSelection())
        return;
    removeIntersects(m_selRect);
    refreshCell(-1);
    clearSelection();
    update();
}

void ztCustomScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_pixmap.isNull())
        p.drawPixmap(0, 0, m_pixmap);
    // The selection and the drag rectangle are painted over the pixmap, not into it, so they can
    // change without redrawing the grid.
    if (hasSelection()) {
        p.setPen(QPen(QColor(255, 0, 0, 255), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_selRect);
    }
    if (m_bPressing)
        p.fillRect(QRect(m_pressPoint, m_movePoint).normalized(), QColor(255, 0, 0, 100));
}

void ztCustomScreen::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->localPos().toPoint();
    m_movePoint = m_pressPoint;
    m_bPressing = true;
}

void ztCustomScreen::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPressing)
        return;
    m_movePoint = event->localPos().toPoint();
    update();
}

void ztCustomScreen::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bPressing)
        return;
    m_movePoint = event->localPos().toPoint();
    m_bPressing = false;
    const QPoint lo(qMin(m_pressPoint.x(), m_movePoint.x()), qMin(m_pressPoint.y(), m_movePoint.y()));
    const QPoint hi(qMax(m_pressPoint.x(), m_movePoint.x()), qMax(m_pressPoint.y(), m_movePoint.y()));
    m_pressPoint = lo;
    m_movePoint = hi;
    if (m_screens.isEmpty() || m_nColumns <= 0) {
        update();
        return;
    }
    // The walk ends at the first cell holding the far corner; the near
    // corner's cell is the last one before it that holds it.
    int last = -1;
    for (int i = 0; i < m_screens.size(); ++i)
        if (m_screens.at(i).rect.contains(hi)) {
            last = i;
            break;
        }
    if (last < 0)
        last = cellAt(hi);
    // Limiting the near corner to the far one keeps a click on a shared pixel to one cell. With 4
    // columns, a rightward drag from x = 168 starts in column 1, while one that ends there stops
    // in column 0.
    const int first = cellAt(lo, last);
    const int r0 = qMin(first / m_nColumns, last / m_nColumns), r1 = qMax(first / m_nColumns, last / m_nColumns);
    const int c0 = qMin(first % m_nColumns, last % m_nColumns), c1 = qMax(first % m_nColumns, last % m_nColumns);
    m_selFirst = r0 * m_nColumns + c0;
    m_selLast = r1 * m_nColumns + c1;
    m_selRect = QRect(m_screens.at(m_selFirst).rect.topLeft(), m_screens.at(m_selLast).rect.bottomRight());
    update();
}
