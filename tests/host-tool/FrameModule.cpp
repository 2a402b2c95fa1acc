// A module whose editor is a toolkit frame: a grey 480 x 160 panel with three
// coloured fields, for the end-to-end tests of quorl-host edit and of
// validate's editor checks. The audio passes through unchanged.
#include <atomic>
#include <cstddef>

#include "gui/AEffGUIEditor.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CView.h"
#include "host/AudioEffectX.h"
#include "tests/host-tool/TestModuleExport.h"

namespace {

// A view that fills its own rectangle with one colour on each draw, then marks itself as no longer
// needing a repaint.
class ColourField : public CView {
public:
    ColourField(const CRect& rect, CColor fill) : CView(rect), colour(fill) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }

private:
    CColor colour;
};

class FrameModuleEditor : public AEffGUIEditor {
public:
    // ERect fields run top, left, bottom, right, so the editor reports 480 wide by 160 high, the
    // same size as the frame that open() builds.
    explicit FrameModuleEditor(AudioEffect* owner) : AEffGUIEditor(owner) { rect = {0, 0, 160, 480}; }

    bool open(void* parent) override {
        // A second open replaces the first frame.
        if (frame != nullptr)
            close();
        AEffGUIEditor::open(parent);
        auto* newFrame = new CFrame(CRect(0, 0, 480, 160), parent, this);
        // When the frame could not make its system window, it is deleted and the base close undoes
        // the base open, so open fails without leaving a half-open editor.
        if (newFrame->getSystemWindow() == nullptr) {
            delete newFrame;
            AEffGUIEditor::close();
            return false;
        }
        newFrame->setBackgroundColor(kGreyCColor);
        // The three fields are each 140 x 120 and sit side by side with 10-pixel gaps; the
        // screenshot test samples their centres, such as (90, 80) inside the red one.
        newFrame->addView(new ColourField(CRect(20, 20, 160, 140), kRedCColor));
        newFrame->addView(new ColourField(CRect(170, 20, 310, 140), kGreenCColor));
        newFrame->addView(new ColourField(CRect(320, 20, 460, 140), kBlueCColor));
        // frame is set only after every view has been added, so close() never deletes a partly
        // built frame.
        frame = newFrame;
        return true;
    }
    void close() override {
        delete frame;
        frame = nullptr;
        AEffGUIEditor::close();
    }
};

class FrameModuleEffect : public AudioEffectX {
public:
    explicit FrameModuleEffect(audioMasterCallback host) : AudioEffectX(host, 1, 1) {
        cEffect.numInputs = 1;
        cEffect.numOutputs = 1;
        // Packs four character codes into the 32-bit ID, with the first character in the top byte.
        cEffect.uniqueID = ('Q' << 24) | ('f' << 16) | ('T' << 8) | 'm';
        new FrameModuleEditor(this);  // the effect owns it
    }
    // Copies channel 0 sample by sample, so the output equals the input; the effect was declared
    // with one input and one output.
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[0][i] = inputs[0][i];
    }
    // Just enough of a plug-in for validate's other checks.
    void setParameter(VstInt32 index, float value) override {
        if (index == 0)
            level.store(value, std::memory_order_relaxed);
    }
    float getParameter(VstInt32 index) override { return index == 0 ? level.load(std::memory_order_relaxed) : 0.0f; }
    void getParameterName(VstInt32 index, char* text) override { copy(text, index == 0 ? "Level" : "", 9); }
    void setProgram(VstInt32 program) override {
        if (program == 0)
            AudioEffectX::setProgram(program);
    }
    void setProgramName(char* name) override { copy(programName, name, sizeof programName); }
    void getProgramName(char* name) override { copy(name, programName, kVstMaxProgNameLen); }
    bool getEffectName(char* name) override {
        copy(name, "Frame Test", kVstMaxEffectNameLen);
        return true;
    }

private:
    // Copies at most capacity - 1 characters and always terminates the result, so a 10-character
    // name copied with capacity 9 keeps only 8 characters; capacity must be at least 1.
    static void copy(char* to, const char* from, std::size_t capacity) {
        std::size_t i = 0;
        for (; i + 1 < capacity && from[i] != '\0'; ++i)
            to[i] = from[i];
        to[i] = '\0';
    }

    // Atomic, because set and get may run on threads other than the audio thread; relaxed order is
    // enough since only this one value is shared.
    std::atomic<float> level{0.5f};
    char programName[kVstMaxProgNameLen] = "Default";
};

}  // namespace

// A null host callback yields no effect. Otherwise the effect, which owns its editor, is made on
// the heap and its AEffect record is returned to the host.
TEST_MODULE_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host) {
    if (host == nullptr)
        return nullptr;
    return (new FrameModuleEffect(host))->getAeffect();
}
