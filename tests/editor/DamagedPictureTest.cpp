// A module whose pictures are damaged still gives a panel of the right size
// that opens, idles, takes gestures and closes. This test program carries
// broken picture resources in place of the real ones.
#include <cstring>

#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "platform/ImageResources.h"
#include "tests/editor/EditorFixture.h"

namespace {

// A PNG signature and a header chunk that promise a picture, then nothing.
const std::uint8_t kTruncatedPng[] = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H',  'D',  'R',
                                      0,    0,   1,   0xE0, 0,    0,    0,    0xA0, 8, 6, 0, 0,  0,   0x12, 0x34, 0x56};
const std::uint8_t kNotAPng[] = "not a picture at all";

}  // namespace

namespace platform {

ResourceBytes findPngResource(int32_t id) {
    switch (id) {
        case 101:
            return {kNotAPng, sizeof(kNotAPng)};
        case 105:
            return {kTruncatedPng, sizeof(kTruncatedPng)};
        case 106:
            return {kTruncatedPng, 12};
        default:
            return {};  // 102: missing
    }
}

}  // namespace platform

namespace {

using DamagedPictureTest = EditorFixture;

TEST_F(DamagedPictureTest, PanelStaysUsable) {
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(*plugin, effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, 480) << "the panel keeps its size without its background";
    EXPECT_EQ(rect->bottom, 160);

    openEditor();
    ASSERT_EQ(frame()->getNbViews(), 12);
    pointAt(320, 100);
    idle(3);
    headless.queueSteps({{320, 100, kLButton}, {320, 80, kLButton}, {320, 80, 0}});
    headless.press(panelWindow(), 320, 100, kLButton);
    EXPECT_EQ(plugin->getParameter(kDecay), 0.6f);
    headless.press(panelWindow(), 238, 120, kLButton);  // the about picture, which is missing
    headless.press(panelWindow(), 238, 120, kLButton);
    headless.expose(panelWindow());
    idle(3);
    closeEditor();
    EXPECT_EQ(headless.childWindowCount(), 0);
}

}  // namespace
