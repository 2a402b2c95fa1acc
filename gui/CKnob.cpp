/*
 * Maps a knob's value to an angle and back, and changes the value from drags, the wheel and the
 * arrow keys. compute turns startAngle, rangeAngle, vmin and vmax into the line value = aCoef *
 * angle + bCoef. valueToPoint inverts that line to place the handle, and valueFromPoint applies it
 * to a pointer position. mouse runs either a linear drag, where pixel distance sets the value, or
 * a circular drag through valueFromPoint; the frame's knob mode and Alt choose between them. The
 * wheel and the keys go through stepValue.
 */
#include "gui/CKnob.h"

#include <cmath>
#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CControlListener.h"
#include "gui/CDrawContext.h"
#include "gui/AEffGUIEditor.h"
#include "gui/CFrame.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiExact = 6.283185307179586;
constexpr float kDefaultStartAngle = 3.9269907f;
constexpr float kDefaultRangeAngle = -4.712389f;
constexpr float kLinearRangePixels = 200.0f;
// The fine step is a tenth, taken as the single-precision value widened.
constexpr double kFineStep = static_cast<double>(0.1f);

// Half the handle's width plus 2.5, truncated: a width of 20 gives 12, and a width of 21 gives 13.
std::int32_t handleInset(const CBitmap* bitmap) {
    return static_cast<std::int32_t>(static_cast<double>(bitmap->getWidth()) / 2.0 + 2.5);
}
}  // namespace

CKnob::CKnob(const CRect& size_, CControlListener* listener_, std::int32_t tag_, CBitmap* background, CBitmap* handle,
             const CPoint& offset_)
    : CControl(size_, listener_, tag_, background),
      offset(offset_),
      colorHandle(kWhiteCColor),
      colorShadowHandle(kGreyCColor),
      handleBitmap(handle),
      inset(3),
      startAngle(0.0f),
      rangeAngle(1.0f),
      halfAngle(0.0f),
      aCoef(0.0f),
      bCoef(0.0f),
      radius(static_cast<float>(size_.right - size_.left) / 2.0f),
      zoomFactor(1.5f) {
    // The knob keeps a reference on the handle bitmap until the bitmap is replaced or the knob is
    // destroyed.
    if (handleBitmap != nullptr) {
        handleBitmap->remember();
        inset = handleInset(handleBitmap);
    }
    // Each setter reruns compute, so the coefficients match the default sweep before first use.
    setStartAngle(kDefaultStartAngle);
    setRangeAngle(kDefaultRangeAngle);
    setWantsFocus(true);
}

CKnob::~CKnob() {
    if (handleBitmap != nullptr) {
        handleBitmap->forget();
    }
}

bool CKnob::isTypeOf(const char* name) const {
    return std::strcmp(name, "CKnob") == 0 || CControl::isTypeOf(name);
}

void CKnob::setStartAngle(float val) {
    startAngle = val;
    compute();
}

void CKnob::setRangeAngle(float val) {
    rangeAngle = val;
    compute();
}

void CKnob::compute() {
    // A zero sweep has no value per radian; the knob then answers its minimum.
    aCoef = rangeAngle != 0.0f ? (vmax - vmin) / rangeAngle : 0.0f;
    // startAngle maps to vmin and startAngle + rangeAngle maps to vmax. With vmin 0, vmax 1,
    // startAngle 0 and rangeAngle 2, aCoef is 0.5 and bCoef is 0. The coefficients keep vmin and
    // vmax as they were when compute ran.
    bCoef = vmin - aCoef * startAngle;
    // halfAngle is half the dead zone outside the sweep: (kTwoPi - 2) / 2, about 2.14, for that
    // sweep.
    halfAngle = (kTwoPi - std::fabs(rangeAngle)) * 0.5f;
    setDirty(true);
}

void CKnob::setColorShadowHandle(CColor color) {
    colorShadowHandle = color;
    setDirty(true);
}

void CKnob::setColorHandle(CColor color) {
    colorHandle = color;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap) {
    if (handleBitmap != nullptr) {
        handleBitmap->forget();
    }
    handleBitmap = bitmap;
    if (handleBitmap != nullptr) {
        handleBitmap->remember();
        inset = handleInset(handleBitmap);
    }
}

void CKnob::valueToPoint(CPoint& point) const {
    // Inverts compute's line; with no slope every value sits at startAngle.
    float alpha = aCoef != 0.0f ? (value - bCoef) / aCoef : startAngle;
    if (!std::isfinite(alpha)) {
        // Out-of-range values (NaN, infinities) point at the start.
        alpha = startAngle;
    }
    // The point lies reach away from the centre (radius, radius) in view coordinates, and the sine
    // is subtracted because v grows downward. With radius 20, inset 3 and angle 0, the point is
    // (37, 20).
    const float reach = radius - static_cast<float>(inset);
    point.h = static_cast<std::int32_t>(radius + std::cos(alpha) * reach + 0.5f);
    point.v = static_cast<std::int32_t>(radius - std::sin(alpha) * reach + 0.5f);
}

float CKnob::valueFromPoint(CPoint& point) const {
    // The pointer's angle in the knob's counter-clockwise sense, then brought into [0, kTwoPi).
    float alpha = std::atan2(radius - static_cast<float>(point.v), static_cast<float>(point.h) - radius);
    if (alpha < 0.0f) {
        alpha += kTwoPi;
    }
    // alpha2 is the angle from the start of the sweep; wrapped brings a copy into one turn to test
    // where it lies.
    float alpha2 = alpha - startAngle;
    auto wrapped = [](float angle) {
        if (angle < 0.0f) {
            return angle + kTwoPi;
        }
        if (static_cast<double>(angle) > kTwoPiExact) {
            return angle - kTwoPi;
        }
        return angle;
    };
    if (rangeAngle < 0.0f) {
        // A clockwise sweep is measured from its end instead, so alpha2 runs from 0 at vmax to
        // -rangeAngle at vmin.
        alpha2 -= rangeAngle;
        const float alpha3 = wrapped(alpha2);
        // In the dead zone, the half next to the end gives vmax and the half next to the start
        // gives vmin.
        if (alpha3 > halfAngle - rangeAngle) {
            return vmax;
        }
        if (alpha3 > -rangeAngle) {
            return vmin;
        }
        // Moves alpha2 onto the same turn as alpha3, so the line below gives a value inside the
        // range.
        if (alpha2 > halfAngle - rangeAngle) {
            alpha2 -= kTwoPi;
        } else if (alpha2 < -halfAngle) {
            alpha2 += kTwoPi;
        }
        return aCoef * alpha2 + vmax;
    }
    const float alpha3 = wrapped(alpha2);
    // With startAngle 0, rangeAngle 2 and halfAngle about 2.14: angle 1 gives 0.5, angle 3 lies
    // just past the end and gives vmax, and angle 5 lies nearer the start and gives vmin.
    if (alpha3 > rangeAngle + halfAngle) {
        return vmin;
    }
    if (alpha3 > rangeAngle) {
        return vmax;
    }
    if (alpha2 > rangeAngle + halfAngle) {
        alpha2 -= kTwoPi;
    } else if (alpha2 < -halfAngle) {
        alpha2 += kTwoPi;
    }
    return aCoef * alpha2 + vmin;
}

void CKnob::draw(CDrawContext* context) {
    if (pBackground != nullptr) {
        if (bTransparencyEnabled) {
            pBackground->drawTransparent(context, size, offset);
        } else {
            pBackground->draw(context, size, offset);
        }
    }
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context) {
    CPoint where;
    valueToPoint(where);
    if (handleBitmap != nullptr) {
        const std::int32_t width = handleBitmap->getWidth();
        const std::int32_t height = handleBitmap->getHeight();
        where.offset(size.left - width / 2, size.top - height / 2);
        CRect handleSize(where.h, where.v, where.h + width, where.v + height);
        handleBitmap->drawTransparent(context, handleSize, CPoint(0, 0));
        return;
    }
    // Without a bitmap, two lines run from the point to the centre: a shadow line, then the handle
    // line drawn over it. The shadow lies one pixel left of and one pixel below the handle line.
    CPoint origin(size.getWidth() / 2, size.getHeight() / 2);
    where.offset(size.left - 1, size.top);
    origin.offset(size.left - 1, size.top);
    context->setFrameColor(colorShadowHandle);
    context->moveTo(where);
    context->lineTo(origin);
    where.offset(1, -1);
    origin.offset(1, -1);
    context->setFrameColor(colorHandle);
    context->moveTo(where);
    context->lineTo(origin);
}

void CKnob::mouse(CDrawContext* context, CPoint& where, std::int32_t buttons) {
    if (!bMouseEnabled) {
        return;
    }
    if (buttons == -1) {
        buttons = context != nullptr ? context->getMouseButtons() : 0;
    }
    if ((buttons & kLButton) == 0) {
        return;
    }
    if (modifierClickConsumed(context, buttons)) {
        return;
    }
    if (checkDefaultValue(context, buttons)) {
        return;
    }
    TrackingScope scope(*this);
    if (!scope.entered()) {
        return;
    }

    // old is the last value a circular drag accepted; it starts from the control's oldValue, or
    // from the pressed point in circular mode.
    float old = oldValue;
    CPoint firstPoint(0, 0);
    bool linear = false;
    float entryValue = value;
    if (!std::isfinite(entryValue)) {
        bounceValue();
        entryValue = value;
    }
    // In circular mode, a step larger than half the range counts as a jump across the dead zone.
    const float middle = (vmax - vmin) * 0.5f;
    // A zoom of zero or less (or NaN) would stop the knob or divide by zero.
    const float zoom = zoomFactor > 0.0f && std::isfinite(zoomFactor) ? zoomFactor : 1.0f;
    float range = kLinearRangePixels;
    float coef = (vmax - vmin) / range;
    std::int32_t oldButtons = buttons;

    CFrame* frame = getFrame();
    const std::int32_t knobMode = frame != nullptr ? frame->getKnobMode() : kCircularMode;
    const bool altHeld = (buttons & kAlt) != 0;
    // The frame's knob mode picks the drag style and Alt inverts it; with no frame the drag is
    // circular unless Alt is held.
    const bool linearMode = knobMode == kLinearMode ? !altHeld : altHeld;
    if (linearMode) {
        // Shift stretches the pixel range by the zoom: with zoom 1.5 the full range takes 300
        // pixels instead of 200.
        if (buttons & kShift) {
            range *= zoom;
        }
        firstPoint = where;
        linear = true;
        coef = (vmax - vmin) / range;
    } else {
        CPoint local = where;
        local.offset(-size.left, -size.top);
        old = valueFromPoint(local);
    }

    CPoint current = where;
    // Starting at (-1, -1) makes the first pass evaluate the pressed point.
    CPoint lastPoint(-1, -1);
    beginEdit();
    do {
        buttons = context != nullptr ? context->getMouseButtons() : 0;
        // Only a moved pointer changes the value, and the listener hears only changes that made
        // the view dirty.
        if (current != lastPoint) {
            lastPoint = current;
            if (linear) {
                // Up and right both raise the value: 10 pixels up and 5 right give 15, which adds
                // 0.075 over a 0 to 1 range at 200 pixels.
                const std::int32_t diff = (firstPoint.v - current.v) + (current.h - firstPoint.h);
                // When the buttons change mid-drag, for example when Shift is pressed or released,
                // entryValue is rebased. The value at the current point then stays the same under
                // the new coefficient.
                if (buttons != oldButtons) {
                    range = kLinearRangePixels;
                    if (buttons & kShift) {
                        range *= zoom;
                    }
                    const float coef2 = (vmax - vmin) / range;
                    entryValue += static_cast<float>(diff) * (coef - coef2);
                    coef = coef2;
                    oldButtons = buttons;
                }
                value = entryValue + static_cast<float>(diff) * coef;
                bounceValue();
            } else {
                CPoint local = current;
                local.offset(-size.left, -size.top);
                value = valueFromPoint(local);
                // A drop or rise of more than half the range means the pointer crossed the dead
                // zone. The value stays pinned at the end it left, and old is kept until the
                // pointer comes back.
                if (old - value > middle) {
                    value = vmax;
                } else if (value - old > middle) {
                    value = vmin;
                } else {
                    old = value;
                }
            }
            if (isDirty() && listener != nullptr) {
                listener->valueChanged(context, this);
            }
        }
        if (!trackingTurn(context, current)) {
            break;
        }
    } while (buttons & kLButton);
    endEdit();
}

void CKnob::stepValue(CDrawContext* context, float steps, bool fine) {
    // The step is computed in double and then narrowed; with wheelInc 0.1, one fine step adds
    // about 0.01.
    const double step =
        fine ? static_cast<double>(steps) * kFineStep * wheelInc : static_cast<double>(steps) * wheelInc;
    value = static_cast<float>(value + step);
    bounceValue();
    // A change that leaves the view clean tells the listener nothing and opens no edit bracket.
    if (isDirty() && listener != nullptr) {
        beginEdit();
        listener->valueChanged(context, this);
        endEdit();
    }
}

bool CKnob::onWheel(CDrawContext* context, const CPoint&, float distance) {
    if (!bMouseEnabled) {
        return false;
    }
    const std::int32_t buttons = context != nullptr ? context->getMouseButtons() : 0;
    // Shift gives fine steps, and without a context the step is coarse. The wheel counts as
    // handled even when the value did not move.
    stepValue(context, distance, (buttons & kShift) != 0);
    return true;
}

std::int32_t CKnob::onKeyDown(VstKeyCode& keyCode) {
    float steps = 0.0f;
    switch (keyCode.virt) {
        case VKEY_UP:
        case VKEY_RIGHT:
            steps = 1.0f;
            break;
        case VKEY_LEFT:
        case VKEY_DOWN:
            steps = -1.0f;
            break;
        default:
            // -1 leaves other keys to the caller, while 1 marks the arrow keys as handled. The
            // listener then gets a null context.
            return -1;
    }
    stepValue(nullptr, steps, (keyCode.modifier & MODIFIER_SHIFT) != 0);
    return 1;
}
