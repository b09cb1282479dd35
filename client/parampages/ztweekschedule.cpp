/*
 * Edits a weekly schedule in which each kind has one 64-bit word per day and one bit per half
 * hour, shown as a grid that is painted with the mouse. WeekGrid draws and forwards the mouse,
 * while ZtWeekSchedule owns the weeks, the changed flags and the geometry used for both painting
 * and hit testing. A press copies the weeks, each drag repaints from that copy, and the release
 * ends the stroke. edited() follows a heading click, a finished stroke and a day copy, but not
 * setWeek().
 */
#include "ztweekschedule.h"

#include "cxmllanguage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kDayWidth = 40, kHeadHeight = 18;
const QColor kColours[] = {QColor(40, 160, 60),  QColor(210, 50, 50),  QColor(40, 110, 210), QColor(230, 160, 20),
                           QColor(150, 60, 190), QColor(20, 170, 170), QColor(200, 90, 30),  QColor(120, 120, 120)};
constexpr int kDayNames = 1325; // "Sun" .. "Sat"

} // namespace

class WeekGrid : public QWidget
{
public:
    explicit WeekGrid(ZtWeekSchedule* owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("paramWeekGrid"));
        setMinimumSize(kDayWidth + 48 * 9, kHeadHeight + 7 * 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Text));
        for (int h = 0; h < 24; h += 2) {
            // Row -1 will do because only the left edge and width are used. The label may span 4
            // cells, the two hours up to the next one.
            const QRectF r = m_owner->cellRect(-1, 2 * h);
            p.drawText(QRectF(r.left(), 0, r.width() * 4, kHeadHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::number(h));
        }
        const int n = m_owner->kindCount();
        for (int d = 0; d < ZtWeekSchedule::kDays; ++d) {
            const QRectF row = m_owner->cellRect(d, 0);
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRectF(0, row.top(), kDayWidth - 4, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                       LoadStringFromID(kDayNames + d));
            for (int c = 0; c < ZtWeekSchedule::kCells; ++c) {
                const QRectF cell = m_owner->cellRect(d, c);
                p.fillRect(cell, QColor(235, 235, 235));
                // Kinds of a half hour share its height, each in its own colour.
                int on = 0;
                for (int k = 0; k < n; ++k)
                    on += m_owner->has(k, d, c);
                int at = 0;
                for (int k = 0; k < n; ++k)
                    if (m_owner->has(k, d, c)) {
                        // The division is reached only when the cell has a kind, so on is at least
                        // 1. Two kinds in a cell 20 high get 10 each.
                        const double h = cell.height() / on;
                        p.fillRect(QRectF(cell.left(), cell.top() + at * h, cell.width(), h), ZtWeekSchedule::colourOf(k));
                        ++at;
                    }
                p.setPen(QColor(180, 180, 180));
                p.drawRect(cell);
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_owner->press(e->pos());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // In a move event button() is Qt::NoButton, so the held buttons have to be tested instead.
        if (e->buttons() & Qt::LeftButton)
            m_owner->drag(e->pos());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_owner->drag(e->pos());
            m_owner->release();
        }
    }

private:
    ZtWeekSchedule* m_owner;
};

ZtWeekSchedule::ZtWeekSchedule(const QStringList& kinds, bool exclusive, QWidget* parent)
    : QWidget(parent), m_weeks(kinds.size(), Week{}), m_changed(kinds.size(), false), m_names(kinds),
      m_exclusive(exclusive)
{
    setObjectName(QStringLiteral("paramWeek"));
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    // The kind a drag paints.
    auto* kindsRow = new QHBoxLayout;
    m_choice = new QButtonGroup(this);
    for (int k = 0; k < kinds.size(); ++k) {
        auto* b = new QRadioButton(kinds.at(k), this);
        b->setObjectName(QStringLiteral("paramWeekKind%1").arg(k));
        b->setStyleSheet(QStringLiteral("QRadioButton { color: %1; font-weight: bold; }").arg(colourOf(k).name()));
        b->setChecked(k == 0);
        m_choice->addButton(b, k);
        kindsRow->addWidget(b);
    }
    kindsRow->addStretch(1);
    all->addLayout(kindsRow);
    // Fires on user clicks only, not on setChecked(); chooseKind() therefore sets m_kind itself.
    connect(m_choice, QOverload<int>::of(&QButtonGroup::buttonClicked), this, [this](int k) { m_kind = k; });
    m_grid = new WeekGrid(this);
    all->addWidget(m_grid, 1);
    // Copying a day.
    auto* copyRow = new QHBoxLayout;
    m_from = new QComboBox(this);
    m_from->setObjectName(QStringLiteral("paramWeekCopyFrom"));
    m_to = new QComboBox(this);
    m_to->setObjectName(QStringLiteral("paramWeekCopyTo"));
    m_to->addItem(LoadStringFromID(8462), -1);
    for (int d = 0; d < kDays; ++d) {
        m_from->addItem(LoadStringFromID(kDayNames + d), d);
        m_to->addItem(LoadStringFromID(kDayNames + d), d);
    }
    auto* copy = new QPushButton(LoadStringFromID(8460), this);
    copy->setObjectName(QStringLiteral("paramWeekCopy"));
    connect(copy, &QPushButton::clicked, this, [this] { copyDay(m_from->currentData().toInt(), m_to->currentData().toInt()); });
    copyRow->addWidget(new QLabel(LoadStringFromID(8461), this));
    copyRow->addWidget(m_from);
    copyRow->addWidget(new QLabel(LoadStringFromID(8463), this));
    copyRow->addWidget(m_to);
    copyRow->addWidget(copy);
    copyRow->addStretch(1);
    all->addLayout(copyRow);
}

QColor ZtWeekSchedule::colourOf(int kind) { return kColours[qBound(0, kind, 7)]; }

// Loads a week and counts it as unchanged. Bits from kCells up are dropped, as they have no cell.
// Overlaps between kinds are kept even if the kinds exclude each other; set() removes them only
// where it switches a half hour on.
void ZtWeekSchedule::setWeek(int kind, const Week& week)
{
    if (kind < 0 || kind >= m_weeks.size())
        return;
    Week w = week;
    for (quint64& d : w)
        d &= (quint64(1) << kCells) - 1;
    m_weeks[kind] = w;
    m_changed[kind] = false;
    m_grid->update();
}

void ZtWeekSchedule::chooseKind(int kind)
{
    if (QAbstractButton* b = m_choice->button(kind)) {
        b->setChecked(true);
        m_kind = kind;
    }
}

// The indexes are not checked, so callers must pass a valid kind, day and cell. A kind is marked
// as changed only when its bit really flips, which includes a kind that loses the half hour to
// this one.
void ZtWeekSchedule::set(int kind, int day, int cell, bool on)
{
    quint64& d = m_weeks[kind][size_t(day)];
    const quint64 bit = quint64(1) << cell;
    const quint64 was = d;
    d = on ? (d | bit) : (d & ~bit);
    if (d != was)
        m_changed[kind] = true;
    // One kind per half hour where the kinds exclude each other.
    if (on && m_exclusive)
        for (int k = 0; k < m_weeks.size(); ++k)
            if (k != kind && (m_weeks[k][size_t(day)] & bit)) {
                m_weeks[k][size_t(day)] &= ~bit;
                m_changed[k] = true;
            }
}

QRectF ZtWeekSchedule::cellRect(int day, int cell) const
{
    // The 1 taken off leaves room for the last border line. At the minimum width of 472 a cell is
    // (472 - 40 - 1) / 48, about 8.98 wide.
    const double w = double(m_grid->width() - kDayWidth - 1) / kCells;
    const double h = double(m_grid->height() - kHeadHeight - 1) / kDays;
    return QRectF(kDayWidth + cell * w, kHeadHeight + day * h, w, h);
}

// Returns the cell as x and the day as y, the reverse of the (day, cell) arguments elsewhere. -1
// means the heading; points beyond the right or bottom edge count as the last cell or day. At
// width 472, x 200 gives 160 / 8.98 = 17.8, so cell 17.
QPoint ZtWeekSchedule::cellAt(QPoint at) const
{
    const QRectF first = cellRect(0, 0);
    const int cell = at.x() < kDayWidth ? -1 : qBound(0, int((at.x() - first.left()) / first.width()), kCells - 1);
    const int day = at.y() < kHeadHeight ? -1 : qBound(0, int((at.y() - first.top()) / first.height()), kDays - 1);
    return QPoint(cell, day);
}

QPoint ZtWeekSchedule::cellCentre(int day, int cell) const { return cellRect(day, cell).center().toPoint(); }

// Half the heading width keeps the point left of kDayWidth, so cellAt() reports cell -1 and
// press() takes it for the whole day.
QPoint ZtWeekSchedule::dayHeading(int day) const
{
    return QPoint(kDayWidth / 2, int(cellRect(day, 0).center().y()));
}

QPoint ZtWeekSchedule::cellHeading(int cell) const
{
    return QPoint(int(cellRect(0, cell).center().x()), kHeadHeight / 2);
}

void ZtWeekSchedule::press(QPoint at)
{
    if (m_weeks.isEmpty())
        return;
    const QPoint c = cellAt(at);
    if (c.x() < 0 && c.y() < 0)
        return;
    if (c.x() < 0 || c.y() < 0) {
        // A heading: the whole day, or the half hour on every day; cleared when all had the kind.
        bool all = true;
        for (int i = 0; i < (c.x() < 0 ? kCells : kDays); ++i)
            all = all && (c.x() < 0 ? has(m_kind, c.y(), i) : has(m_kind, i, c.x()));
        for (int i = 0; i < (c.x() < 0 ? kCells : kDays); ++i)
            c.x() < 0 ? set(m_kind, c.y(), i, !all) : set(m_kind, i, c.x(), !all);
        m_grid->update();
        emit edited();
        return;
    }
    m_start = c;
    // The first cell decides the whole stroke: begun on a free cell it paints, on a set one it
    // erases.
    m_paint = !has(m_kind, c.y(), c.x());
    // Both copies have to be made before drag() runs, because it starts by restoring them.
    m_before = m_weeks;
    m_changedBefore = m_changed;
    drag(at);
}

void ZtWeekSchedule::drag(QPoint at)
{
    if (m_start.x() < 0 || m_start.y() < 0)
        return;
    const QPoint c = cellAt(at);
    // A heading position of -1 is raised to 0, so leaving the grid at the left selects up to the
    // first column. From cell 10 back to 7 gives x0 7 and x1 10.
    const int x0 = qMin(m_start.x(), qMax(0, c.x())), x1 = qMax(m_start.x(), qMax(0, c.x()));
    const int y0 = qMin(m_start.y(), qMax(0, c.y())), y1 = qMax(m_start.y(), qMax(0, c.y()));
    // The rectangle from the first cell to this one, over the weeks before the drag.
    m_weeks = m_before;
    // Restoring the flags with the weeks lets a shrinking rectangle give back what it had covered,
    // including half hours taken from other kinds.
    m_changed = m_changedBefore;
    for (int d = y0; d <= y1; ++d)
        for (int k = x0; k <= x1; ++k)
            set(m_kind, d, k, m_paint);
    m_grid->update();
}

void ZtWeekSchedule::release()
{
    if (m_start.x() < 0)
        return;
    m_start = QPoint(-2, -2);
    m_before.clear();
    emit edited();
}

// Copies all kinds together, so a source day without overlaps brings none to the target. A
// negative to means every day but the source.
void ZtWeekSchedule::copyDay(int from, int to)
{
    if (from < 0 || from >= kDays)
        return;
    for (int d = 0; d < kDays; ++d) {
        if (d == from || (to >= 0 && d != to))
            continue;
        for (int k = 0; k < m_weeks.size(); ++k) {
            // Has to be compared before the assignment; afterwards both days are equal and the
            // change would go unmarked.
            if (m_weeks[k][size_t(d)] != m_weeks[k][size_t(from)])
                m_changed[k] = true;
            m_weeks[k][size_t(d)] = m_weeks[k][size_t(from)];
        }
    }
    m_grid->update();
    emit edited();
}
