#pragma once
// The plug-in's own panel: nine knobs, the kick button, the about hot spot,
// a description line and a value read-out over a 480 x 160 background.
//
// Lifetime: made by the plug-in's constructor and kept until its destructor;
// the host opens and closes the window any number of times in between.
//
// Threads: setParameter() may come from the audio thread or a MIDI thread
// while the user-interface thread draws. It only stores the new value in a
// per-parameter slot (one relaxed 32-bit store); the next idle pass on the
// user-interface thread moves the control. Everything else runs on the
// user-interface thread.
//
// Re-entry: the toolkit's mouse loops and the native popup run nested inside
// one editor call and keep the idle pass (and the host) running. A close
// requested from inside such a call takes the panel off at once but keeps
// the frame object alive until the outermost call has returned.
#include <atomic>
#include <cstdint>
#include <vector>

#include "gui/AEffGUIEditor.h"
#include "gui/CControlListener.h"
#include "params/ParameterIndex.h"

class CBitmap;
class CControl;
class CFrame;
class COptionMenu;
class PanelPlugin;
class CSplashScreen;
class CTextLabel;
struct CPoint;

class CPluginEditor : public AEffGUIEditor, public CControlListener {
public:
    // Tags of the controls that carry no parameter.
    static constexpr std::int32_t kControlTagSplash = 1002;
    static constexpr std::int32_t kControlTagPopup = 1005;
    // The read-out goes away on the pass after this many passes without a change.
    static constexpr std::int32_t kValueLabelIdleLimit = 70;

    // Picture resources of the module.
    static constexpr std::int32_t kBackgroundBitmapId = 101;
    static constexpr std::int32_t kAboutBitmapId = 102;
    static constexpr std::int32_t kKnobBitmapId = 105;
    static constexpr std::int32_t kKickBitmapId = 106;

    // The panel's size when the background picture cannot be loaded.
    static constexpr std::int32_t kPanelWidth = 480;
    static constexpr std::int32_t kPanelHeight = 160;

    explicit CPluginEditor(PanelPlugin* plugin);
    ~CPluginEditor() override;

    // Builds the panel in the host's window. A second open without a close
    // closes the first panel first.
    bool open(void* ptr) override;
    void close() override;
    void idle() override;
    // Any thread; see the header comment.
    void setParameter(VstInt32 index, float value) override;

    // Edits bracket user gestures; while one runs the frame must outlive a close.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;

    void valueChanged(CDrawContext* context, CControl* control) override;

    // For tests and tools: the panel's parts while it is open.
    CControl* getControl(std::int32_t index) const;
    CTextLabel* getDescriptionLabel() const { return descriptionLabel; }
    CTextLabel* getValueLabel() const { return valueLabel; }
    bool isValueLabelShown() const { return valueLabelShown; }

private:
    void buildPanel(CFrame* newFrame);
    void showValueText(const char* text);
    void showDescription(const char* text);
    // The idle pass's kick logic for the pointer at where and the buttons
    // held now; mayKick false only re-arms.
    void kickStep(const CPoint& where, bool mayKick);
    void runMidiPopup(std::int32_t index, const CPoint& where);
    void applyPendingValues();
    void releaseRetiredFrames();

    PanelPlugin* plugin;  // not owned; the owner of this editor
    CBitmap* backgroundBitmap = nullptr;
    CControl* controls[kNumParams] = {};
    CSplashScreen* splash = nullptr;
    CTextLabel* descriptionLabel = nullptr;
    COptionMenu* popupMenu = nullptr;
    CTextLabel* valueLabel = nullptr;
    std::int32_t valueLabelIdles = 0;
    bool valueLabelShown = false;

    // The text the description line shows now, so an unchanged line costs
    // no allocation and no repaint.
    const char* shownDescription = nullptr;

    // Calls into the editor still on the stack (idle passes, user gestures).
    std::int32_t busyDepth = 0;
    // Frames closed while busy, destroyed once nothing uses them any more.
    std::vector<CFrame*> retiredFrames;

    // Values handed over by setParameter(), one slot per parameter;
    // kNoPendingValue when the control already shows the latest.
    static constexpr std::uint32_t kNoPendingValue = 0xFFFFFFFFu;
    std::atomic<std::uint32_t> pendingValues[kNumParams];
};
