// The rule editors' integer geometry: convexity, point in area, direction
// marks, rotation, a line's own frame there and back, and the device to
// picture mapping with its truncation.
#include "ztrulegeometry.h"

#include <gtest/gtest.h>

using namespace ZtRuleGeometry;

TEST(RuleGeometry, ConvexAreas)
{
    const struct {
        QPoint a, b, c, d;
        bool convex;
    } cases[] = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, true},
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}, false}, // crossed order
        {{0, 0}, {10, 0}, {2, 2}, {0, 10}, false},   // concave
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, false},
        {{0, 0}, {10, 0}, {5, 5}, {0, 10}, false},   // corner on the other diagonal
        {{0, 0}, {100, 0}, {100, 100}, {0, 100}, true},
        {{0, 0}, {100, 100}, {100, 0}, {0, 100}, false},
        {{0, 0}, {100, 0}, {20, 20}, {0, 100}, false},
        {{0, 0}, {50, 0}, {100, 0}, {50, 50}, false}, // three in a line
        {{100, 20}, {300, 40}, {280, 200}, {90, 180}, true},
        // A device may send corners near the 32-bit edge; the products of
        // the line test must not wrap.
        {{1000000000, 1000000000}, {2000000000, 1000000000}, {2000000000, 2000000000}, {1000000000, 2000000000}, true},
        {{1000000000, 1000000000}, {2000000000, 2000000000}, {2000000000, 1000000000}, {1000000000, 2000000000}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeRuleRect(c.a, c.b, c.c, c.d), c.convex) << c.a.x() << "," << c.a.y() << " " << c.c.x() << "," << c.c.y();
}

TEST(RuleGeometry, PointInArea)
{
    const QPoint sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const QPoint diamond[4] = {{0, 10}, {10, 0}, {20, 10}, {10, 20}};
    const QPoint flat[4] = {{0, 0}, {10, 10}, {10, 10}, {0, 0}};
    const struct {
        const QPoint* area;
        QPoint p;
        bool inside;
    } cases[] = {
        {sq, {5, 5}, true},     {sq, {0, 5}, true},  {sq, {10, 5}, false}, {sq, {5, 0}, true},
        {sq, {11, 5}, false},   {diamond, {10, 5}, true}, {diamond, {25, 10}, false},
        {diamond, {-5, 10}, false}, {diamond, {10, 10}, false}, // both edges at the right corner count
        // On a slanted edge that edge is not counted: inside on the left one, outside on the right one.
        {diamond, {5, 5}, true}, {diamond, {15, 5}, false},
        {flat, {5, 5}, false},  {flat, {3, 6}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeIfMove(c.p, c.area[0], c.area[1], c.area[2], c.area[3]), c.inside) << c.p.x() << "," << c.p.y();
}

TEST(RuleGeometry, DirectionMarksAndRotation)
{
    const struct {
        QPoint a, b, first, second;
    } marks[] = {
        {{100, 50}, {100, 150}, {130, 100}, {70, 100}},
        {{50, 100}, {150, 100}, {100, 70}, {100, 130}},
        {{150, 100}, {50, 100}, {100, 70}, {100, 130}},
        {{0, 0}, {100, 0}, {50, -30}, {50, 30}},
        {{100, 0}, {0, 0}, {50, -30}, {50, 30}},
        {{10, 0}, {10, 100}, {40, 50}, {-20, 50}},
        {{10, 100}, {10, 0}, {40, 50}, {-20, 50}},
        {{0, 0}, {100, 10}, {47, 34}, {52, -24}},
        {{100, 10}, {0, 0}, {52, -24}, {47, 34}},
        {{-3, 0}, {0, 0}, {-1, -30}, {-1, 30}}, // the middle truncates toward zero
    };
    for (const auto& m : marks) {
        QPoint f, s;
        getVerline(m.a, m.b, f, s);
        EXPECT_EQ(f, m.first) << m.a.x() << "," << m.a.y() << "-" << m.b.x() << "," << m.b.y();
        EXPECT_EQ(s, m.second) << m.a.x() << "," << m.a.y() << "-" << m.b.x() << "," << m.b.y();
    }
    const struct {
        QPoint p, c;
        double angle;
        QPoint out;
    } turns[] = {
        {{10, 0}, {0, 0}, 90, {0, -9}},   // 3.1415 leaves 9.99999..., truncated
        {{11, 5}, {10, 5}, 90, {10, 4}},
        {{100, 100}, {100, 100}, 45, {100, 100}},
        {{200, 100}, {100, 100}, 45, {170, 29}},
        {{200, 100}, {100, 100}, 315, {170, 170}},
    };
    for (const auto& t : turns) {
        QPoint o;
        PointRotate(t.p, t.c, t.angle, o);
        EXPECT_EQ(o, t.out) << t.p.x() << "," << t.p.y() << " by " << t.angle;
    }
}

TEST(RuleGeometry, LineFrameThereAndBack)
{
    const struct {
        QPoint a, b, p;
    } cases[] = {
        {{0, 0}, {100, 0}, {70, 20}}, {{10, 0}, {10, 100}, {30, 40}}, {{0, 0}, {100, 50}, {60, 10}},
        {{200, 30}, {20, 180}, {90, 90}},
    };
    for (const auto& c : cases) {
        QPoint q, back;
        toMidLineCoordinate(c.a, c.b, c.p, q);
        toMFCCoordinate(c.a, c.b, q, back);
        EXPECT_LE(std::abs(back.x() - c.p.x()), 1) << c.p.x();
        EXPECT_LE(std::abs(back.y() - c.p.y()), 1) << c.p.y();
    }
    // The middle of a horizontal line is the frame's origin; along the line is the first axis.
    QPoint q;
    toMidLineCoordinate({0, 0}, {100, 0}, {70, 20}, q);
    EXPECT_EQ(q, QPoint(20, 20));
}

TEST(RuleGeometry, DeviceAndPictureMapping)
{
    const struct {
        int device, extent, size, picture, back;
    } cases[] = {
        {999, 1000, 320, 319, 996}, {0, 1000, 320, 0, 0}, {1000, 1000, 320, 320, 1000},
        {500, 1000, 240, 120, 500}, {77, 100, 240, 184, 76},
        {50, 0, 320, 0, 0}, {50, -5, 320, 0, 0}, {50, 100, 0, 0, 0}, // no positive extent or size: nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toPicture(c.device, c.extent, c.size), c.picture) << c.device << "/" << c.extent;
        EXPECT_EQ(toDevice(c.picture, c.extent, c.size), c.back) << c.picture << "/" << c.extent;
    }
    // An absurd device value does not overflow the product.
    EXPECT_EQ(toPicture(2000000000, 2000000000, 320), 320);
}
