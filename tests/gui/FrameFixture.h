#pragma once
// An effect with a toolkit editor whose frame holds a few recording views, in
// a window of the headless window system: the frame's tests drive it through
// the dispatcher as a host would, and script the pointer, buttons and clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/AEffGUIEditor.h"
#include "gui/CFrame.h"
#include "gui/CView.h"
#include "gui/CViewContainer.h"
#include "host/AudioEffectX.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace frame_test {

// What a view was asked to do, in order: "draw", "press h,v b", "wheel d",
// "key v", "loose".
class RecordingView : public CView {
public:
    RecordingView(const CRect& rect, std::string label, bool focusable = false) : CView(rect), name(std::move(label)) {
        setWantsFocus(focusable);
    }
    void draw(CDrawContext* context) override {
        ++draws;
        CView::draw(context);
    }
    void mouse(CDrawContext*, CPoint& where, int32_t buttons) override { presses.push_back({where, buttons}); }
    bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis, float distance) override {
        axes.push_back(axis);
        return CView::onWheel(context, where, axis, distance);
    }
    bool onWheel(CDrawContext*, const CPoint&, float distance) override {
        wheels.push_back(distance);
        return true;
    }
    int32_t onKeyDown(VstKeyCode& key) override {
        keys.push_back(key.virt);
        return keyAnswer;
    }
    void looseFocus(CDrawContext*) override { ++focusLosses; }

    struct Press {
        CPoint where;
        int32_t buttons;
    };
    std::string name;
    int draws = 0;
    std::vector<Press> presses;
    std::vector<float> wheels;
    std::vector<int> axes;
    std::vector<int> keys;
    int focusLosses = 0;
    int32_t keyAnswer = -1;
};

// Requests the effect sends to the host, by opcode.
struct HostLog {
    std::vector<std::pair<VstInt32, VstInt32>> requests;  // opcode, index
    std::function<void()> onIdle;                         // the host's own idle work
    int count(VstInt32 opcode) const {
        int n = 0;
        for (const auto& request : requests)
            n += request.first == opcode ? 1 : 0;
        return n;
    }
};
HostLog& hostLog();
VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float);

// A frame of 480 x 160 with four views: a and b side by side, c over the
// right half of b, and d (focusable, like e) at the bottom.
class TestEditor : public AEffGUIEditor {
public:
    explicit TestEditor(AudioEffect* owner) : AEffGUIEditor(owner) { rect = {0, 0, 160, 480}; }
    bool open(void* parent) override;
    void close() override;
    void idle() override {
        ++idles;
        AEffGUIEditor::idle();
    }

    RecordingView* a = nullptr;
    RecordingView* b = nullptr;
    RecordingView* c = nullptr;
    RecordingView* d = nullptr;
    RecordingView* e = nullptr;
    int idles = 0;
};

class TestEffect : public AudioEffectX {
public:
    // The editor attaches itself to the effect, which deletes it.
    TestEffect() : AudioEffectX(recordingHost, 1, 4) { new TestEditor(this); }
    void processReplacing(float**, float**, VstInt32) override {}
    TestEditor& testEditor() { return *static_cast<TestEditor*>(getEditor()); }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) {
        return cEffect.dispatcher(&cEffect, opcode, index, value, ptr, opt);
    }
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hostLog() = {};
        platform::setWindowSystem(&headless);
        host = headless.createHostWindow(480, 160);
        effect = new TestEffect;
        ASSERT_EQ(effect->dispatch(effEditOpen, 0, 0, host), 1);
        window = headless.childOf(host);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        effect->dispatch(effEditClose);
        delete effect;
        platform::setWindowSystem(nullptr);
    }
    TestEditor& editor() { return effect->testEditor(); }
    CFrame* frame() { return editor().getFrame(); }
    std::vector<RecordingView*> views() { return {editor().a, editor().b, editor().c, editor().d, editor().e}; }
    std::vector<int> draws() {
        std::vector<int> counts;
        for (RecordingView* view : views())
            counts.push_back(view->draws);
        return counts;
    }
    void clearDraws() {
        for (RecordingView* view : views())
            view->draws = 0;
    }
    // Idle passes the host sends, with the clock moving as between two of them.
    void idle(int times = 1) {
        for (int i = 0; i < times; ++i) {
            headless.advanceClock(33);
            effect->dispatch(effEditIdle);
        }
    }
    VstIntPtr key(unsigned char virtualKey, unsigned char modifiers = 0) {
        return effect->dispatch(effEditKeyDown, 0, virtualKey, nullptr, static_cast<float>(modifiers));
    }

    platform::HeadlessWindowSystem headless;
    platform::NativeWindow host = nullptr;
    platform::NativeWindow window = nullptr;
    TestEffect* effect = nullptr;
};

}  // namespace frame_test
