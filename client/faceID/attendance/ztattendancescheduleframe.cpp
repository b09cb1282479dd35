/*
 * Paints the week grid and lets the mouse move its boundaries. All 28 boundaries sit in one array,
 * day by day, so position n is boundary n % 4 of day row n / 4, and the handles share that
 * numbering. Painting also records in m_handlePoints where each handle was drawn; hovering picks
 * m_active from those points, and dragging changes the array and asks for a repaint, which moves
 * the points on. A resize only marks the background, which the next paint rebuilds together with
 * m_row and m_col.
 */
#include "ztattendancescheduleframe.h"

#include "cxmllanguage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGridColours[3] = {QColor(255, 211, 76), QColor(59, 237, 139), QColor(114, 195, 252)};
const QColor kGridGrey(135, 135, 135);
const char* const kGridDayLabels[7] = {"m_labMon", "m_labTue", "m_labWed", "m_labThu", "m_labFri", "m_labSat", "m_labSun"};

} // namespace

// The frame owns m_bounds; the trailing () zeroes all 28 entries, so every level starts with no
// width at midnight.
ztAttendanceScheduleFrame::ztAttendanceScheduleFrame(QWidget* parent) : QFrame(parent), m_bounds(new int[28]())
{
    setObjectName(QStringLiteral("ztAttendanceScheduleFrame"));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(10, 0, 10, 0);
    m_labTime = new QLabel(LoadStringFromID(1344), this);
    m_labTime->setObjectName(QStringLiteral("Time"));
    m_labTime->setFixedHeight(30);
    m_labTime->setAlignment(Qt::AlignCenter);
    column->addWidget(m_labTime);
    for (int d = 0; d < 7; ++d) {
        auto* l = new QLabel(LoadStringFromID(1702 + d), this);
        l->setObjectName(QLatin1String(kGridDayLabels[d]));
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
    }
    row->addLayout(column);
    row->addStretch(1);
    // Without tracking, move events come only while a button is held, and no handle could be
    // picked by hovering.
    setMouseTracking(true);
}

ztAttendanceScheduleFrame::~ztAttendanceScheduleFrame()
{
    delete[] m_bounds;
}

// Hours become half-hour marks with the fraction cut, so 7.75 is stored as 15 and reads back as
// 7.5. Level 2 on day 3 from 18 to 20.5 writes 36 and 41 to positions 9 and 10. Neighbouring
// levels share a boundary, so this also sets the end of level 1 and the start of level 3, and the
// later call wins.
void ztAttendanceScheduleFrame::setData(int grade, int day, double start, double end)
{
    const int s = int(start * 2), e = int(end * 2);
    if (grade >= 1 && grade <= 3 && day >= 1 && day <= 7 && s <= e && s >= 0 && e <= 48) {
        const int base = (day - 1) * 4;
        m_bounds[base + grade - 1] = s;
        m_bounds[base + grade] = e;
    }
    update();
}

// Leaves start and end untouched for a level or day out of range, so the caller has to preset
// them.
void ztAttendanceScheduleFrame::getData(int grade, int day, double& start, double& end) const
{
    if (grade < 1 || grade > 3 || day < 1 || day > 7)
        return;
    const int base = (day - 1) * 4;
    start = m_bounds[base + grade - 1] * 0.5;
    end = m_bounds[base + grade] * 0.5;
}

void ztAttendanceScheduleFrame::setGradeState(int grade, bool on)
{
    if (grade >= 1 && grade <= 3)
        m_inUse[grade - 1] = on;
    update();
}

// Switching the levels on in turn from an empty grid gives each day 0,4,4,4, then 0,4,8,8, then
// 0,4,8,16: two hours each for levels 1 and 2, four for level 3.
void ztAttendanceScheduleFrame::initGradeData(int grade, bool on)
{
    if (grade < 1 || grade > 3)
        return;
    const bool anyBefore = m_inUse[0] || m_inUse[1] || m_inUse[2];
    for (int d = 0; d < 7; ++d) {
        int* b = m_bounds + d * 4;
        if (!anyBefore)
            std::fill(b, b + 4, 0);
        if (grade == 1) {
            if (on) {
                b[0] = 0;
                // Level 1 takes whatever lies before b[1]. Only when that is nothing are two hours
                // inserted and the later boundaries pushed along, at most to 24:00.
                if (b[1] == 0) {
                    b[1] = 4;
                    b[2] = std::min(b[2] + 4, 48);
                    b[3] = std::min(b[3] + 4, 48);
                }
            } else {
                b[0] = b[1];
            }
        } else if (grade == 2) {
            if (on) {
                b[2] = std::min(b[2] + 4, 48);
                b[3] = std::min(b[3] + 4, 48);
            } else {
                // Level 1, if in use, grows over the freed hours; otherwise b[0] follows, so the
                // unused level 1 keeps no width.
                b[1] = b[2];
                if (!m_inUse[0])
                    b[0] = b[2];
            }
        } else {
            if (on)
                b[3] = b[3] > 40 ? 48 : b[3] + 8;
            else
                b[3] = b[2];
        }
    }
    m_inUse[grade - 1] = on;
    if (!m_inUse[0] && !m_inUse[1] && !m_inUse[2])
        std::fill(m_bounds, m_bounds + 28, 0);
    update();
}

void ztAttendanceScheduleFrame::resizeEvent(QResizeEvent* event)
{
    m_rebuild = true;
    QFrame::resizeEvent(event);
}

void ztAttendanceScheduleFrame::buildBackground()
{
    const int W = width(), H = height();
    const int o = m_labTime->y() + m_labTime->height() + 1;
    const int g = m_labTime->x() + m_labTime->width() + 10 + 1;
    // Seven rows of three units and six gaps of one make 27 units, and 24 hours make 48 columns.
    // With 540 pixels below the header a unit is 20, so a row is 60 high and the next starts 80
    // further down.
    m_row = float(H - o) / 27.0f;
    m_col = float(W - g) / 48.0f;
    m_background = QPixmap(size());
    m_background.fill(QColor(214, 226, 236));
    QPainter p(&m_background);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(QFont(QStringLiteral("Verdana"), 7));
    p.setPen(kGridGrey);
    p.setBrush(Qt::NoBrush);
    p.drawLine(0, 0, W, 0);
    p.drawLine(0, 0, 0, H);
    p.drawLine(0, H - 1, W, H - 1);
    p.drawLine(0, o, W, o);
    p.drawLine(W - 1, 0, W - 1, o);
    p.drawLine(g, o, g, H);
    const QFontMetrics fm(p.font());
    const int baseline = (o + fm.ascent() - fm.descent()) / 2;
    for (int j = 0; j <= 12; ++j) {
        const QString text = QStringLiteral("%1h").arg(j * 2);
        const int tw = fm.horizontalAdvance(text);
        const double x = g + j * 4 * m_col;
        int left = int(x - tw / 2.0);
        // Centred like the others, the first label would reach into the day names and the last
        // beyond the frame.
        if (j == 0)
            left = g;
        else if (j == 12)
            left = W - 2 - tw;
        p.drawText(left, baseline, text);
    }
    QPen dashed(kGridGrey);
    dashed.setStyle(Qt::DashLine);
    for (int d = 0; d < 7; ++d) {
        p.save();
        p.translate(g, int(o + d * 4 * m_row));
        p.setPen(kGridGrey);
        p.setBrush(Qt::white);
        p.drawRect(QRect(QPoint(0, 0), QPoint(W - g - 1, int(3 * m_row - 1) - 1)));
        for (int h = 1; h <= 23; ++h)
            p.drawLine(QPointF(2 * m_col * h, 3 * m_row), QPointF(2 * m_col * h, -3));
        p.setPen(dashed);
        for (int h = 0; h <= 23; ++h)
            p.drawLine(QPointF(2 * m_col * h + m_col, 3 * m_row), QPointF(2 * m_col * h + m_col, 0));
        p.restore();
    }
}

void ztAttendanceScheduleFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_rebuild || m_background.isNull()) {
        // Nothing is drawn until a first resize has set m_rebuild.
        if (!m_rebuild && m_background.isNull())
            return;
        buildBackground();
        m_rebuild = false;
    }
    // The levels are painted on a copy; the pixmap detaches when painted on, so m_background stays
    // clean for the next paint.
    QPixmap picture = m_background;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const int o = m_labTime->y() + m_labTime->height() + 1;
    const int g = m_labTime->x() + m_labTime->width() + 10 + 1;
    int first = -1, last = -1;
    for (int k = 0; k < 3; ++k)
        if (m_inUse[k]) {
            if (first < 0)
                first = k;
            last = k;
        }
    for (int d = 0; d < 7; ++d) {
        const int top = int(o + d * 4 * m_row);
        p.save();
        p.translate(g, top);
        p.setPen(Qt::NoPen);
        const int* b = m_bounds + d * 4;
        for (int k = 0; k < 3; ++k) {
            // The width decides whether a level is drawn; m_inUse only decides which ends are
            // rounded.
            if (b[k + 1] == b[k])
                continue;
            const double x0 = m_col * b[k], x1 = m_col * b[k + 1];
            const double y0 = m_row - 2, h = m_row + 4;
            QPainterPath path;
            double left = x0, right = x1;
            // A rounded end is an ellipse one column wide, with the rectangle starting at its
            // middle. A lone level of one half hour leaves the rectangle no width, and the ellipse
            // is all there is.
            if (k == first) {
                path.addEllipse(QRectF(x0, y0, m_col, h));
                left = x0 + m_col / 2;
            }
            if (k == last) {
                path.addEllipse(QRectF(x1 - m_col, y0, m_col, h));
                right = x1 - m_col / 2;
            }
            if (right > left)
                path.addRect(QRectF(left, y0, right - left, h));
            // The ellipse and the rectangle overlap; the default odd-even rule would leave a hole
            // there.
            path.setFillRule(Qt::WindingFill);
            p.fillPath(path, kGridColours[k]);
        }
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) {
            const int n = d * 4 + i;
            const double x = m_col * b[i];
            p.setPen(n == m_active ? QColor(255, 0, 0) : QColor(0, 0, 0));
            p.drawEllipse(QRectF(x - 2, 0, 4, 4));
            p.drawEllipse(QRectF(x - 2, 3 * m_row - 4, 4, 4));
            p.drawLine(QPointF(x, 6), QPointF(x, 3 * m_row - 6));
            // Kept in frame coordinates, because mouse positions know nothing of the painter's
            // translation.
            m_handlePoints[n] = QPoint(int(g + m_col * b[i]), int(top + m_row / 4));
        }
        p.restore();
    }
    p.end();
    QPainter frame(this);
    frame.drawPixmap(0, 0, picture);
}

bool ztAttendanceScheduleFrame::hit(int n, const QPoint& pos) const
{
    const QPoint pt = m_handlePoints.value(n);
    const QRect r(QPoint(pt.x() - 3, pt.y()), QPoint(pt.x() + 2, pt.y() + int(2.5 * m_row) - 1));
    return r.contains(pos);
}

// Searches backwards because later handles are painted on top. Of four handles stacked at midnight
// this gives the last, which is free to move right.
int ztAttendanceScheduleFrame::hitFromTop(const QPoint& pos) const
{
    for (int n = 27; n >= 0; --n)
        if (hit(n, pos))
            return n;
    return -1;
}

// Override cursors form an application-wide stack. Checking the top one first keeps repeated hover
// moves from piling up cursors that a single restore would not remove.
void ztAttendanceScheduleFrame::setResizeCursor(bool on)
{
    const QCursor* c = QApplication::overrideCursor();
    const bool isResize = c && c->shape() == Qt::SizeHorCursor;
    if (on && !isResize)
        QApplication::setOverrideCursor(Qt::SizeHorCursor);
    else if (!on && isResize)
        QApplication::restoreOverrideCursor();
}

void ztAttendanceScheduleFrame::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->localPos().toPoint();
    // While the button is down the chosen handle stays fixed, even if the pointer crosses another
    // one.
    if (m_pressed) {
        if (m_active >= 0)
            drag(pos);
        return;
    }
    const int before = m_active;
    m_active = hitFromTop(pos);
    if (m_active >= 0 && m_bounds[m_active] == 48) {
        // Of handles stacked at 24:00 the lowest position can move left.
        m_active = -1;
        for (int n = 0; n <= 27; ++n)
            if (hit(n, pos)) {
                m_active = n;
                break;
            }
    }
    setResizeCursor(m_active >= 0);
    if (m_active != before)
        update();
}

// Moves the active boundary by one half hour, however far the pointer has gone. The distance is
// taken from the handle's last painted position and must be at least one column.
void ztAttendanceScheduleFrame::drag(const QPoint& pos)
{
    const int n = m_active;
    const int k = n % 4;
    int* b = m_bounds + (n - k);
    const int px = m_handlePoints.value(n).x();
    if (std::abs(pos.x() - px) < m_col)
        return;
    const int v = b[k] + (pos.x() > px ? 1 : -1);
    const bool g1 = m_inUse[0], g2 = m_inUse[1], g3 = m_inUse[2];
    int lo = 0, hi = 48;
    // The limits are the nearest boundaries that bound a level in use; those of unused levels are
    // skipped, as they are moved along below. With levels 1 and 3 in use at 0,4,4,12, b[1] may go
    // from 0 to 12, and a step right gives 0,5,5,12.
    switch (k) {
    case 0: hi = g1 ? b[1] : g2 ? b[2] : g3 ? b[3] : 48; break;
    case 1:
        lo = g1 ? b[0] : 0;
        hi = g2 ? b[2] : g3 ? b[3] : 48;
        break;
    case 2:
        lo = g2 ? b[1] : g1 ? b[0] : 0;
        hi = g3 ? b[3] : 48;
        break;
    default: lo = g3 ? b[2] : g2 ? b[1] : g1 ? b[0] : 0; break;
    }
    if (v < lo || v > hi)
        return;
    b[k] = v;
    // An unused level must keep no width, so the new value is handed across each unused neighbour
    // until a level in use stops it. With no level in use all four boundaries move together.
    switch (k) {
    case 0:
        if (!g1) {
            b[1] = v;
            if (!g2) {
                b[2] = v;
                if (!g3)
                    b[3] = v;
            }
        }
        break;
    case 1:
        if (!g1)
            b[0] = v;
        if (!g2) {
            b[2] = v;
            if (!g3)
                b[3] = v;
        }
        break;
    case 2:
        if (!g3)
            b[3] = v;
        if (!g2) {
            b[1] = v;
            if (!g1)
                b[0] = v;
        }
        break;
    default:
        if (!g3) {
            b[2] = v;
            if (!g2) {
                b[1] = v;
                if (!g1)
                    b[0] = v;
            }
        }
        break;
    }
    update();
}

void ztAttendanceScheduleFrame::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    event->accept();
}

void ztAttendanceScheduleFrame::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
    if (m_active < 0)
        return;
    if (hitFromTop(event->localPos().toPoint()) == m_active)
        return;
    m_active = -1;
    setResizeCursor(false);
    update();
}
