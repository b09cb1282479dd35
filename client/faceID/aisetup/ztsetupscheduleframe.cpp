#include "ztsetupscheduleframe.h"

#include "cxmllanguage.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
const char* const kGridKinds[] = {"fd", "pvd", "pld_lcd", "cc", "cd", "qd"};
const QColor kGridColors[] = {{33, 210, 55}, {0, 179, 242}, {255, 254, 78}, {0, 19, 255}, {124, 0, 247}, {231, 0, 62}};
const QColor kGridStrong(100, 100, 100, 200);
const QColor kGridFaint(100, 100, 100, 80);
const QColor kGridLabel(72, 72, 72, 200);
} // namespace

ztSetupScheduleFrame::ztSetupScheduleFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("m_ScheduleFram"));
    setMinimumSize(800, 500);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    const QFontMetrics fm(QFont(QStringLiteral("Verdana"), 7));
    for (int d = 0; d < 7; ++d) {
        m_days << LoadStringFromID(1325 + d);
        m_labelWidth = std::max(m_labelWidth, fm.boundingRect(m_days.last()).width());
    }
    m_labelWidth += 10;
}

int ztSetupScheduleFrame::kindIndex(const QString& kind)
{
    for (int i = 0; i < 6; ++i)
        if (kind == QLatin1String(kGridKinds[i]))
            return i;
    return -1;
}

QColor ztSetupScheduleFrame::kindColor(int row)
{
    return row >= 0 && row < 6 ? kGridColors[row] : QColor();
}

void ztSetupScheduleFrame::setData(unsigned char* data, bool* modified, int rowsPerDay)
{
    m_data.clear();
    m_modified = modified;
    if (!data || rowsPerDay <= 0) {
        m_rows = 0;
    } else {
        m_rows = rowsPerDay;
        m_data.assign(data, data + size_t(7) * size_t(rowsPerDay) * 48);
    }
    updatePaintInfo();
}

void ztSetupScheduleFrame::SetRecType(int bit)
{
    m_recType = bit & 7;
    UpdateScheduleView();
}

void ztSetupScheduleFrame::resizeEvent(QResizeEvent* event)
{
    updatePaintInfo();
    QFrame::resizeEvent(event);
}

void ztSetupScheduleFrame::updatePaintInfo()
{
    const int W = width();
    const int H = height();
    m_scale = QPixmap(W, H);
    m_scale.fill(QColor(0, 0, 0, 0));
    m_cells = QPixmap(W, H);
    m_cells.fill(QColor(0, 0, 0, 0));
    m_cellWidth = float((W - 1 - m_labelWidth) / 48.0);
    if (m_rows > 0) {
        m_rowHeight = float((H - 31) / (7 * m_rows));
        m_cellHeight = float(H / (7 * m_rows));
    }
    UpdateScheduleView();
    DrawLines();
}

void ztSetupScheduleFrame::DrawLines()
{
    QPainter p(&m_scale);
    p.setPen(kGridLabel);
    p.setFont(QFont(QStringLiteral("Verdana"), 7));
    for (int n = 0; n <= 48; ++n) {
        const int x = int(m_labelWidth + n * m_cellWidth);
        if (n % 4) {
            p.drawLine(x, 25, x, 30);
        } else {
            p.drawLine(x, 20, x, 30);
            if (n < 48)
                p.drawText(QPoint(x - 4, 15), QString::number(n / 2));
        }
    }
    if (m_rows <= 0)
        return;
    for (int d = 0; d < 7; ++d) {
        const int y = int((d + 1) * m_rows * m_rowHeight + 30);
        p.drawText(QPoint(0, y - 5), m_days.at(d));
        p.drawLine(0, y, m_labelWidth, y);
    }
}

void ztSetupScheduleFrame::UpdateScheduleView()
{
    if (m_data.empty() || m_cells.isNull())
        return;
    m_cells.fill(QColor(0, 0, 0, 0));
    QPainter p(&m_cells);
    DrawCell(p, m_recType);
    DrawScale(p);
    update();
}

void ztSetupScheduleFrame::DrawCell(QPainter& p, int bit)
{
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 7 * m_rows; ++r)
        for (int c = 0; c < 48; ++c)
            if (m_data[size_t(r) * 48 + c] & (1u << bit))
                p.fillRect(QRectF(c * m_cellWidth, r * m_rowHeight, m_cellWidth + 0.5, m_cellHeight + 0.5),
                           kGridColors[(r % m_rows) % 6]);
}

void ztSetupScheduleFrame::DrawScale(QPainter& p)
{
    const int H = m_cells.height();
    const int W = m_cells.width();
    p.setPen(kGridFaint);
    for (int n = 1; n <= 48; ++n)
        if (n % 4) {
            const int x = int(n * m_cellWidth);
            p.drawLine(x, 0, x, H);
        }
    p.setPen(kGridStrong);
    for (int n = 0; n <= 12; ++n) {
        const int x = int(n * 4 * m_cellWidth);
        p.drawLine(x, 0, x, H);
    }
    for (int n = 0; n <= 7 * m_rows; ++n) {
        const int y = int(n * m_rowHeight);
        p.drawLine(0, y, W, y);
    }
}

void ztSetupScheduleFrame::paintEvent(QPaintEvent* event)
{
    if (m_cells.isNull())
        return;
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(0, 0, m_scale);
    p.drawPixmap(m_labelWidth, 30, m_cells);
    if (m_start != QPoint() || m_current != QPoint()) {
        p.setPen(QPen(QColor(0, 85, 225), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(QColor(0, 85, 255, 85));
        p.drawRect(std::min(m_start.x(), m_current.x()), std::min(m_start.y(), m_current.y()),
                   std::abs(m_start.x() - m_current.x()), std::abs(m_start.y() - m_current.y()));
    }
}

void ztSetupScheduleFrame::mousePressEvent(QMouseEvent* event)
{
    if (m_data.empty() || event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_start = m_current = event->pos();
    event->accept();
}

void ztSetupScheduleFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (m_data.empty() || !m_dragging)
        return;
    m_current = event->pos();
    update();
}

void ztSetupScheduleFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_data.empty() || !m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    UpdateScheduleData();
    UpdateScheduleView();
    emit ChangeSchedule(m_data.data());
    if (m_modified)
        *m_modified = true;
    m_start = m_current = QPoint();
    update();
}

void ztSetupScheduleFrame::UpdateScheduleData()
{
    const QPoint a = m_start - QPoint(m_labelWidth, 30);
    const QPoint b = m_current - QPoint(m_labelWidth, 30);
    if (a.x() < 0 || a.y() < 0 || b.x() < 0 || b.y() < 0 || m_cellWidth <= 0 || m_rowHeight <= 0)
        return;
    const float x0 = float(std::min(a.x(), b.x())), x1 = float(std::max(a.x(), b.x()));
    const float y0 = float(std::min(a.y(), b.y())), y1 = float(std::max(a.y(), b.y()));
    const int firstCol = int(x0 / m_cellWidth);
    const int endCol = std::min(48, int(x1 / m_cellWidth + 1));
    const int firstRow = std::max(0, int(y0 / m_rowHeight));
    const int endRow = std::min(7 * m_rows, int(y1 / m_rowHeight + 1));
    const int k = kindIndex(m_kind);
    if (k >= 0)
        m_kindIndex = k;
    for (int r = firstRow; r < endRow; ++r) {
        if (r % m_rows != m_kindIndex)
            continue;
        for (int c = firstCol; c < endCol; ++c)
            m_data[size_t(r) * 48 + c] ^= (1u << m_recType);
    }
}
