// The four-corner area shared by the AI rule editors (heat map, pedestrian
// and vehicle detection, the face detection rectangle): drawn with four
// clicks, selected with the box at corner 1, reshaped by its corners and
// moved whole, painted with its label and validity warning. The core keeps
// only the interaction state; the corners stay in the page's value map and
// come in and go out as the rule's "rule_rect" object.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

class ZtAreaCore
{
public:
    // Device extents of the corners and the picture size; a frame without
    // positive numbers cannot be mapped and leaves the mouse alone.
    struct Frame {
        int xmax = 0, ymax = 0, W = 0, H = 0;
        // A whole move may bring a corner onto x = 0 or y = 0 (face detection);
        // the other editors stop one pixel short of the top and left edges.
        bool wholeToZeroEdge = false;
        bool usable() const { return xmax > 0 && ymax > 0 && W > 0 && H > 0; }
        bool inside(QPoint p) const { return p.x() >= 0 && p.x() <= W && p.y() >= 0 && p.y() <= H; }
    };
    // What a handler did: nothing at all, a repaint, or the area was written
    // (the page stores "rule_rect" back and repaints).
    enum Result { Nothing, Repaint, Write };

    // blockNew: a press in idle neither starts a drawing nor takes hold of
    // the area (full-screen detection); a drawing under way goes on.
    Result press(QPoint p, QJsonObject& rect, const Frame& f, bool blockNew);
    Result move(QPoint p, QJsonObject& rect, const Frame& f);
    void release();
    // The form shows a channel: nothing selected, nothing known present.
    void resetSelection();
    // Ends a drawing under way; true when there was one (its half area is
    // then to be cleared by the caller).
    bool abandonDrawing();

    // Paints the area in picture pixels (the painter already at the
    // picture's origin and clipped to it). warnStrip and warnAt place the
    // validity warning.
    void paint(QPainter& p, const QJsonObject& rect, const Frame& f, const QString& label, const QRect& warnStrip,
               QPoint warnAt);

    // What every four-corner editor does alike, the intrusion page's four
    // numbered areas included: the outline drawn so far (a drawing stops
    // before an edge into a corner not placed yet), with handles when
    // selected, returning the sides drawn; and one whole-area step of d
    // picture pixels, refused (false) when a corner would leave the picture.
    static int paintOutline(QPainter& p, const QJsonObject& rect, const Frame& f, bool selected, bool drawing);
    static bool moveWhole(QJsonObject& rect, QPoint d, const Frame& f);

    static bool isEmptyArea(const QJsonObject& rect);
    static QJsonObject zeroRect(QJsonObject rect);
    static QPoint corner(const QJsonObject& rect, int k);
    static void setCorner(QJsonObject& rect, int k, QPoint device);

    bool drawing = false;
    int count = 0;
    int dragMode = -1;
    QPoint pressPoint, curPoint, lastPoint;
    bool selected = false;
    bool present = false;
    QRect box{QPoint(0, 0), QPoint(-1, -1)};
};

// Pens, handles and the selection box the rule editors paint alike.
namespace ZtRulePaint {
QPen pen(const QColor& c, int width);
void handle(QPainter& p, QPoint c);
// The 17 x 17 box at `at` toward the picture's middle; returns the box.
QRect selectionBox(QPainter& p, QPoint at, int W, int H);
void check(QPainter& p, const QRect& box);
void warning(QPainter& p, const QRect& strip, QPoint at);
// A pointer position in widget coordinates to picture pixels.
QPoint picturePoint(const QPointF& pos, QPoint origin);
} // namespace ZtRulePaint
