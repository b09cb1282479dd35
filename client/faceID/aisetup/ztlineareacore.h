// The counting rule shared by the cross-counting page and the scene
// counting editor: a line dragged out, an area of four corners derived
// around it and tied to it in the line's own frame, a box at line end 1
// that switches the edit mode, corner, line-end and whole-rule drags with
// their limits, and the painting of line, marks, arrow, box, area and
// warning. Line points always map with the line's extents and corners with
// the area's; the line's frame is measured in area units, so the area
// stays where it is drawn when the two grids differ.
#pragma once

#include "ztareacore.h"

#include <QJsonObject>
#include <QPoint>
#include <QRect>

class QPainter;

class ZtLineAreaCore
{
public:
    struct Frame {
        int lxmax = 0, lymax = 0, axmax = 0, aymax = 0, W = 0, H = 0;
        bool usable() const { return lxmax > 0 && lymax > 0 && axmax > 0 && aymax > 0 && W > 0 && H > 0; }
        bool inside(QPoint p) const { return p.x() >= 0 && p.x() <= W && p.y() >= 0 && p.y() <= H; }
    };
    using Result = ZtAreaCore::Result;

    Result press(QPoint p, const QJsonObject& rect, const QJsonObject& line, const Frame& f);
    Result move(QPoint p, QJsonObject& rect, QJsonObject& line, const Frame& f);
    // True when the rule was changed (a new area, or the line cleared).
    bool release(QJsonObject& rect, QJsonObject& line, const Frame& f);
    // Zeroes the geometry and forgets the selection.
    void clear(QJsonObject& rect, QJsonObject& line);
    // The form shows a channel: nothing selected or present.
    void resetSelection();
    // Corner offsets from a stored rule whose eight corner values are all set.
    void takeOffsets(const QJsonObject& rect, const QJsonObject& line, const Frame& f);
    void paint(QPainter& p, const QJsonObject& rect, const QJsonObject& line, const QString& ruleType,
               const Frame& f, const QRect& warnStrip, QPoint warnAt);

    static QPoint point(const QJsonObject& o, int k) { return ZtAreaCore::corner(o, k); }
    // A line end in area units.
    static QPoint inArea(QPoint lineDevice, const Frame& f);

    bool drawing = false;
    int dragMode = -1;
    QPoint pressPoint, curPoint, lastPoint;
    QPoint offsets[4];
    bool selected = false;
    bool present = false;
    QRect box{QPoint(0, 0), QPoint(-1, -1)};
};
