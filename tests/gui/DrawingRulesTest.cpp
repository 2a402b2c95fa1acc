// The drawing context's pixel rules, checked pixel by pixel on the platform's
// own off-screen surface (cairo on Linux, a GDI memory context on Windows).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "gui/COffscreenContext.h"

namespace {

// Every pixel a shape case expects painted is compared against this colour, and every Canvas
// starts with it as both fill and frame colour.
constexpr CColor kPaint{200, 30, 60, 255};
// Unpainted pixels must read back as this colour, so a case's expected picture is kPaint where its
// predicate holds and white everywhere else.
constexpr CColor kBackground = kWhiteCColor;

// A white buffer whose pen and brush paint kPaint.
class Canvas {
public:
    // The context is created at the canvas size and filled with kBackground. Fill and frame colour
    // are then both set, so fills and outlines paint kPaint without each case setting them.
    Canvas(int32_t width_, int32_t height_)
        : width(width_), height(height_), context(new COffscreenContext(nullptr, width_, height_, kBackground)) {
        context->setFillColor(kPaint);
        context->setFrameColor(kPaint);
    }
    // The canvas gives up its reference with forget. Copying is deleted so that two canvases never
    // release the same context.
    ~Canvas() { context->forget(); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // In buffer pixels, whatever the drawing origin.
    CColor at(int32_t x, int32_t y) {
        // The drawing offset is saved, zeroed for the read and restored. A case that moved the
        // offset is therefore checked at absolute buffer pixels and keeps its offset afterwards.
        const CPoint origin = context->offset;
        context->offset = CPoint(0, 0);
        const CColor color = context->getPoint(CPoint(x, y));
        context->offset = origin;
        return color;
    }
    // Pixels are collected row by row, top to bottom, so two canvases of the same size compare
    // element for element; this is used to show that a call changed nothing.
    std::vector<CColor> pixels() {
        std::vector<CColor> all;
        for (int32_t y = 0; y < height; y++) {
            for (int32_t x = 0; x < width; x++) {
                all.push_back(at(x, y));
            }
        }
        return all;
    }

    const int32_t width;
    const int32_t height;
    COffscreenContext* const context;
};

// Each case draws on a fresh 20 x 20 canvas, and its predicate names the buffer pixels that must
// be kPaint; all others must stay kBackground.
struct ShapeCase {
    std::string name;
    std::function<void(CDrawContext&)> draw;
    std::function<bool(int32_t x, int32_t y)> painted;
};

// All four edges are inclusive, so the expected boxes name the last painted pixel: drawRect of
// CRect(0, 0, 10, 10) outlines x and y from 0 to 9.
bool inBox(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

// The table is built once, on the first call, as a function-local static; none of its lambdas
// capture anything.
const std::vector<ShapeCase>& shapeCases() {
    static const std::vector<ShapeCase> cases = {
        {"fillRect leaves the top row and left column", [](CDrawContext& c) { c.fillRect(CRect(0, 0, 10, 10)); },
         [](int32_t x, int32_t y) { return inBox(x, y, 1, 1, 9, 9); }},
        {"drawRect outlines the outermost pixels", [](CDrawContext& c) { c.drawRect(CRect(0, 0, 10, 10)); },
         [](int32_t x, int32_t y) { return inBox(x, y, 0, 0, 9, 9) && (x == 0 || x == 9 || y == 0 || y == 9); }},
        {"filled drawRect paints the whole rectangle",
         [](CDrawContext& c) { c.drawRect(CRect(2, 3, 8, 7), kDrawFilled); },
         [](int32_t x, int32_t y) { return inBox(x, y, 2, 3, 7, 6); }},
        {"lineTo leaves out the end pixel",
         [](CDrawContext& c) {
             // The line from x 2 to 12 paints x 2..11, and the line from y 1 to 4 paints y 1..3,
             // so each drops its end point.
             c.moveTo(CPoint(2, 5));
             c.lineTo(CPoint(12, 5));
             c.moveTo(CPoint(15, 1));
             c.lineTo(CPoint(15, 4));
         },
         [](int32_t x, int32_t y) {
             return (y == 5 && inBox(x, y, 2, 5, 11, 5)) || (x == 15 && inBox(x, y, 15, 1, 15, 3));
         }},
        {"drawLines draws each pair",
         [](CDrawContext& c) {
             // A count of 2 reads two pairs of points, (1, 1)-(4, 1) and (1, 8)-(1, 12), each
             // without its end pixel: row 1 from x 1 to 3 and column 1 from y 8 to 11.
             const CPoint points[4] = {{1, 1}, {4, 1}, {1, 8}, {1, 12}};
             c.drawLines(points, 2);
         },
         [](int32_t x, int32_t y) { return inBox(x, y, 1, 1, 3, 1) || inBox(x, y, 1, 8, 1, 11); }},
        {"a diagonal line ends before its end point",
         [](CDrawContext& c) {
             c.moveTo(CPoint(0, 0));
             c.lineTo(CPoint(5, 5));
         },
         [](int32_t x, int32_t y) { return x == y && x < 5; }},
        {"the offset moves every coordinate",
         [](CDrawContext& c) {
             // An offset of (3, 4) moves fillRect(0, 0, 5, 5) to (3, 4)-(8, 9). Leaving out the
             // top row and left column gives x 4..7 and y 5..8.
             c.offset = CPoint(3, 4);
             c.fillRect(CRect(0, 0, 5, 5));
         },
         [](int32_t x, int32_t y) { return inBox(x, y, 4, 5, 7, 8); }},
        {"the clip limits drawing",
         [](CDrawContext& c) {
             // The clip (5, 5)-(8, 8) cuts a filled 20 x 20 rectangle down to x and y 5..7.
             c.setClipRect(CRect(5, 5, 8, 8));
             c.drawRect(CRect(0, 0, 20, 20), kDrawFilled);
         },
         [](int32_t x, int32_t y) { return inBox(x, y, 5, 5, 7, 7); }},
        {"a clip outside the surface and huge rectangles stay inside it",
         [](CDrawContext& c) {
             // The clip and the rectangle reach far past the buffer and out to the int32 limits,
             // yet every pixel must be painted, so no coordinate may wrap while clipping.
             c.setClipRect(CRect(-100000, -100000, 1000000, 1000000));
             c.drawRect(CRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), kDrawFilled);
         },
         [](int32_t, int32_t) { return true; }},
        {"a clip wholly outside the surface draws nothing",
         [](CDrawContext& c) {
             c.setClipRect(CRect(100, 100, 200, 200));
             c.drawRect(CRect(0, 0, 20, 20), kDrawFilled);
         },
         [](int32_t, int32_t) { return false; }},
        {"inverted and negative rectangles draw nothing",
         [](CDrawContext& c) {
             // An inverted rectangle, with left and top beyond right and bottom, and one lying
             // wholly at negative coordinates each leave every pixel white.
             c.fillRect(CRect(10, 10, 2, 2));
             c.drawRect(CRect(10, 10, 2, 2), kDrawFilled);
             c.fillRect(CRect(-50, -50, -10, -10));
         },
         [](int32_t, int32_t) { return false; }},
        {"huge line coordinates are clipped",
         [](CDrawContext& c) {
             // The horizontal line spans the int32 range and must fill all of row 6. The vertical
             // line at x -3 lies left of the buffer and paints nothing.
             c.moveTo(CPoint(INT32_MIN, 6));
             c.lineTo(CPoint(INT32_MAX, 6));
             c.moveTo(CPoint(-3, INT32_MIN));
             c.lineTo(CPoint(-3, INT32_MAX));
         },
         [](int32_t, int32_t y) { return y == 6; }},
        {"a polygon of more than thirty points is filled",
         [](CDrawContext& c) {
             // The square (4, 4)-(14, 14) walked with forty points.
             std::vector<CPoint> points;
             // Ten points per edge give forty in all, and the edge back to (4, 4) is implied. The
             // fill is expected on 4..13, so the right and bottom edges at 14 stay unpainted.
             for (int32_t i = 0; i < 10; i++)
                 points.push_back(CPoint(4 + i, 4));
             for (int32_t i = 0; i < 10; i++)
                 points.push_back(CPoint(14, 4 + i));
             for (int32_t i = 0; i < 10; i++)
                 points.push_back(CPoint(14 - i, 14));
             for (int32_t i = 0; i < 10; i++)
                 points.push_back(CPoint(4, 14 - i));
             c.fillPolygon(points.data(), static_cast<int32_t>(points.size()));
         },
         [](int32_t x, int32_t y) { return inBox(x, y, 4, 4, 13, 13); }},
        {"polygons without points or with a null array draw nothing",
         [](CDrawContext& c) {
             // A null array with a positive count and a one-point array with a negative count must
             // each return without painting.
             c.fillPolygon(nullptr, 40);
             c.polyLine(nullptr, 3);
             const CPoint one[1] = {{5, 5}};
             c.drawPolygon(one, -4, kDrawFilledAndStroked);
         },
         [](int32_t, int32_t) { return false; }},
        {"drawPoint sets one pixel",
         [](CDrawContext& c) {
             // Only (7, 3) lies in the buffer; (-1, 3) and the point at the int32 limits must be
             // ignored.
             c.drawPoint(CPoint(7, 3), kPaint);
             c.drawPoint(CPoint(-1, 3), kPaint);
             c.drawPoint(CPoint(INT32_MAX, INT32_MIN), kPaint);
         },
         [](int32_t x, int32_t y) { return x == 7 && y == 3; }},
        {"a colour differing only in alpha still paints the same",
         [](CDrawContext& c) {
             // The fill colour now has alpha 0, yet fillRect(0, 0, 4, 4) must still paint kPaint
             // on 1..3.
             c.setFillColor(CColor{kPaint.red, kPaint.green, kPaint.blue, 0});
             c.fillRect(CRect(0, 0, 4, 4));
         },
         [](int32_t x, int32_t y) { return inBox(x, y, 1, 1, 3, 3); }},
        {"floodFill fills the connected area",
         [](CDrawContext& c) {
             // The outline covers 2..8. Filling from (5, 5) paints the inside up to the outline
             // and nothing leaks outside it, so the whole block 2..8 ends painted.
             c.drawRect(CRect(2, 2, 9, 9));
             c.floodFill(CPoint(5, 5));
         },
         [](int32_t x, int32_t y) { return inBox(x, y, 2, 2, 8, 8); }},
    };
    return cases;
}

// Each case gets its own canvas, so changes to clip, offset and colour never carry into the next
// case.
TEST(DrawingRulesTest, ShapesPaintExactlyTheirPixels) {
    for (const ShapeCase& shape : shapeCases()) {
        Canvas canvas(20, 20);
        shape.draw(*canvas.context);
        int32_t wrong = 0;
        for (int32_t y = 0; y < canvas.height; y++) {
            for (int32_t x = 0; x < canvas.width; x++) {
                const CColor expected = shape.painted(x, y) ? kPaint : kBackground;
                const CColor actual = canvas.at(x, y);
                // Every mismatch is counted, but only the first five per case are reported;
                // ADD_FAILURE already fails the test.
                if (!(actual == expected) && wrong++ < 5) {
                    ADD_FAILURE() << shape.name << ": pixel (" << x << ", " << y << ") is " << int(actual.red) << ","
                                  << int(actual.green) << "," << int(actual.blue);
                }
            }
        }
    }
}

// Copy takes the pen. Or combines each channel, for example 0x0F | 0x33 = 0x3F. With kXorMode the
// expected value is the complement of the channel xor: 0x0F ^ 0x33 is 0x3C, and the expected red
// is 0xC3. A mode value outside the listed ones is expected to draw as copy.
TEST(DrawingRulesTest, DrawModesCombineThePenWithTheDestination) {
    struct Case {
        CDrawMode mode;
        CColor expected;
    };
    // Destination (0x0F, 0xF0, 0x55), pen (0x33, 0x0F, 0xAA).
    const Case cases[] = {
        {kCopyMode, {0x33, 0x0F, 0xAA, 255}},
        {kOrMode, {0x3F, 0xFF, 0xFF, 255}},
        {kXorMode, {0xC3, 0x00, 0x00, 255}},
        {static_cast<CDrawMode>(17), {0x33, 0x0F, 0xAA, 255}},
    };
    // Each mode gets a fresh canvas filled with the destination colour and then one line along row
    // 1 in the pen colour.
    for (const Case& c : cases) {
        Canvas canvas(8, 4);
        canvas.context->setFillColor(CColor{0x0F, 0xF0, 0x55, 255});
        canvas.context->drawRect(CRect(0, 0, 8, 4), kDrawFilled);
        canvas.context->setFrameColor(CColor{0x33, 0x0F, 0xAA, 255});
        canvas.context->setDrawMode(c.mode);
        canvas.context->moveTo(CPoint(0, 1));
        canvas.context->lineTo(CPoint(8, 1));
        // The line covers x 0..7, so x 3 is inside it, while row 2 must keep the destination
        // colour, which shows the line is one pixel high.
        EXPECT_EQ(canvas.at(3, 1), c.expected) << "mode " << c.mode;
        EXPECT_EQ(canvas.at(3, 2), (CColor{0x0F, 0xF0, 0x55, 255})) << "mode " << c.mode;
    }
}

// Opaque text fills its cells with the fill colour, which shows where the
// text starts and ends.
struct TextRun {
    // A value of -1 means no non-background pixel was found, so a run that stays at -1 shows that
    // nothing was drawn on the scanned row.
    int32_t first = -1;
    int32_t last = -1;
};

// The scan covers the whole canvas width along the box's middle row; for box (10, 5, 110, 25) that
// row is 15.
TextRun opaqueRun(CHoriTxtAlign align, const CRect& box, const char* text = "Wide text") {
    Canvas canvas(120, 30);
    canvas.context->setFont(kNormalFont);
    canvas.context->setFontColor(kBlackCColor);
    canvas.context->drawString(text, box, true, align);
    TextRun run;
    const int32_t middle = (box.top + box.bottom) / 2;
    for (int32_t x = 0; x < canvas.width; x++) {
        if (canvas.at(x, middle) != kBackground) {
            if (run.first < 0) {
                run.first = x;
            }
            run.last = x;
        }
    }
    return run;
}

// For measured width w, left text runs from 11 to 10 + w, right text from 110 - w to 109, and
// centred text starts at 10 + (100 - w) / 2 with integer division. The assertion stops the test
// before these checks when w is 20 or less.
TEST(DrawingRulesTest, TextAlignsToTheRectangleWithTheLeftInset) {
    const CRect box(10, 5, 110, 25);
    Canvas measure(10, 10);
    measure.context->setFont(kNormalFont);
    const int32_t width = measure.context->getStringWidth("Wide text");
    ASSERT_GT(width, 20);

    const TextRun left = opaqueRun(kLeftText, box);
    EXPECT_EQ(left.first, box.left + 1);
    EXPECT_EQ(left.last, box.left + width);

    // An alignment value outside the enum is expected to start where left text does.
    const TextRun unknown = opaqueRun(static_cast<CHoriTxtAlign>(7), box);
    EXPECT_EQ(unknown.first, box.left + 1);

    const TextRun right = opaqueRun(kRightText, box);
    EXPECT_EQ(right.last, box.right - 1);
    EXPECT_EQ(right.first, box.right - width);

    const TextRun centre = opaqueRun(kCenterText, box);
    EXPECT_EQ(centre.first, box.left + (box.getWidth() - width) / 2);
}

TEST(DrawingRulesTest, TextIsClippedToItsRectangle) {
    const CRect box(10, 5, 30, 25);
    // A string wider than the box 10..30 is cut off, so its painted run spans exactly 11..29.
    const TextRun run = opaqueRun(kLeftText, box, "A text far wider than its box");
    EXPECT_EQ(run.first, box.left + 1);
    EXPECT_EQ(run.last, box.right - 1);
}

TEST(DrawingRulesTest, NullTextDrawsNothingAndHasNoWidth) {
    Canvas canvas(20, 20);
    // The whole picture is kept before the call, so any pixel drawn by a null string would show in
    // the comparison.
    const std::vector<CColor> before = canvas.pixels();
    canvas.context->drawString(nullptr, CRect(0, 0, 20, 20), true, kLeftText);
    EXPECT_EQ(canvas.pixels(), before);
    EXPECT_EQ(canvas.context->getStringWidth(nullptr), 0);
}

// The text is drawn non-opaque in black, so two font settings count as equal exactly when they
// leave identical pixels.
std::vector<CColor> textPicture(CFont font, int32_t size, int32_t style) {
    Canvas canvas(100, 24);
    canvas.context->setFontColor(kBlackCColor);
    canvas.context->setFont(font, size, style);
    canvas.context->drawString("Spring 42", CRect(0, 0, 100, 24), false, kLeftText);
    return canvas.pixels();
}

TEST(DrawingRulesTest, FontFallbacks) {
    Canvas canvas(10, 10);
    // Id 9 is reported as kSystemFont at size 12, while kSymbolFont with size 0 reports 13, so a
    // size of 0 selects a default that differs from font to font.
    canvas.context->setFont(static_cast<CFont>(9));
    EXPECT_EQ(canvas.context->getFont(), kSystemFont);
    EXPECT_EQ(canvas.context->getFontSize(), 12);
    canvas.context->setFont(kSymbolFont, 0, 0);
    EXPECT_EQ(canvas.context->getFontSize(), 13);

    // An unknown id draws as the system font: Arial 12, always bold.
    EXPECT_EQ(textPicture(static_cast<CFont>(9), 0, 0), textPicture(kSystemFont, 0, 0));
    // A negative id also draws as the bold system font. The system font matches kNormalFont in
    // bold but not plain, and the symbol font at size 0 draws as size 13 and not as 12.
    EXPECT_EQ(textPicture(static_cast<CFont>(-3), 0, 0), textPicture(kSystemFont, 0, kBoldFace));
    EXPECT_EQ(textPicture(kSystemFont, 0, 0), textPicture(kNormalFont, 0, kBoldFace));
    EXPECT_NE(textPicture(kSystemFont, 0, 0), textPicture(kNormalFont, 0, 0));
    EXPECT_EQ(textPicture(kSymbolFont, 0, 0), textPicture(kSymbolFont, 13, 0));
    EXPECT_NE(textPicture(kSymbolFont, 0, 0), textPicture(kSymbolFont, 12, 0));
}

TEST(DrawingRulesTest, OffscreenBuffersCopyPlainPixels) {
    Canvas source(20, 20);
    // Leaving out the top row and left column, fillRect(-1, -1, 20, 20) covers the whole 20 x 20
    // source with kPaint; one blue pixel then goes at (3, 4).
    source.context->fillRect(CRect(-1, -1, 20, 20));
    source.context->drawPoint(CPoint(3, 4), kBlueCColor);
    Canvas target(20, 20);
    target.context->offset = CPoint(2, 1);
    // From (3, 4) in the source to (2 + 5, 1 + 6) in the target, 2 x 2 pixels.
    source.context->copyToContext(target.context, CRect(5, 6, 7, 8), CPoint(3, 4));
    // The offset (2, 1) puts the 2 x 2 copy at (7, 7)-(8, 8). Pixel (7, 7) gets source (3, 4),
    // which is blue, and (8, 8) gets source (4, 5), which is kPaint; (9, 9) and (6, 7) lie outside
    // and stay white.
    EXPECT_EQ(target.at(7, 7), kBlueCColor);
    EXPECT_EQ(target.at(8, 8), kPaint);
    EXPECT_EQ(target.at(9, 9), kBackground);
    EXPECT_EQ(target.at(6, 7), kBackground);

    Canvas back(20, 20);
    // Target pixel (7, 7) lands at back (0, 0) as blue, so the target's offset (2, 1) applies to
    // the area read. Back (2, 2) lies outside the 2 x 2 copy.
    back.context->copyFromContext(target.context, CRect(5, 6, 7, 8), CPoint(0, 0));
    EXPECT_EQ(back.at(0, 0), kBlueCColor);
    EXPECT_EQ(back.at(2, 2), kBackground);

    // Areas outside either buffer copy only what exists.
    source.context->copyToContext(target.context, CRect(-100, -100, 100000, 100000), CPoint(-50, INT32_MIN));
    source.context->copyToContext(target.context, CRect(INT32_MAX - 1, 0, INT32_MAX, 5), CPoint(0, 0));
    back.context->copyFromContext(source.context, CRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), CPoint(-7, -7));
}

}  // namespace
