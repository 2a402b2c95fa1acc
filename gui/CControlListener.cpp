/*
 * Default modifier-click handler: returns 0, so the control handles the click itself.
 */
#include "gui/CControlListener.h"

std::int32_t CControlListener::controlModifierClicked(CDrawContext*, CControl*, std::int32_t) {
    return 0;
}
