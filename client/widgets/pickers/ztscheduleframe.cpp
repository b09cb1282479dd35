#include "ztscheduleframe.h"

#include "cxmllanguage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

const QColor kNormal(0, 150, 30, 255);
const QColor kAlarm(200, 0, 0, 255);
const QColor kMajor(100, 100, 100, 200);
const QColor kMinor(100, 100, 100, 80);
const QColor kScale(72, 72, 72, 200);
constexpr int kBand = 30;

} // namespace

ztScheduleBoard::ztScheduleBoard(QWidget* parent) : QFrame(parent), m_cells(new quint8[kBytes])
{
    std::memset(m_cells, 0, kBytes);
}

ztScheduleBoard::~ztScheduleBoard()
{
    delete[] m_cells;
}

void ztScheduleBoard::setData(const quint8* cells)
{
    if (!cells)
        return;
    std::memcpy(m_cells, cells, kBytes);
    UpdateScheduleView();
}

void ztScheduleBoard::SetRecType(int type)
{
    m_type = type;
    UpdateScheduleView();
}

void ztScheduleBoard::UpdateScheduleView()
{
    if (m_picture.isNull())
        return;
    m_picture.fill(QColor(0, 0, 0, 0));
    QPainter painter(&m_picture);
    DrawCell(painter);
    DrawScale(painter);
    painter.end();
    update();
}

void ztScheduleBoard::DrawCell(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    if (m_type == 0)
        painter.setBrush(kNormal);
    else if (m_type == 1)
        painter.setBrush(kAlarm);
    else
        return;
    // Other types edit their bit but have no colour of their own.
    if (m_type < 0 || m_type > 7)
        return;
    const quint8 bit = quint8(1u << m_type);
    for (int d = 0; d < kDays; ++d)
        for (int c = 0; c < kCells; ++c)
            if (m_cells[d * kCells + c] & bit)
                painter.drawRect(int(c * m_colWidth), int(d * m_rowHeight), int(m_colWidth + 0.5f),
                                 int(m_cellHeight + 0.5f));
}

void ztScheduleBoard::DrawScale(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kMinor);
    for (int a = 1; a <= kCells; ++a)
        if (a % 4 != 0)
            painter.drawLine(int(a * m_colWidth), 0, int(a * m_colWidth), m_height);
    painter.setPen(kMajor);
    for (int i = 0; i <= 12; ++i)
        painter.drawLine(int(i * 4 * m_colWidth), 0, int(i * 4 * m_colWidth), m_height);
    for (int k = 0; k <= kDays; ++k)
        painter.drawLine(0, int(k * m_rowHeight), m_width, int(k * m_rowHeight));
}

void ztScheduleBoard::UpdateScheduleData()
{
    if (m_press.isNull() && m_current.isNull())
        return;
    if (m_colWidth <= 0 || m_rowHeight <= 0 || m_type < 0 || m_type > 7)
        return;
    const int x0 = std::min(m_press.x(), m_current.x()), x1 = std::max(m_press.x(), m_current.x());
    const int y0 = std::min(m_press.y(), m_current.y()), y1 = std::max(m_press.y(), m_current.y());
    const int c0 = std::max(0, int(x0 / m_colWidth)), c1 = std::min(kCells, int(x1 / m_colWidth + 1));
    const int r0 = std::max(0, int(y0 / m_rowHeight)), r1 = std::min(kDays, int(y1 / m_rowHeight + 1));
    const quint8 bit = quint8(1u << m_type);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            m_cells[r * kCells + c] ^= bit;
}

void ztScheduleBoard::mousePressEvent(QMouseEvent* event)
{
    // Only the left button paints; other buttons leave the grid alone.
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_press = m_current = event->localPos().toPoint();
    event->accept();
}

void ztScheduleBoard::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || (m_press.isNull() && m_current.isNull())) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    m_current = event->localPos().toPoint();
    update();
    event->accept();
}

void ztScheduleBoard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    UpdateScheduleData();
    UpdateScheduleView();
    emit ChangeSchedule(m_cells);
    m_press = m_current = QPoint();
    event->accept();
}

void ztScheduleBoard::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull())
        return;
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    if (!m_press.isNull() || !m_current.isNull()) {
        painter.setPen(QPen(QColor(0, 85, 225, 255), 1));
        painter.setBrush(QColor(0, 85, 255, 85));
        painter.drawRect(std::min(m_press.x(), m_current.x()), std::min(m_press.y(), m_current.y()),
                         std::abs(m_press.x() - m_current.x()), std::abs(m_press.y() - m_current.y()));
    }
}

void ztScheduleBoard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_width = width();
    m_height = height();
    m_colWidth = float(m_width - 1) / kCells;
    m_rowHeight = float(m_height - 1) / kDays;
    m_cellHeight = float(m_height) / kDays;
    m_picture = QPixmap(size());
    UpdateScheduleView();
}

ztScheduleFrame::ztScheduleFrame(QWidget* parent) : QFrame(parent)
{
    m_pBoard = new ztScheduleBoard(this);
    m_pBoard->setObjectName(QStringLiteral("ztScheduleBoard"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(kBand, kBand, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_pBoard);
    for (int id = 1325; id <= 1331; ++id)
        m_days << LoadStringFromID(id);
    connect(m_pBoard, &ztScheduleBoard::ChangeSchedule, this, &ztScheduleFrame::ChangeScheduleReq);
}

void ztScheduleFrame::setData(const quint8* cells)
{
    m_pBoard->setData(cells);
}

quint8* ztScheduleFrame::getData()
{
    return m_pBoard->getDataPointer();
}

void ztScheduleFrame::SetRecordType(int type)
{
    m_pBoard->SetRecType(type);
}

void ztScheduleFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(kScale);
    for (int i = 0; i <= ztScheduleBoard::kCells; ++i) {
        const int x = int(i * m_colWidth + kBand);
        if (i % 4 != 0) {
            painter.drawLine(x, 25, x, kBand);
            continue;
        }
        painter.drawLine(x, 20, x, kBand);
        if (i < ztScheduleBoard::kCells)
            painter.drawText(QPoint(x - 4, 15), QString::number(i / 2));
    }
    for (int k = 1; k <= ztScheduleBoard::kDays; ++k) {
        const int y = int(k * m_rowHeight + kBand);
        painter.drawText(QPoint(0, y - 5), m_days.value(k - 1));
        painter.drawLine(0, y, kBand, y);
    }
}

void ztScheduleFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_colWidth = float(width() - 31) / ztScheduleBoard::kCells;
    m_rowHeight = float(height() - 31) / ztScheduleBoard::kDays;
}
