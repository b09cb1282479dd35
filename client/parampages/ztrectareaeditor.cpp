/*
 * Paints a list of rectangles over an image and lets the mouse move or redraw them. Mouse
 * positions go through toFrame(), so m_rects stays in frame units whatever the widget's size, and
 * painting scales back through picture(). A press chooses between moving and drawing, each move
 * writes into the selected rectangle, and the release applies the last position and ends the drag.
 * m_rects, m_changed and m_on run in parallel and take their length from setRects(), which
 * therefore has to come before setEnabledAreas().
 */
#include "ztrectareaeditor.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kColours[] = {QColor(230, 60, 60),  QColor(60, 180, 75),  QColor(255, 200, 25), QColor(0, 130, 200),
                           QColor(245, 130, 48), QColor(145, 30, 180), QColor(70, 240, 240), QColor(240, 50, 230)};

} // namespace

// The frame is raised to at least 1 x 1 because the coordinate conversions divide by its sides.
ZtRectAreaEditor::ZtRectAreaEditor(QSize frame, QWidget* parent)
    : QWidget(parent), m_frame(frame.expandedTo(QSize(1, 1)))
{
    setObjectName(QStringLiteral("paramRectArea"));
    setMinimumSize(sizeHint());
    setMouseTracking(false);
}

void ZtRectAreaEditor::setRects(const QVector<QRect>& rects)
{
    m_rects = rects;
    m_changed = QVector<bool>(rects.size(), false);
    // The on/off states survive a reload with the same number of rectangles; with another number
    // they all start as on.
    if (m_on.size() != rects.size())
        m_on = QVector<bool>(rects.size(), true);
    // Selection 5 in a list of three becomes 2. An empty list gives 0, which is why users of
    // m_selected still compare it with the list size.
    m_selected = qBound(0, m_selected, qMax(0, rects.size() - 1));
    update();
}

void ZtRectAreaEditor::setEnabledAreas(const QVector<bool>& on)
{
    m_on = on;
    // A shorter list is filled up with false, so areas without an entry count as off.
    m_on.resize(m_rects.size());
    update();
}

void ZtRectAreaEditor::setArea(int i, bool on)
{
    if (i >= 0 && i < m_on.size()) {
        m_on[i] = on;
        update();
    }
}

void ZtRectAreaEditor::select(int i)
{
    if (i < 0 || i >= m_rects.size() || i == m_selected)
        return;
    m_selected = i;
    update();
    emit selectedChanged(i);
}

void ZtRectAreaEditor::clearSelected()
{
    if (m_selected >= m_rects.size())
        return;
    // The entry is emptied, not removed, so the others keep their index and a later drag can draw
    // this one again.
    m_rects[m_selected] = QRect();
    m_changed[m_selected] = true;
    update();
}

void ZtRectAreaEditor::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QRectF ZtRectAreaEditor::picture() const
{
    // The frame's shape, as large as the widget allows, centred.
    const double s = qMin(double(width()) / m_frame.width(), double(height()) / m_frame.height());
    const double w = m_frame.width() * s, h = m_frame.height() * s;
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

QPoint ZtRectAreaEditor::toFrame(QPointF p) const
{
    const QRectF pic = picture();
    const double x = (p.x() - pic.left()) * m_frame.width() / qMax(1.0, pic.width());
    const double y = (p.y() - pic.top()) * m_frame.height() / qMax(1.0, pic.height());
    // The far edge is included: in a frame 704 wide, x may be 704, so a drag can span the full
    // width.
    return QPoint(qBound(0, qRound(x), m_frame.width()), qBound(0, qRound(y), m_frame.height()));
}

QPoint ZtRectAreaEditor::toWidget(QPoint f) const
{
    const QRectF pic = picture();
    return QPoint(qRound(pic.left() + f.x() * pic.width() / m_frame.width()),
                  qRound(pic.top() + f.y() * pic.height() / m_frame.height()));
}

QRect ZtRectAreaEditor::inFrame(QRect r) const
{
    // The size is cut first because the position limits depend on it: with width 200 in a frame of
    // 704, a left of 600 becomes 504.
    r.setWidth(qMin(r.width(), m_frame.width()));
    r.setHeight(qMin(r.height(), m_frame.height()));
    r.moveLeft(qBound(0, r.left(), m_frame.width() - r.width()));
    r.moveTop(qBound(0, r.top(), m_frame.height() - r.height()));
    return r;
}

void ZtRectAreaEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF pic = picture();
    if (m_picture.isNull())
        p.fillRect(pic, QColor(40, 44, 52));
    else
        p.drawImage(pic, m_picture);
    const double sx = pic.width() / m_frame.width(), sy = pic.height() / m_frame.height();
    // Later rectangles are painted over earlier ones, and the press handler searches backwards to
    // match.
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect& r = m_rects.at(i);
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const QRectF at(pic.left() + r.x() * sx, pic.top() + r.y() * sy, r.width() * sx, r.height() * sy);
        QColor c = kColours[i % 8];
        c.setAlpha(m_on.value(i, true) ? 110 : 35);
        p.fillRect(at, c);
        c.setAlpha(255);
        p.setPen(QPen(c, i == m_selected ? 3 : 1, m_on.value(i, true) ? Qt::SolidLine : Qt::DashLine));
        p.drawRect(at);
        p.setPen(Qt::white);
        p.drawText(at.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    }
}

void ZtRectAreaEditor::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || m_rects.isEmpty())
        return;
    m_start = toFrame(e->pos());
    // The topmost rectangle under the press is taken and moved.
    for (int i = m_rects.size() - 1; i >= 0; --i)
        if (m_rects.at(i).width() > 0 && m_rects.at(i).height() > 0 && m_rects.at(i).contains(m_start)) {
            select(i);
            m_drag = Move;
            m_startRect = m_rects.at(i);
            return;
        }
    m_drag = Draw;
}

void ZtRectAreaEditor::mouseMoveEvent(QMouseEvent* e)
{
    if (m_drag == None || m_selected >= m_rects.size())
        return;
    const QPoint at = toFrame(e->pos());
    QRect r;
    if (m_drag == Move) {
        // The offset is applied to the rectangle as it was at the press, so being stopped at the
        // frame's edge does not add up over the moves.
        r = inFrame(m_startRect.translated(at - m_start));
    } else {
        r = QRect(QPoint(qMin(m_start.x(), at.x()), qMin(m_start.y(), at.y())),
                  QSize(qAbs(at.x() - m_start.x()), qAbs(at.y() - m_start.y())));
        // A click without a drag leaves the rectangle as it is.
        if (r.width() <= 0 || r.height() <= 0)
            return;
    }
    if (r == m_rects.at(m_selected))
        return;
    m_rects[m_selected] = r;
    m_changed[m_selected] = true;
    update();
}

void ZtRectAreaEditor::mouseReleaseEvent(QMouseEvent* e)
{
    mouseMoveEvent(e);
    m_drag = None;
}
