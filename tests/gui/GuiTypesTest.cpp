/*
 * Checks the geometry rules of CRect and CPoint. The constructor keeps corners as given, while the
 * call operator orders them. Intersection never yields a negative size, and the inclusive and
 * half-open point tests differ only on the far edges. Rectangles that merely touch along an edge
 * still overlap, and arithmetic near the int32 limits saturates instead of wrapping.
 */
#include <gtest/gtest.h>

#include "gui/GuiTypes.h"

namespace {

TEST(GuiTypesTest, SetFormOrdersCornersConstructorKeepsThem) {
    const CRect kept(10, 20, 0, 5);
    EXPECT_EQ(kept, CRect(10, 20, 0, 5));
    CRect ordered;
    // The call operator swaps the corners so that left ≤ right and top ≤ bottom, while the
    // constructor above kept them as passed.
    ordered(10, 20, 0, 5);
    EXPECT_EQ(ordered, CRect(0, 5, 10, 20));
}

TEST(GuiTypesTest, BoundOfDisjointRectanglesCollapsesToZeroSize) {
    struct Case {
        CRect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {20, 30, 40, 50}, {20, 30, 20, 30}},
        {{20, 30, 40, 50}, {0, 0, 10, 10}, {20, 30, 20, 30}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        CRect r = c.a;
        // For disjoint rectangles, the clipped right and bottom would fall below left and top, so
        // they are raised to them. {0,0,10,10} bound by {20,30,40,50} gives left 20 and top 30,
        // with right 10 raised to 20 and bottom 10 raised to 30.
        r.bound(c.b);
        EXPECT_EQ(r, c.expected);
        EXPECT_GE(r.getWidth(), 0);
        EXPECT_GE(r.getHeight(), 0);
    }
}

TEST(GuiTypesTest, InsideTestsDifferOnTheFarEdges) {
    const CRect r(10, 10, 20, 20);
    struct Case {
        CPoint p;
        bool inclusive, halfOpen;
    };
    const Case cases[] = {
        {{10, 10}, true, true},  {{19, 19}, true, true},  {{20, 20}, true, false},
        {{20, 15}, true, false}, {{9, 15}, false, false}, {{21, 15}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.isInside(r), c.inclusive) << c.p.h << "," << c.p.v;
        // Both tests accept the near edges, but only isInside accepts x or y equal to 20, the far
        // edge.
        EXPECT_EQ(r.pointInside(c.p), c.halfOpen) << c.p.h << "," << c.p.v;
    }
}

TEST(GuiTypesTest, RectanglesTouchingAlongAnEdgeOverlap) {
    const CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.rectOverlap(CRect(10, 0, 20, 10)));
    EXPECT_TRUE(r.rectOverlap(CRect(0, 10, 10, 20)));
    EXPECT_FALSE(r.rectOverlap(CRect(11, 0, 20, 10)));
    // Zero width alone is enough for a rectangle to count as empty.
    EXPECT_TRUE(CRect(5, 5, 5, 9).isEmpty());
}

TEST(GuiTypesTest, HugeCoordinatesSaturate) {
    CRect r(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // The true width, 2^32 - 1, does not fit in int32, so it saturates to INT32_MAX.
    EXPECT_EQ(r.getWidth(), INT32_MAX);
    r.offset(INT32_MAX, INT32_MAX);
    EXPECT_EQ(r.right, INT32_MAX);
    CPoint p(INT32_MIN, 0);
    p.offset(INT32_MIN, 0);
    EXPECT_EQ(p.h, INT32_MIN);
}

}  // namespace
