// Displays and labels: the value's text, and what each style paints.
#include <cstring>

#include "ControlFixture.h"
#include "gui/COffscreenContext.h"
#include "gui/CParamDisplay.h"
#include "gui/CTextLabel.h"

namespace controls_test {
namespace {

// 100 wide and 20 high, so (199,39) is its last pixel.
const CRect kLabelRect(100, 20, 200, 40);
// Colours are packed as 0xRRGGBB, the same layout rgb() returns.
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0x7F7F7F;
constexpr std::uint32_t kWhite = 0xFFFFFF;

class TextLabelTest : public ControlFixture {
protected:
    // A green background plus a full repaint means any pixel a label leaves unpainted reads as
    // kGreen.
    void SetUp() override {
        ControlFixture::SetUp();
        frame->setBackgroundColor(kGreenCColor);
        repaint();
    }
    // The frame is marked dirty before idle so the back buffer is redrawn even when no view
    // changed.
    void repaint() {
        frame->setDirty(true);
        frame->idle();
    }
    // What the frame painted, read from its back buffer.
    std::uint32_t rgb(int h, int v) const {
        // Each 8-bit channel is shifted into place and alpha is dropped; for example, red 255 with
        // green and blue 0 gives 0xFF0000.
        const CColor c = frame->getBackBuffer()->getPoint(CPoint(h, v));
        return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
    // Columns of the label's rectangle holding a pixel of the colour (or,
    // for white, one nearly white: text edges are smoothed).
    std::vector<int> columnsWith(std::uint32_t colour) const {
        std::vector<int> columns;
        for (int h = kLabelRect.left; h < kLabelRect.right; h++) {
            for (int v = kLabelRect.top; v < kLabelRect.bottom; v++) {
                const std::uint32_t seen = rgb(h, v);
                // Every channel must exceed 0xC0 (192) to count as nearly white.
                const bool nearlyWhite = (seen >> 16) > 0xC0 && ((seen >> 8) & 0xFF) > 0xC0 && (seen & 0xFF) > 0xC0;
                if (seen == colour || (colour == kWhite && nearlyWhite)) {
                    columns.push_back(h);
                    // One hit per column is enough. Each column appears at most once, so size()
                    // counts the columns the colour spans.
                    break;
                }
            }
        }
        return columns;
    }
    // Every label gets the same colours: white text, black background and grey frame. It is added
    // and painted at once, and text may be null.
    CTextLabel* label(const char* text, std::int32_t style, bool transparent) {
        auto* made = add(new CTextLabel(kLabelRect, text, nullptr, style));
        made->setTransparency(transparent);
        made->setFontColor(kWhiteCColor);
        made->setBackColor(kBlackCColor);
        made->setFrameColor(kGreyCColor);
        repaint();
        return made;
    }
};

// Rounds to the nearest percent: 0.25 × 100 + 0.5 = 25.5, truncated to 25, gives "25%". It writes
// at most 256 bytes.
void percent(float value, char* text) {
    std::snprintf(text, 256, "%d%%", static_cast<int>(value * 100.0f + 0.5f));
}

TEST_F(TextLabelTest, ADisplayShowsItsValueAsText) {
    struct Case {
        float value;
        CParamDisplayConvert convert;
        const char* text;
    };
    // Without a converter the value is shown with two decimals, so 1.234 becomes "1.23".
    const Case cases[] = {{0.5f, nullptr, "0.50"}, {1.234f, nullptr, "1.23"}, {0.25f, percent, "25%"}};
    for (const Case& c : cases) {
        CParamDisplay display(kLabelRect);
        display.setStringConvert(c.convert);
        display.setValue(c.value);
        char text[CParamDisplay::kTextBufferSize];
        display.formatValue(text);
        EXPECT_STREQ(text, c.text);
    }
}

// Probes sit on the corners or edges and in the interior. For sunken, the left and top edges are
// black and the right and bottom grey; raised is the reverse.
TEST_F(TextLabelTest, EachStylePaintsItsOwnParts) {
    struct Probe {
        int h, v;
        std::uint32_t colour;
    };
    struct Case {
        const char* name;
        std::int32_t style;
        bool transparent;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"transparent", 0, true, {{100, 20, kGreen}, {150, 30, kGreen}, {199, 39, kGreen}}},
        {"opaque", 0, false, {{100, 20, kGrey}, {199, 39, kGrey}, {150, 30, kBlack}, {198, 38, kBlack}}},
        // fillRect leaves the top row and left column to what lies behind.
        {"opaque without frame", kNoFrame, false, {{100, 20, kGreen}, {101, 21, kBlack}, {199, 39, kBlack}}},
        {"sunken", k3DIn, false, {{100, 30, kBlack}, {150, 21, kBlack}, {199, 30, kGrey}, {150, 39, kGrey}}},
        {"raised", k3DOut, false, {{100, 30, kGrey}, {150, 21, kGrey}, {199, 30, kBlack}, {150, 39, kBlack}}},
        {"nothing drawn", kNoDrawStyle, false, {{100, 20, kGreen}, {150, 30, kGreen}}},
    };
    for (const Case& c : cases) {
        CTextLabel* made = label(nullptr, c.style, c.transparent);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(rgb(p.h, p.v), p.colour) << c.name << " at " << p.h << "," << p.v;
        }
        // Painting clears the label's dirty flag.
        EXPECT_FALSE(made->isDirty());
        // The label is removed and the frame repainted so the next case starts from plain green.
        frame->removeView(made);
        repaint();
    }
}

// Left-aligned text must start within 3 pixels of the left edge, and right-aligned text must end
// within 4 of the right edge.
TEST_F(TextLabelTest, TextFollowsAlignmentFontAndStyle) {
    CTextLabel* made = label("HIH", 0, false);
    made->setHoriAlign(kLeftText);
    repaint();
    const std::vector<int> left = columnsWith(kWhite);
    ASSERT_FALSE(left.empty());
    EXPECT_LE(left.front(), kLabelRect.left + 3);
    made->setHoriAlign(kRightText);
    repaint();
    const std::vector<int> right = columnsWith(kWhite);
    ASSERT_FALSE(right.empty());
    EXPECT_GE(right.back(), kLabelRect.right - 4);

    made->setFont(kNormalFontVerySmall);
    repaint();
    // The number of columns the text spans must grow from the very small font to the very big one.
    const std::size_t small = columnsWith(kWhite).size();
    made->setFont(kNormalFontVeryBig);
    repaint();
    EXPECT_GT(columnsWith(kWhite).size(), small);

    made->setStyle(kNoTextStyle);
    repaint();
    EXPECT_TRUE(columnsWith(kWhite).empty());
    // A transparent label paints its text and nothing else.
    made->setStyle(0);
    made->setTransparency(true);
    repaint();
    EXPECT_FALSE(columnsWith(kWhite).empty());
    // A transparent label paints no black background and leaves the corner pixel green.
    EXPECT_TRUE(columnsWith(kBlack).empty());
    EXPECT_EQ(rgb(100, 20), kGreen);
}

// Setting a value equal to the current one leaves the label clean. A colour differing only in
// alpha still counts as a change.
TEST_F(TextLabelTest, SettersMarkTheLabelDirtyOnlyOnAChange) {
    CTextLabel* made = label("x", 0, true);
    made->setFontColor(kWhiteCColor);
    made->setHoriAlign(kCenterText);
    EXPECT_FALSE(made->isDirty());
    made->setFontColor(CColor{255, 255, 255, 0});  // alpha alone differs
    EXPECT_TRUE(made->isDirty());
    repaint();
    made->setText("y");  // callers mark a label dirty themselves
    EXPECT_FALSE(made->isDirty());
    // Passing the label's own text back keeps it unchanged as "y".
    made->setText(made->getText());
    EXPECT_STREQ(made->getText(), "y");
    made->setText(nullptr);
    EXPECT_EQ(made->getText(), nullptr);
}

}  // namespace
}  // namespace controls_test
