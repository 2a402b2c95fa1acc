/*
 * Supplies the process-wide host log and the host callback that every test effect is created with,
 * and builds the test editor's frame. The callback records each request, and on an idle request it
 * runs an optional hook that a test sets. Opening makes a 480 x 160 grey frame in the given parent
 * and adds five recording views to it. When the parent yields no system window, opening undoes
 * itself and reports failure.
 */
#include "tests/gui/FrameFixture.h"

namespace frame_test {

HostLog& hostLog() {
    // One log for every effect in the process, so the fixtures empty it in SetUp before each test.
    static HostLog log;
    return log;
}

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
    hostLog().requests.emplace_back(opcode, index);
    if (opcode == audioMasterIdle && hostLog().onIdle)
        hostLog().onIdle();
    // Only the version request gets a nonzero answer; every other request, the idle one included,
    // is answered with 0.
    return opcode == audioMasterVersion ? 2400 : 0;
}

bool TestEditor::open(void* parent) {
    // A second open replaces the first frame.
    if (frame != nullptr)
        close();
    AEffGUIEditor::open(parent);
    auto* newFrame = new CFrame(CRect(0, 0, 480, 160), parent, this);
    if (newFrame->getSystemWindow() == nullptr) {
        // No window in that parent: a host gets "not opened".
        delete newFrame;
        AEffGUIEditor::close();
        return false;
    }
    newFrame->setBackgroundColor(kGreyCColor);
    a = new RecordingView(CRect(20, 20, 100, 60), "a");
    b = new RecordingView(CRect(120, 20, 220, 60), "b");
    // c starts at 170, inside b's span of 120 to 220. Because it is added after b, it lies above
    // b's right half.
    c = new RecordingView(CRect(170, 20, 270, 60), "c");
    d = new RecordingView(CRect(20, 100, 100, 140), "d", true);
    e = new RecordingView(CRect(120, 100, 200, 140), "e", true);
    for (RecordingView* view : {a, b, c, d, e})
        newFrame->addView(view);  // the frame owns them from here
    frame = newFrame;
    return true;
}

void TestEditor::close() {
    delete frame;
    frame = nullptr;
    // The frame deleted these views along with itself, so the pointers would dangle if they were
    // kept.
    a = b = c = d = e = nullptr;
    AEffGUIEditor::close();
}

}  // namespace frame_test
