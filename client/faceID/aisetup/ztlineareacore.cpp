#include "ztlineareacore.h"

#include "ztrulegeometry.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

using namespace ZtRuleGeometry;

namespace {

QPoint laLinePic(QPoint d, const ZtLineAreaCore::Frame& f)
{
    return QPoint(toPicture(d.x(), f.lxmax, f.W), toPicture(d.y(), f.lymax, f.H));
}

QPoint laAreaPic(QPoint d, const ZtLineAreaCore::Frame& f)
{
    return QPoint(toPicture(d.x(), f.axmax, f.W), toPicture(d.y(), f.aymax, f.H));
}

bool laInside(QPoint pic, const ZtLineAreaCore::Frame& f)
{
    return pic.x() > 0 && pic.x() <= f.W && pic.y() > 0 && pic.y() <= f.H;
}

double laLength(QPoint a, QPoint b)
{
    const double dx = double(a.x()) - b.x(), dy = double(a.y()) - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

void laSetLine(QJsonObject& line, QPoint a, QPoint b)
{
    line.insert("x1", a.x());
    line.insert("y1", a.y());
    line.insert("x2", b.x());
    line.insert("y2", b.y());
}

bool laInHandle(QPoint c, QPoint p)
{
    return QRect(QPoint(c.x() - 6, c.y() - 6), QPoint(c.x() + 5, c.y() + 5)).contains(p);
}

} // namespace

QPoint ZtLineAreaCore::inArea(QPoint d, const Frame& f)
{
    if (f.lxmax == f.axmax && f.lymax == f.aymax)
        return d;
    return QPoint(f.lxmax > 0 ? int(qint64(d.x()) * f.axmax / f.lxmax) : 0,
                  f.lymax > 0 ? int(qint64(d.y()) * f.aymax / f.lymax) : 0);
}

ZtLineAreaCore::Result ZtLineAreaCore::press(QPoint p, const QJsonObject& rect, const QJsonObject& line,
                                             const Frame& f)
{
    if (!f.usable() || !f.inside(p))
        return Result::Nothing;
    if (!present) {
        drawing = true;
        dragMode = 0;
    } else if (box.isValid() && box.contains(p)) {
        selected = !selected;
        return Result::Repaint;
    } else if (selected) {
        const QPoint e1 = laLinePic(point(line, 1), f), e2 = laLinePic(point(line, 2), f);
        QPoint c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = laAreaPic(point(rect, k + 1), f);
        for (int k = 0; k < 4 && dragMode == -1; ++k)
            if (laInHandle(c[k], p))
                dragMode = k + 1;
        if (dragMode == -1 && laInHandle(e1, p))
            dragMode = 6;
        if (dragMode == -1 && laInHandle(e2, p))
            dragMode = 7;
        if (dragMode == -1) {
            const bool steep = std::abs(e1.y() - e2.y()) > 5;
            const QPoint a = steep ? QPoint(7, 0) : QPoint(0, 7);
            if (judgeIfMove(p, e1 - a, e2 - a, e2 + a, e1 + a) || judgeIfMove(p, c[0], c[1], c[2], c[3]))
                dragMode = 5;
        }
    }
    if (dragMode != -1)
        pressPoint = lastPoint = p;
    return Result::Write;
}

ZtLineAreaCore::Result ZtLineAreaCore::move(QPoint p, QJsonObject& rect, QJsonObject& line, const Frame& f)
{
    if (!f.usable() || !f.inside(p))
        return Result::Nothing;
    curPoint = p;
    const QPoint d = p - lastPoint;
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return Result::Nothing;
    const QPoint L1 = point(line, 1), L2 = point(line, 2);
    const QPoint A1 = inArea(L1, f), A2 = inArea(L2, f);
    if (dragMode == 0) {
        laSetLine(line, QPoint(toDevice(pressPoint.x(), f.lxmax, f.W), toDevice(pressPoint.y(), f.lymax, f.H)),
                QPoint(toDevice(curPoint.x(), f.lxmax, f.W), toDevice(curPoint.y(), f.lymax, f.H)));
    } else if (dragMode >= 1 && dragMode <= 4) {
        const QPoint c(toDevice(curPoint.x(), f.axmax, f.W), toDevice(curPoint.y(), f.aymax, f.H));
        QPoint uv;
        toMidLineCoordinate(A1, A2, c, uv);
        const int half = int(0.5 * laLength(A1, A2));
        const int u = uv.x(), v = uv.y();
        bool ok = false;
        switch (dragMode) {
        case 1: ok = u >= 50 && u <= half && v >= 50; break;
        case 2: ok = u >= -half && u <= -50 && v >= 50; break;
        case 3: ok = u >= -half && u <= -50 && v <= -50; break;
        default: ok = u >= 50 && u <= half && v <= -50; break;
        }
        if (ok) {
            offsets[dragMode - 1] = uv;
            ZtAreaCore::setCorner(rect, dragMode, c);
        }
    } else if (dragMode == 5) {
        bool fits = laInside(laLinePic(L1, f) + d, f) && laInside(laLinePic(L2, f) + d, f);
        for (int k = 1; k <= 4; ++k)
            fits = fits && laInside(laAreaPic(point(rect, k), f) + d, f);
        if (fits) {
            const QPoint ls(toDevice(d.x(), f.lxmax, f.W), toDevice(d.y(), f.lymax, f.H));
            const QPoint as(toDevice(d.x(), f.axmax, f.W), toDevice(d.y(), f.aymax, f.H));
            laSetLine(line, L1 + ls, L2 + ls);
            for (int k = 1; k <= 4; ++k)
                ZtAreaCore::setCorner(rect, k, point(rect, k) + as);
        }
    } else if (dragMode == 6 || dragMode == 7) {
        const QPoint ls(toDevice(d.x(), f.lxmax, f.W), toDevice(d.y(), f.lymax, f.H));
        const QPoint n1 = dragMode == 6 ? L1 + ls : L1;
        const QPoint n2 = dragMode == 7 ? L2 + ls : L2;
        const QPoint b1 = inArea(n1, f), b2 = inArea(n2, f);
        const double half = 0.5 * laLength(b1, b2);
        bool ok = half >= 100;
        for (const QPoint& o : offsets)
            ok = ok && half >= std::abs(o.x());
        QPoint moved[4];
        for (int k = 0; k < 4 && ok; ++k) {
            toMFCCoordinate(b1, b2, offsets[k], moved[k]);
            ok = laInside(laAreaPic(moved[k], f), f);
        }
        if (ok) {
            laSetLine(line, n1, n2);
            for (int k = 0; k < 4; ++k)
                ZtAreaCore::setCorner(rect, k + 1, moved[k]);
        }
    }
    lastPoint = curPoint;
    return Result::Write;
}

bool ZtLineAreaCore::release(QJsonObject& rect, QJsonObject& line, const Frame& f)
{
    bool changed = false;
    if (dragMode == 0) {
        const QPoint L1 = point(line, 1), L2 = point(line, 2);
        const QPoint A1 = inArea(L1, f), A2 = inArea(L2, f);
        const double L = laLength(A1, A2);
        const int t = int(0.375 * L);
        offsets[0] = QPoint(t, 75);
        offsets[1] = QPoint(-t, 75);
        offsets[2] = QPoint(-t, -75);
        offsets[3] = QPoint(t, -75);
        bool ok = L >= 200 && f.usable() && L1.x() != 0 && L1.y() != 0 && L2.x() != 0 && L2.y() != 0;
        QPoint c[4];
        for (int k = 0; k < 4 && ok; ++k) {
            toMFCCoordinate(A1, A2, offsets[k], c[k]);
            ok = laInside(laAreaPic(c[k], f), f);
        }
        if (ok) {
            for (int k = 0; k < 4; ++k)
                ZtAreaCore::setCorner(rect, k + 1, c[k]);
        } else {
            clear(rect, line);
        }
        changed = true;
    }
    drawing = false;
    dragMode = -1;
    return changed;
}

void ZtLineAreaCore::clear(QJsonObject& rect, QJsonObject& line)
{
    rect = ZtAreaCore::zeroRect(rect);
    laSetLine(line, QPoint(0, 0), QPoint(0, 0));
    selected = false;
    present = false;
    box = QRect(QPoint(0, 0), QPoint(-1, -1));
}

void ZtLineAreaCore::resetSelection()
{
    selected = false;
    present = false;
    box = QRect(QPoint(0, 0), QPoint(-1, -1));
}

void ZtLineAreaCore::takeOffsets(const QJsonObject& rect, const QJsonObject& line, const Frame& f)
{
    for (int k = 1; k <= 4; ++k)
        if (point(rect, k).x() == 0 || point(rect, k).y() == 0)
            return;
    const QPoint A1 = inArea(point(line, 1), f), A2 = inArea(point(line, 2), f);
    for (int k = 0; k < 4; ++k)
        toMidLineCoordinate(A1, A2, point(rect, k + 1), offsets[k]);
}

void ZtLineAreaCore::paint(QPainter& p, const QJsonObject& rect, const QJsonObject& line, const QString& type,
                           const Frame& f, const QRect& warnStrip, QPoint warnAt)
{
    if (!f.usable())
        return;
    const QPoint L1 = point(line, 1), L2 = point(line, 2);
    if (L1 == L2)
        return;
    const QColor red(255, 0, 0, 255), yellow(255, 255, 0, 255);
    const QPoint P1 = laLinePic(L1, f), P2 = laLinePic(L2, f);
    p.setBrush(Qt::NoBrush);
    p.setPen(ZtRulePaint::pen(selected ? red : yellow, 1));
    p.drawLine(P1, P2);
    if (selected) {
        ZtRulePaint::handle(p, P1);
        ZtRulePaint::handle(p, P2);
    }
    QPoint O1, O2;
    getVerline(P1, P2, O1, O2);
    const QPoint A = P1.x() < P2.x() ? O1 : O2;
    const QPoint B = P1.x() < P2.x() ? O2 : O1;
    p.setPen(ZtRulePaint::pen(yellow, 1));
    p.drawText(A + QPoint(1, 1), QStringLiteral("A"));
    p.drawText(B + QPoint(1, 1), QStringLiteral("B"));
    if (type == QLatin1String("A->B") || type == QLatin1String("B->A")) {
        const QPoint M((P1.x() + P2.x()) / 2, (P1.y() + P2.y()) / 2);
        const QPoint T = type == QLatin1String("A->B") ? B : A;
        p.setPen(ZtRulePaint::pen(QColor(80, 241, 241, 255), 1));
        p.drawLine(M, T);
        const QPoint Q(int(M.x() + (T.x() - M.x()) * 7 * 0.125), int(M.y() + (T.y() - M.y()) * 7 * 0.125));
        QPoint h1, h2;
        PointRotate(Q, T, 45, h1);
        PointRotate(Q, T, 315, h2);
        p.drawLine(T, h1);
        p.drawLine(T, h2);
    }
    if (drawing)
        return;
    present = true;
    box = ZtRulePaint::selectionBox(p, P1, f.W, f.H);
    const bool left = P1.x() < f.W / 2, upper = P1.y() < f.H / 2;
    const int sx = left ? 17 : -17;
    p.setPen(ZtRulePaint::pen(red, 1));
    p.setBrush(QColor(255, 255, 255, 255));
    p.drawEllipse(QRect(QPoint(left ? P1.x() + sx : P1.x() + sx - 16, upper ? P1.y() : P1.y() - 16), QSize(16, 16)));
    p.setBrush(Qt::NoBrush);
    p.drawText(QPoint(left ? P1.x() + 21 : P1.x() - 30, upper ? P1.y() + 14 : P1.y() - 3), QStringLiteral("1"));
    if (selected)
        ZtRulePaint::check(p, box);
    QPoint dev[4];
    for (int k = 0; k < 4; ++k)
        dev[k] = point(rect, k + 1);
    p.setPen(ZtRulePaint::pen(selected ? red : yellow, 1));
    for (int k = 0; k < 4; ++k) {
        p.drawLine(laAreaPic(dev[k], f), laAreaPic(dev[(k + 1) % 4], f));
        if (selected)
            ZtRulePaint::handle(p, laAreaPic(dev[k], f));
    }
    if (!judgeRuleRect(dev[0], dev[1], dev[2], dev[3]))
        ZtRulePaint::warning(p, warnStrip, warnAt);
}
