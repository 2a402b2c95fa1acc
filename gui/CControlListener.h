#pragma once
// How a control tells its owner about changes the user makes. Code that calls
// setValue itself is not told: only gestures reach the listener.
#include <cstdint>

class CDrawContext;
class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    // The context is null when the change came from a key.
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A nonzero answer means the owner consumed a click made with a modifier
    // key, and the control does nothing further with it.
    virtual std::int32_t controlModifierClicked(CDrawContext* context, CControl* control, std::int32_t buttons);
};
