// Integer geometry of the AI rule editors: the mapping between device
// coordinates and snapshot pixels, the direction marks and arrow heads of a
// rule line, point-in-area and convexity tests, and a line's own frame.
// Every rule editor uses these so that all of them draw and hit-test alike;
// the truncations are part of the result (a device that reads back what it
// was sent must see the same numbers).
#pragma once

#include <QPoint>

namespace ZtRuleGeometry {

// Device x or y to picture pixels and back, product first, quotient
// truncated toward zero. A non-positive extent or size maps to 0.
int toPicture(int device, int extent, int size);
int toDevice(int picture, int extent, int size);

// True when the diagonals p1-p3 and p2-p4 cross strictly: a convex area
// with no three corners in a line.
bool judgeRuleRect(QPoint p1, QPoint p2, QPoint p3, QPoint p4);
// Even-odd test: p inside the area q1-q2-q3-q4.
bool judgeIfMove(QPoint p, QPoint q1, QPoint q2, QPoint q3, QPoint q4);
// The two points 30 pixels from the middle of a-b, across it.
void getVerline(QPoint a, QPoint b, QPoint& first, QPoint& second);
// p turned about c by angle degrees (pi taken as 3.1415; counter-clockwise
// on a screen whose y grows downwards).
void PointRotate(QPoint p, QPoint c, double angle, QPoint& out);
// p in the frame of the line a-b (origin at its middle, first axis along
// it), and back.
void toMidLineCoordinate(QPoint a, QPoint b, QPoint p, QPoint& out);
void toMFCCoordinate(QPoint a, QPoint b, QPoint q, QPoint& out);

} // namespace ZtRuleGeometry
