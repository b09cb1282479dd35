/*
 * Lets the user draw, select, reshape and move a four-cornered area on a picture, with the corners
 * kept in device coordinates in a JSON object that the caller owns. Press picks what the gesture
 * does, move applies it and release ends it, all through dragMode: -1 is idle, 0 draws a new area,
 * 1 to 4 drag that corner and 5 moves the whole. Paint is part of the loop: it sets present and
 * box, which the next press tests. Points from the mouse are in picture pixels and are converted
 * by the frame's sizes.
 */
#include "ztareacore.h"

#include "cxmllanguage.h"
#include "ztrulegeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstdlib>

using namespace ZtRuleGeometry;

namespace ZtRulePaint {

QPen pen(const QColor& c, int width)
{
    return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void handle(QPainter& p, QPoint c)
{
    p.save();
    p.setPen(pen(QColor(0, 0, 0, 255), 2));
    p.setBrush(QColor(255, 0, 0, 255));
    // The rectangle runs from 6 before to 5 after the centre, 12 pixels each way. The corner test
    // in press uses the same square, so keep the two alike.
    p.drawEllipse(QRect(QPoint(c.x() - 6, c.y() - 6), QPoint(c.x() + 5, c.y() + 5)));
    p.restore();
}

// The box opens towards the middle of the picture, so that it stays inside for a corner near an
// edge. With W 400, x 10 gives columns 10 to 26 and x 390 gives 373 to 389. The returned rectangle
// covers those 17 pixels and serves as the click area.
QRect selectionBox(QPainter& p, QPoint at, int W, int H)
{
    const bool left = at.x() < W / 2, upper = at.y() < H / 2;
    p.save();
    p.setPen(pen(QColor(255, 0, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(left ? at.x() : at.x() - 17, upper ? at.y() : at.y() - 17), QSize(17, 17)));
    p.restore();
    return QRect(QPoint(left ? at.x() : at.x() - 17, upper ? at.y() : at.y() - 17),
                 QPoint(left ? at.x() + 16 : at.x() - 1, upper ? at.y() + 16 : at.y() - 1));
}

void check(QPainter& p, const QRect& b)
{
    // For a box from (10, 10) to (26, 26) the strokes run from (12, 18) to (18, 24) and on to (24,
    // 12).
    const int l = b.left(), t = b.top(), r = b.right(), bo = b.bottom();
    p.save();
    p.setPen(pen(QColor(255, 255, 0, 255), 2));
    p.drawLine(QPoint(l + 2, t + (bo - t) / 2), QPoint(l + (r - l) / 2, bo - 2));
    p.drawLine(QPoint(l + (r - l) / 2, bo - 2), QPoint(r - 2, t + 2));
    p.restore();
}

void warning(QPainter& p, const QRect& strip, QPoint at)
{
    p.save();
    // Replaces the painter's clip, so the text appears in the strip even when drawing was confined
    // elsewhere; restore brings the old clip back.
    p.setClipRect(strip, Qt::ReplaceClip);
    p.setPen(pen(QColor(0, 0, 0, 255), 1));
    p.drawText(at, LoadStringFromID(1636));
    p.restore();
}

// Rounds halves upwards, for negative positions too, and then takes off the origin: 10.5 with
// origin 4 gives 7.
QPoint picturePoint(const QPointF& pos, QPoint origin)
{
    return QPoint(int(std::floor(pos.x() + 0.5)), int(std::floor(pos.y() + 0.5))) - origin;
}

} // namespace ZtRulePaint


// Corners are numbered from 1 to 4, and a missing member reads as 0.
QPoint ZtAreaCore::corner(const QJsonObject& rect, int k)
{
    return QPoint(rect.value(QStringLiteral("x%1").arg(k)).toInt(), rect.value(QStringLiteral("y%1").arg(k)).toInt());
}

void ZtAreaCore::setCorner(QJsonObject& rect, int k, QPoint d)
{
    rect.insert(QStringLiteral("x%1").arg(k), d.x());
    rect.insert(QStringLiteral("y%1").arg(k), d.y());
}

// Looks at corners 1 and 2 only; (0, 0) stands for a corner that is not set.
bool ZtAreaCore::isEmptyArea(const QJsonObject& rect)
{
    return corner(rect, 1) == QPoint(0, 0) && corner(rect, 2) == QPoint(0, 0);
}

QJsonObject ZtAreaCore::zeroRect(QJsonObject rect)
{
    for (int k = 1; k <= 4; ++k)
        setCorner(rect, k, QPoint(0, 0));
    return rect;
}

// An area is drawn with four presses, each setting the next corner; dragMode stays 0 between them,
// so the choice below is skipped from the second press on. For the same reason blockNew does not
// stop a drawing already begun. Points outside the frame change nothing.
ZtAreaCore::Result ZtAreaCore::press(QPoint p, QJsonObject& rect, const Frame& f, bool blockNew)
{
    if (!f.usable() || !f.inside(p))
        return Nothing;
    auto device = [&f](QPoint q) { return QPoint(toDevice(q.x(), f.xmax, f.W), toDevice(q.y(), f.ymax, f.H)); };
    if (dragMode == -1) {
        if (blockNew)
            return Nothing;
        if (!present) {
            count = 0;
            dragMode = 0;
            drawing = true;
        } else if (box.isValid() && box.contains(p)) {
            selected = !selected;
            return Repaint;
        } else if (selected) {
            // Corners are tried before the inside, since a handle overlaps the area; where handles
            // overlap, the lowest number wins.
            for (int k = 1; k <= 4 && dragMode == -1; ++k) {
                const QPoint c = corner(rect, k);
                const QPoint pc(toPicture(c.x(), f.xmax, f.W), toPicture(c.y(), f.ymax, f.H));
                if (QRect(QPoint(pc.x() - 6, pc.y() - 6), QPoint(pc.x() + 5, pc.y() + 5)).contains(p))
                    dragMode = k;
            }
            if (dragMode == -1) {
                QPoint c[4];
                for (int k = 0; k < 4; ++k) {
                    const QPoint d = corner(rect, k + 1);
                    c[k] = QPoint(toPicture(d.x(), f.xmax, f.W), toPicture(d.y(), f.ymax, f.H));
                }
                if (judgeIfMove(p, c[0], c[1], c[2], c[3]))
                    dragMode = 5;
            }
        }
        if (dragMode == -1)
            return Write;
    }
    pressPoint = lastPoint = p;
    if (dragMode == 0 && count < 4) {
        ++count;
        setCorner(rect, count, device(p));
    }
    return Write;
}

ZtAreaCore::Result ZtAreaCore::move(QPoint p, QJsonObject& rect, const Frame& f)
{
    if (!f.usable() || !f.inside(p))
        return Nothing;
    curPoint = p;
    // The step counts from the last point acted on, which stays put for small moves, so slow
    // movement adds up: two moves of 2 pixels make 4 and take effect.
    const QPoint d = p - lastPoint;
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return Nothing;
    auto device = [&f](QPoint q) { return QPoint(toDevice(q.x(), f.xmax, f.W), toDevice(q.y(), f.ymax, f.H)); };
    if (dragMode == 0) {
        // The corner after the last one pressed follows the mouse as a preview, and the next press
        // fixes it. After the fourth press there is none left to preview.
        if (count <= 3)
            setCorner(rect, count + 1, device(curPoint));
    } else if (dragMode >= 1 && dragMode <= 4) {
        setCorner(rect, dragMode, device(curPoint));
    } else if (dragMode == 5) {
        moveWhole(rect, d, f);
    }
    lastPoint = curPoint;
    return Write;
}

// Returns the number of sides drawn, and 4 means a closed outline. While drawing, it stops at the
// first side whose end is not set: with corners 1 and 2 set and 3 still zero it draws one side and
// returns 1.
int ZtAreaCore::paintOutline(QPainter& p, const QJsonObject& rect, const Frame& f, bool selected, bool drawing)
{
    if (!f.usable())
        return 0;
    QPoint dev[4], pic[4];
    for (int k = 0; k < 4; ++k) {
        dev[k] = corner(rect, k + 1);
        pic[k] = QPoint(toPicture(dev[k].x(), f.xmax, f.W), toPicture(dev[k].y(), f.ymax, f.H));
    }
    p.setPen(ZtRulePaint::pen(selected ? QColor(255, 0, 0, 255) : QColor(255, 255, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    int sides = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if ((dev[j] == QPoint(0, 0) && drawing) || (dev[i] == QPoint(0, 0) && dev[j] == QPoint(0, 0)))
            break;
        p.drawLine(pic[i], pic[j]);
        if (selected)
            ZtRulePaint::handle(p, pic[i]);
        ++sides;
    }
    return sides;
}

// All or nothing: every corner is tested before any is written, so a refused move leaves the rect
// untouched. With W 400, a corner at x 395 and a step of 10 would reach 405, and no corner moves.
bool ZtAreaCore::moveWhole(QJsonObject& rect, QPoint d, const Frame& f)
{
    if (!f.usable())
        return false;
    for (int k = 1; k <= 4; ++k) {
        const QPoint c = corner(rect, k);
        const QPoint s = QPoint(toPicture(c.x(), f.xmax, f.W), toPicture(c.y(), f.ymax, f.H)) + d;
        const int low = f.wholeToZeroEdge ? 0 : 1;
        if (s.x() < low || s.x() > f.W || s.y() < low || s.y() > f.H)
            return false;
    }
    // One device step for all corners keeps the shape exact.
    const QPoint step(toDevice(d.x(), f.xmax, f.W), toDevice(d.y(), f.ymax, f.H));
    for (int k = 1; k <= 4; ++k)
        setCorner(rect, k, corner(rect, k) + step);
    return true;
}

// A corner or whole drag ends with the button, but a new area goes on until its fourth corner is
// set; a release after the second keeps count and dragMode.
void ZtAreaCore::release()
{
    if (dragMode != 0 || count == 4) {
        count = 0;
        dragMode = -1;
        drawing = false;
    }
}

void ZtAreaCore::resetSelection()
{
    selected = false;
    present = false;
    // An invalid rectangle, so no press can hit the old box before paint sets a new one. With
    // present false, the next press from idle starts a new area.
    box = QRect(QPoint(0, 0), QPoint(-1, -1));
}

// Returns whether a drawing was under way. The corners set so far stay in the caller's rect.
bool ZtAreaCore::abandonDrawing()
{
    if (dragMode != 0)
        return false;
    count = 0;
    dragMode = -1;
    drawing = false;
    return true;
}

void ZtAreaCore::paint(QPainter& p, const QJsonObject& rect, const Frame& f, const QString& label,
                       const QRect& warnStrip, QPoint warnAt)
{
    if (!f.usable() || isEmptyArea(rect))
        return;
    QPoint dev[4], pic[4];
    for (int k = 0; k < 4; ++k) {
        dev[k] = corner(rect, k + 1);
        pic[k] = QPoint(toPicture(dev[k].x(), f.xmax, f.W), toPicture(dev[k].y(), f.ymax, f.H));
    }
    // An unfinished outline gets no box or label and does not become present, so it cannot be
    // selected.
    if (paintOutline(p, rect, f, selected, drawing) != 4 || drawing)
        return;
    present = true;
    const QPoint c = pic[0];
    box = ZtRulePaint::selectionBox(p, c, f.W, f.H);
    const int tw = QFontMetrics(p.font()).boundingRect(label).width();
    p.setPen(ZtRulePaint::pen(QColor(0, 0, 0, 255), 1));
    // The label stands beside the box on the side towards the middle. With W 400 and a text 40
    // wide, corner x 100 starts it at 117 and corner x 300 at 243.
    p.drawText(QPoint(c.x() < f.W / 2 ? c.x() + 17 : c.x() - 17 - tw, c.y() < f.H / 2 ? c.y() + 17 : c.y()), label);
    if (selected)
        ZtRulePaint::check(p, box);
    // The shape is judged on the device coordinates, so the verdict does not depend on the size of
    // the picture.
    if (!judgeRuleRect(dev[0], dev[1], dev[2], dev[3]))
        ZtRulePaint::warning(p, warnStrip, warnAt);
}
