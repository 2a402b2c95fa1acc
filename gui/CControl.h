#pragma once
// Base of every view that carries a value: range, default, tag, listener,
// the edit bracket around gestures and the bookkeeping that repaints a
// control only when its value moved since it was last drawn.
#include <cstdint>

#include "gui/CView.h"

class AEffGUIEditor;
class CBitmap;
class CControlListener;
class CDrawContext;

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background = nullptr);
    ~CControl() override;

    void draw(CDrawContext* context) override = 0;
    bool isDirty() const override;
    void setDirty(bool val = true) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;

    virtual void doIdleStuff();
    virtual void setValue(float val) { value = val; }
    virtual float getValue() const { return value; }
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    virtual void setOldValue(float val) { oldValue = val; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setTag(std::int32_t val) { tag = val; }
    virtual std::int32_t getTag() const { return tag; }
    virtual void beginEdit();
    virtual void endEdit();
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    virtual void copyBackOffset();
    virtual void setWheelInc(float val) { wheelInc = val; }
    virtual float getWheelInc() const { return wheelInc; }
    virtual void bounceValue();
    virtual bool checkDefaultValue(CDrawContext* context, std::int32_t buttons);

    bool isDoubleClick();
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* newListener) { listener = newListener; }

protected:
    // True when a modifier key is in the button word and the listener took
    // the click for itself.
    bool modifierClickConsumed(CDrawContext* context, std::int32_t buttons);
    // The bookkeeping of one turn of a mouse-tracking loop: reads the pointer
    // into where and lets the editor's idle pass run. Answers false when the
    // loop must stop because the frame closed or took this control away.
    bool trackingTurn(CDrawContext* context, CPoint& where);
    // The frame removed this control while its loop ran; the frame and its
    // editor may be gone, so the loop tells nobody any more.
    bool isDetachedWhileTracking() const { return detachedWhileTracking; }
    // Brackets a mouse-tracking loop. While it lives, the control keeps
    // itself alive and refuses a nested loop of its own.
    class TrackingScope {
    public:
        explicit TrackingScope(CControl& control);
        ~TrackingScope();
        TrackingScope(const TrackingScope&) = delete;
        TrackingScope& operator=(const TrackingScope&) = delete;
        bool entered() const { return active; }

    private:
        CControl& owner;
        bool active;
    };

    CControlListener* listener;
    std::int32_t tag;
    float oldValue;
    float defaultValue;
    float value;
    float vmin;
    float vmax;
    float wheelInc;
    std::int32_t lastTicks;
    std::int32_t delta;
    CPoint backOffset;

private:
    bool tracking = false;
    bool detachedWhileTracking = false;
    // The editor that heard the loop's begin-edit: it outlives the frame.
    AEffGUIEditor* trackingEditor = nullptr;
};
